#pragma once

#include "support/temp_dir.h"

#include <cstdint>
#include <string>

namespace kj::bench {

// A web-like site in a temporary folder, removed when the object goes: pages "0.html" …
// "(pages − 1).html" in one folder, about ten links a page (five to fifteen), one of them to the
// next page so that the crawl from "0.html" reaches every page. The other links go half to any
// page and half to the popular ones (page ⌊pages · u³⌋ for uniform u), so that in-degrees are
// skewed as on the web: a few pages are linked from a large part of the site, most from a few
// pages. Each page is about 600 bytes of HTML. The same seed writes the same site.
class TGeneratedSite {
public:
    TGeneratedSite(std::int32_t pages, std::uint32_t seed);

    std::int32_t pages() const { return pages_; }
    std::int64_t links() const { return links_; }
    std::int64_t bytes() const { return bytes_; }
    std::string fileOf(std::int32_t page) const;

private:
    test::TempDir folder_;
    std::int32_t pages_;
    std::int64_t links_ = 0;
    std::int64_t bytes_ = 0;
};

} // namespace kj::bench
