#include "css/site_crawl.h"

#include "css/link_scan.h"
#include "types/checked.h"
#include "types/error.h"
#include "types/file_access.h"
#include "types/text.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace kj {

namespace {

// caseBlindKey into a buffer that is reused: most page names are plain ASCII, whose key is the
// ASCII lower case.
void caseBlindKeyInto(std::string& key, std::string_view name) {
    key.assign(name);
    for (char& c : key) {
        if (static_cast<unsigned char>(c) >= 0x80U) {
            key = caseBlindKey(name);
            return;
        }
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
}

// The page numbers of the names in Files, by case-blind key: answers like a case-blind search
// of Files, in constant time.
using PageIndex = std::unordered_map<std::string, std::int32_t>;

// Rule B on rows that rule A has just put into the matrix undirected: every page's row becomes
// the pages it links to or that link to it, ascending and each once, which are the set cells of
// its matrix row. Built from the rows, so that the matrix is not scanned cell by cell.
void RowsFromUndirectedLinks(TSites& sites) {
    std::vector<std::vector<std::int32_t>> rows(sites.Links.size());
    for (std::int32_t i = 0; i < count32(sites.Links); ++i) {
        for (const std::int32_t t : at(sites.Links, i)) {
            at(rows, i).push_back(t);
            if (t != i) {
                at(rows, t).push_back(i);
            }
        }
    }
    for (std::vector<std::int32_t>& row : rows) {
        std::sort(row.begin(), row.end());
        row.erase(std::unique(row.begin(), row.end()), row.end());
        row.shrink_to_fit();
    }
    sites.Links = std::move(rows);
}

} // namespace

void ReadSite(const std::string& startFileName, bool undirected, TSites& sites) {
    sites.Files = std::make_unique<TStringList>();
    sites.InDegree.clear();
    sites.Matrix.clear();
    sites.Count = 0;
    TStringList& files = *sites.Files;
    sites.Links.assign(1, {});
    files.add(startFileName);

    PageIndex pageOf;
    std::string key;
    caseBlindKeyInto(key, startFileName);
    pageOf.emplace(key, 0);

    // The pages found but not read yet, as a stack: the last found is read next.
    std::vector<std::int32_t> pending{0};
    // foundOn[t] == i: page t is in the row of page i already, which is what a case-blind test
    // against the found list of page i answers.
    std::vector<std::int32_t> foundOn{-1};
    std::vector<std::int32_t> row;
    std::string name;

    while (!pending.empty()) {
        const std::int32_t i = pending.back();
        const std::string current = files[i];
        const std::string_view base = directoryPart(current);
        const std::string text = ReadWholeFile(current);
        pending.pop_back();
        row.clear();

        ForEachLinkValue(text, [&](std::string_view value) {
            name.assign(base).append(value);
            caseBlindKeyInto(key, name);
            const auto known = pageOf.find(key);
            if (known != pageOf.end()) {
                const std::int32_t t = known->second;
                if (at(foundOn, t) == i) {
                    return;
                }
                // A name spelt exactly like a page was a file when that page was found or read;
                // only another spelling needs the file system.
                if (files[t] != name && !isExistingFile(name)) {
                    return;
                }
                at(foundOn, t) = i;
                row.push_back(t);
                return;
            }
            if (!isExistingFile(name)) {
                return;
            }
            const std::int32_t t = files.count();
            files.add(name);
            if (files.count() > MaxPageCount) {
                throw errors::overflow(); // no matrix could number the cells of this site
            }
            pageOf.emplace(key, t);
            pending.push_back(t);
            foundOn.push_back(i);
            sites.Links.emplace_back();
            row.push_back(t);
        });
        at(sites.Links, i) = row;
    }

    try {
        PrepareMatrix(sites, files.count());
    } catch (...) {
        // Out of memory for the matrix: the record stays in its failed state.
        sites.InDegree.clear();
        sites.Matrix.clear();
        sites.Count = 0;
        throw;
    }
    LinksIntoMatrix(sites, undirected);
    if (undirected) {
        RowsFromUndirectedLinks(sites);
    }
}

} // namespace kj
