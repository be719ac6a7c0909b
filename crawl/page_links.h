#pragma once

#include "crawl/link_scan.h"
#include "platform/file_existence.h"
#include "platform/file_reading.h"
#include "platform/progress.h"
#include "types/name_index.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kj {

class TPageQueue;

// The links of a site's page files, by their names byte for byte, numbered as they are met:
// for each page, the names that its links give and that name files (as scanLinks accepts them),
// spelt lexically against the working directory of the crawl's start (lexicalPath), in text
// order, each once. A page is read and its links tested by that spelling, the start page too.
// Whether a name names a file is told as of just after the page was read. The crawl numbers the
// pages from these lists; reading them apart from it lets it read the files in an order of its own,
// ahead of the numbering.
class TPageLinks final {
public:
    // Each page read by readPage where it is given, otherwise as ReadWholeFile reads it, its
    // links found by rules; each page read is a step of progress.
    TPageLinks(const TPageReader* readPage, TProgress& progress,
               TLinkRules rules = TLinkRules::Exact)
        : readPage_(readPage), progress_(progress), rules_(rules) {}

    // The number of the name's lexical spelling, a new one for a name not met yet.
    std::int32_t numberOf(const std::string& name);
    std::string_view name(std::int32_t number) const { return names_.key(number); }

    // Reads the page of number and the pages it leads to, breadth-first, with their files read
    // ahead on a second thread, and keeps the links of each, until no page is left or newNames
    // names have been met, or a page cannot be read: that page, and every page not read, are
    // left to linksOf.
    void gather(std::int32_t number, std::int32_t newNames);

    // The links of the page of number, as gathered, or read now (raising the file-open error
    // when it cannot be read); valid until the next call.
    std::span<const std::int32_t> linksOf(std::int32_t number);

private:
    std::int32_t add(std::string_view name);
    void scan(std::int32_t number, const std::string& text,
              const std::optional<TDirectoryLook>& lookAfterRead);
    // Takes the link of the page to name, whose number was found as known (-1 when new) with
    // the names of the links beside it.
    void takeLink(std::int32_t page, std::string_view name, std::int32_t known);
    const std::string& nameText(std::int32_t number);

    static constexpr std::uint64_t NotRead = std::numeric_limits<std::uint64_t>::max();

    const TPageReader* readPage_;
    TProgress& progress_;
    TLinkRules rules_;
    // Where a name that leaves it by ".." may come back.
    const std::string workingDirectory_ = workingDirectory();
    TNameIndex names_{TNameIndex::TCompare::Exact};
    // What is kept by name: side by side what a link to it asks, so that a link costs one cache
    // miss here.
    struct TName {
        // What the existence test keeps for the name.
        std::uint64_t AnsweredBy = 0;
        // The page whose links list the name already.
        std::int32_t ListedOn = -1;
        std::uint32_t LinksCount = 0;
        // Where the links of the name's page are, NotRead while it has not been read.
        std::uint64_t LinksStart = NotRead;
    };
    std::vector<TName> byName_;
    // Every page's links, one list after the other.
    std::vector<std::int32_t> links_;
    // Most names of a site are asked many times.
    TFileExistence existence_;
    // Where the names met go while gathering (nullptr otherwise), and how many more may.
    TPageQueue* queue_ = nullptr;
    std::int32_t newNames_ = 0;
    // Buffers of scan: the page's directory part, the names the HTML reading gives, the names of
    // a run of its links (lexically spelt) with their ends and numbers, and a name as the
    // existence test takes it.
    std::string base_;
    std::string htmlNames_;
    std::string runNames_;
    std::vector<std::size_t> runEnds_;
    std::vector<std::string_view> runViews_;
    std::vector<std::int32_t> runNumbers_;
    std::string nameText_;
};

} // namespace kj
