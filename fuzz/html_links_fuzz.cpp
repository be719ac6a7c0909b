// Page text from anywhere, read as a browser reads it: the reading never fails, hands on only
// page names (ending in .html or .htm) in the page's folder, from the root or, with a <base>,
// elsewhere, and reads the same text the same way twice.
#include "crawl/html_links.h"
#include "fuzz/fuzz_check.h"
#include "types/text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string> namesOf(std::string_view text, std::string_view base) {
    std::vector<std::string> names;
    kj::forEachHtmlLink(text, base, [&](std::string_view name) { names.emplace_back(name); });
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string base = "ordner/";
    const std::vector<std::string> names = namesOf(text, base);
    const bool withBase = kj::lowerAscii(text).find("<base") != std::string::npos;
    for (const std::string& name : names) {
        const std::string lower = kj::lowerAscii(name);
        FUZZ_CHECK(lower.ends_with(".html") || lower.ends_with(".htm"));
        FUZZ_CHECK(withBase || name.starts_with(base) || name.starts_with('/'));
    }
    FUZZ_CHECK(namesOf(text, base) == names);
    return 0;
}
