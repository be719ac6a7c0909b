#pragma once

#include "crawl/link_scan.h"
#include "platform/file_existence.h"
#include "platform/file_reading.h"
#include "platform/progress.h"
#include "types/name_index.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kj {

// The links of a site's page files, by their names byte for byte, numbered as they are met:
// for each page, the names that its links give and that name files (as scanLinks accepts them),
// spelt lexically against the working directory of the crawl's start (lexicalPath), in text
// order, each once. A page is read and its links tested by that spelling, the start page too.
// Whether a name names a file is told as of just after the page was read. The crawl numbers the
// pages from these lists, reading each page when it comes to it and no sooner.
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

    // The links of the page of number, read now (raising the file-open error when it cannot be
    // read); asked once per page, valid until the next call.
    std::span<const std::int32_t> linksOf(std::int32_t number);

private:
    std::int32_t add(std::string_view name);
    void scan(std::int32_t number, const std::string& text);
    // Takes the link of the page to name, whose number was found as known (-1 when new) with
    // the names of the links beside it.
    void takeLink(std::int32_t page, std::string_view name, std::int32_t known);
    const std::string& nameText(std::int32_t number);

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
    };
    std::vector<TName> byName_;
    // The links of the page read last.
    std::vector<std::int32_t> links_;
    // Most names of a site are asked many times.
    TFileExistence existence_;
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
