// A small site built from the input (pages separated by NUL bytes, written as 0.html, 1.html, ...
// into a scratch folder): the crawl never crashes, and the record it fills keeps every invariant
// of a link graph, with rows that are exactly each page's links.
#include "crawl/link_scan.h"
#include "crawl/site_crawl.h"
#include "fuzz/fuzz_check.h"
#include "platform/safe_write.h"
#include "support/temp_dir.h"
#include "types/error.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t MaxPages = 8;

// The folder of the pages, in memory where the system has a memory file system; removed when
// the fuzzer ends.
const std::string& scratchFolder() {
    static const kj::test::TempDir folder(std::filesystem::exists("/dev/shm")
                                              ? std::string("/dev/shm")
                                              : std::filesystem::temp_directory_path().string());
    return folder.path();
}

void writeSite(std::string_view input) {
    for (std::size_t page = 0; page < MaxPages; ++page) {
        std::filesystem::remove(scratchFolder() + "/" + std::to_string(page) + ".html");
    }
    std::size_t page = 0;
    std::size_t start = 0;
    while (page < MaxPages && start <= input.size()) {
        std::size_t end = input.find('\0', start);
        if (end == std::string_view::npos || page + 1 == MaxPages) {
            end = input.size();
        }
        kj::writeFileBytes(scratchFolder() + "/" + std::to_string(page) + ".html",
                           input.substr(start, end - start));
        ++page;
        start = end + 1;
    }
}

void checkRecord(const kj::TSites& sites, bool undirected) {
    const std::int32_t count = sites.Count;
    const auto n = static_cast<std::size_t>(count);
    FUZZ_CHECK(count >= 1 && sites.Files != nullptr && sites.Files->count() == count);
    FUZZ_CHECK(sites.Links.size() == n && sites.InDegree.size() == n);
    FUZZ_CHECK(sites.Matrix.size() == n * n);

    // The rows the crawl must have made: each page's links, then both directions when undirected.
    std::vector<std::vector<std::int32_t>> expected(n);
    for (std::int32_t i = 0; i < count; ++i) {
        FUZZ_CHECK(sites.Files->indexOf((*sites.Files)[i]) == i); // names unique, case-blind
        kj::TStringList found;
        kj::CollectLinks((*sites.Files)[i], found);
        for (const std::string& name : found.lines()) {
            const std::int32_t t = sites.Files->indexOf(name);
            FUZZ_CHECK(t >= 0);
            expected[static_cast<std::size_t>(i)].push_back(t);
        }
    }
    if (undirected) {
        std::vector<std::vector<std::int32_t>> both(n);
        for (std::size_t i = 0; i < n; ++i) {
            for (const std::int32_t t : expected[i]) {
                both[i].push_back(t);
                both[static_cast<std::size_t>(t)].push_back(static_cast<std::int32_t>(i));
            }
        }
        for (auto& row : both) {
            std::sort(row.begin(), row.end());
            row.erase(std::unique(row.begin(), row.end()), row.end());
        }
        expected = both;
    }
    FUZZ_CHECK(sites.Links == expected);

    std::vector<std::int32_t> inDegree(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t set = 0;
        for (std::size_t j = 0; j < n; ++j) {
            set += sites.Matrix[i * n + j];
            FUZZ_CHECK(sites.Matrix[i * n + j] <= 1);
            FUZZ_CHECK(!undirected || sites.Matrix[i * n + j] == sites.Matrix[j * n + i]);
        }
        FUZZ_CHECK(set == sites.Links[i].size());
        for (const std::int32_t t : sites.Links[i]) {
            FUZZ_CHECK(sites.linked(static_cast<std::int32_t>(i), t));
            ++inDegree[static_cast<std::size_t>(t)];
        }
    }
    FUZZ_CHECK(inDegree == sites.InDegree);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::string_view pages(reinterpret_cast<const char*>(data + 1), size - 1);
    // Names are not normalised, so "./" in a link gives a new page whose links reach one
    // "./" deeper, up to the length limit of paths: thousands of pages that test nothing new
    // but slow every run. Directory parts are left to the scanner's target.
    if (pages.find('/') != std::string_view::npos) {
        return 0;
    }
    const bool undirected = (data[0] & 1U) != 0;
    writeSite(pages);
    kj::TSites sites;
    try {
        kj::ReadSite(scratchFolder() + "/0.html", undirected, sites, kj::TSiteForm::RowsAndMatrix);
    } catch (const kj::TError&) {
        // A page that a link names but that cannot be read (a name that exists as something
        // else than a page, say) ends the crawl with the system's error.
        return 0;
    }
    checkRecord(sites, undirected);
    return 0;
}
