#include "css/site_crawl.h"

#include "css/huge_pages.h"
#include "css/link_scan.h"
#include "types/checked.h"
#include "types/error.h"
#include "types/file_access.h"
#include "types/text.h"

#include <algorithm>
#include <functional>
#include <string_view>

namespace kj {

namespace {

// caseBlindKey into a buffer that is reused: most page names are plain ASCII, whose key is the
// ASCII lower case. Tells whether the key is the name itself.
bool caseBlindKeyInto(std::string& key, std::string_view name) {
    key.assign(name);
    bool same = true;
    for (char& c : key) {
        if (static_cast<unsigned char>(c) >= 0x80U) {
            key = caseBlindKey(name);
            return key == name;
        }
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
            same = false;
        }
    }
    return same;
}

// The page numbers of the names in Files by their case-blind keys: answers like a case-blind
// search of Files, in constant time. The crawl asks once per link; open addressing over one block
// of keys spends far fewer cache misses per question than a map of nodes.
class PageIndex {
public:
    // The page whose key this is, -1 if none.
    std::int32_t find(std::string_view key) const {
        if (slots_.empty()) {
            return -1;
        }
        const std::uint64_t hash = hashOf(key);
        for (std::size_t slot = hash & mask();; slot = (slot + 1) & mask()) {
            const std::uint64_t entry = at(slots_, slot);
            if (entry == 0) {
                return -1;
            }
            const auto page = static_cast<std::int32_t>((entry & 0xFFFFFFFFU) - 1);
            if ((entry >> 32U) == (hash >> 32U) && keyOf(page) == key) {
                return page;
            }
        }
    }

    // The key of the next page number.
    void add(std::string_view key) {
        if ((ends_.size() + 1) * 2 > slots_.size()) {
            grow();
        }
        keys_.append(key);
        ends_.push_back(keys_.size());
        place(hashOf(key), ends_.size() - 1);
    }

private:
    static std::uint64_t hashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }
    std::size_t mask() const { return slots_.size() - 1; }

    std::string_view keyOf(std::int32_t page) const {
        const std::size_t begin = page == 0 ? 0 : at(ends_, page - 1);
        return std::string_view(keys_).substr(begin, at(ends_, page) - begin);
    }

    void place(std::uint64_t hash, std::size_t page) {
        std::size_t slot = hash & mask();
        while (at(slots_, slot) != 0) {
            slot = (slot + 1) & mask();
        }
        at(slots_, slot) = (hash & ~std::uint64_t{0xFFFFFFFFU}) | (page + 1);
    }

    // Doubles the slots, which stay at most half full.
    void grow() {
        slots_.assign(std::max<std::size_t>(64, slots_.size() * 2), 0);
        for (std::size_t page = 0; page < ends_.size(); ++page) {
            place(hashOf(keyOf(static_cast<std::int32_t>(page))), page);
        }
    }

    std::vector<std::uint64_t> slots_; // upper hash half, and page + 1 below; 0 when free
    std::string keys_;                 // every page's key, one after the other
    std::vector<std::size_t> ends_;    // where each page's key ends in keys_
};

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

void ReadSite(const std::string& startFileName, bool undirected, TSites& sites,
              Progress* progress) {
    Progress unwatched;
    Progress& pagesRead = progress != nullptr ? *progress : unwatched;
    pagesRead.begin(Progress::Work::Reading);
    sites.Files = std::make_unique<TStringList>();
    sites.InDegree.clear();
    sites.Matrix.clear();
    sites.Count = 0;
    TStringList& files = *sites.Files;
    sites.Links.assign(1, {});
    files.add(startFileName);

    PageIndex pageOf;
    std::string key;
    // nameIsKey[t]: the name of page t is its own key, so a name that is its own key and has the
    // same key is spelt exactly like the page.
    std::vector<std::uint8_t> nameIsKey{caseBlindKeyInto(key, startFileName) ? std::uint8_t{1}
                                                                             : std::uint8_t{0}};
    pageOf.add(key);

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
            const bool isKey = caseBlindKeyInto(key, name);
            if (const std::int32_t t = pageOf.find(key); t != -1) {
                if (at(foundOn, t) == i) {
                    return;
                }
                // A name spelt exactly like a page was a file when that page was found or read;
                // only another spelling needs the file system.
                const bool spelledLikePage = (isKey && at(nameIsKey, t) != 0) || files[t] == name;
                if (!spelledLikePage && !isExistingFile(name)) {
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
            pageOf.add(key);
            nameIsKey.push_back(isKey ? 1 : 0);
            pending.push_back(t);
            foundOn.push_back(i);
            sites.Links.emplace_back();
            row.push_back(t);
        });
        at(sites.Links, i) = row;
        pagesRead.step();
    }

    try {
        // The matrix is filled in place by PrepareMatrix, on pages reserved here.
        const std::int32_t count = files.count();
        sites.Matrix.reserve(static_cast<std::size_t>(checkedMul(count, count)));
        preferHugePages(sites.Matrix.data(), sites.Matrix.capacity());
        PrepareMatrix(sites, count);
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
