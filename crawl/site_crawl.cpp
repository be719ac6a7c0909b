#include "crawl/site_crawl.h"

#include "crawl/page_links.h"
#include "platform/site_matrix.h"
#include "types/checked.h"
#include "types/error.h"
#include "types/name_index.h"

#include <cassert>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace kj {

namespace {

// The depth-first numbering of the pages reachable from the start page, from their links: a
// name met that equals a page's name case-blind is that page, any other a new page, numbered
// and read after the pages found on the same page later.
class TCrawl final {
public:
    TCrawl(TSites& sites, TPageLinks& links, std::int32_t pageLimit)
        : sites_(sites), files_(*sites.Files), links_(links), pageLimit_(pageLimit) {}

    // Sets the row of every page that can be reached from the start page, Files[0].
    void numberPages(std::int32_t startName) {
        assert(files_.count() == 1 && pending_.empty() && "numbering starts from the start page");
        numbered(startName, pageNames_.add(files_[0]));
        while (!pending_.empty()) {
            const std::int32_t page = pending_.back();
            pending_.pop_back();
            row_.clear();
            for (const std::int32_t name : links_.linksOf(at(nameOfPage_, page))) {
                const std::int32_t linked = pageOf(name);
                if (at(foundOn_, linked) != page) {
                    at(foundOn_, linked) = page;
                    row_.push_back(linked);
                }
            }
            at(sites_.Links, page) = row_;
        }
    }

private:
    // The page of name, numbered now if it is new.
    std::int32_t pageOf(std::int32_t name) {
        if (static_cast<std::size_t>(name) >= pageOfName_.size()) {
            pageOfName_.resize(static_cast<std::size_t>(name) + 1, -1);
        }
        std::int32_t& known = at(pageOfName_, name);
        if (known == -1) {
            known = pageNames_.find(links_.name(name));
        }
        if (known == -1) {
            const std::int32_t t = files_.count();
            files_.add(std::string(links_.name(name)));
            if (t == pageLimit_) {
                throw errors::overflow(); // no matrix, or no page number, could count this page
            }
            pageNames_.add(files_.last());
            sites_.Links.emplace_back();
            known = numbered(name, t);
        }
        return known;
    }

    std::int32_t numbered(std::int32_t name, std::int32_t page) {
        nameOfPage_.push_back(name);
        foundOn_.push_back(-1);
        pending_.push_back(page);
        return page;
    }

    TSites& sites_;
    TStringList& files_;
    TPageLinks& links_;
    const std::int32_t pageLimit_;
    // The pages by name compared case-blind, numbered as Files, whose names it looks at.
    TNameIndex pageNames_{TNameIndex::TCompare::CaseBlind,
                          [this](std::int32_t page) -> std::string_view { return files_[page]; }};
    // By page: the name it was found by, and the page on whose row it stands already.
    std::vector<std::int32_t> nameOfPage_;
    std::vector<std::int32_t> foundOn_;
    // By name of TPageLinks: its page, -1 while not known.
    std::vector<std::int32_t> pageOfName_;
    // The pages found but not read yet: the last found is read next.
    std::vector<std::int32_t> pending_;
    std::vector<std::int32_t> row_;
};

// The crawl with each text read by readPage in numbering order, or read ahead as ReadWholeFile
// reads it when there is none.
void readSite(const std::string& startFileName, bool undirected, TSites& sites, TSiteForm form,
              const TPageReader* readPage, TProgress* progress, TLinkRules rules) {
    TProgress unwatched;
    TProgress& pagesRead = progress != nullptr ? *progress : unwatched;
    pagesRead.begin(TProgress::TWork::Reading);
    sites.Files = std::make_unique<TStringList>();
    sites.InDegree.clear();
    sites.Matrix.clear();
    sites.Count = 0;
    sites.Links.assign(1, {});

    const std::int32_t pageLimit =
        form == TSiteForm::Rows ? std::numeric_limits<std::int32_t>::max() : MaxPageCount;
    {
        TPageLinks links(readPage, pagesRead, rules);
        const std::int32_t startName = links.numberOf(startFileName);
        // Named as every page is, by its spelling there, so that a link back to it is that page.
        sites.Files->add(std::string(links.name(startName)));
        if (readPage == nullptr) {
            // Every page the numbering may come to before it has too many, read ahead.
            links.gather(startName, pageLimit);
        }
        TCrawl(sites, links, pageLimit).numberPages(startName);
    }

    if (undirected) {
        rowsFromUndirectedLinks(sites);
    }
    inDegreesFromRows(sites);
    if (form == TSiteForm::RowsAndMatrix) {
        addMatrix(sites);
    }
}

} // namespace

void ReadSite(const std::string& startFileName, bool undirected, TSites& sites, TSiteForm form,
              TProgress* progress, TLinkRules rules) {
    readSite(startFileName, undirected, sites, form, nullptr, progress, rules);
}

void ReadSite(const std::string& startFileName, bool undirected, TSites& sites, TSiteForm form,
              const TPageReader& readPage, TProgress* progress) {
    readSite(startFileName, undirected, sites, form, &readPage, progress, TLinkRules::Exact);
}

} // namespace kj
