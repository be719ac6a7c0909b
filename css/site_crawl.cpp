#include "css/site_crawl.h"

#include "css/crawl_index.h"
#include "css/link_scan.h"
#include "css/page_stack.h"
#include "platform/file_existence.h"
#include "platform/file_reading.h"
#include "platform/site_matrix.h"
#include "types/checked.h"
#include "types/error.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace kj {

namespace {

// One crawl over a record whose Files holds the start page and whose Links its empty row. What
// the row test learns of a name serves the existence test and the append that follow it, since
// scanLinks makes a name's calls one after another before it turns to the next name.
class TCrawl final : private TLinkSink {
public:
    TCrawl(TSites& sites, TPageStack& pending, TProgress& progress, std::int32_t pageLimit)
        : sites_(sites), files_(*sites.Files), pending_(pending), progress_(progress),
          pageLimit_(pageLimit) {
        pages_.add(files_[0], TCrawlIndex::TPage{0, -1, 0});
    }

    // Reads every page that can be reached, each once, setting its row as it is read.
    void readPages() {
        pending_.push(0);
        std::string text;
        std::optional<TDirectoryLook> directoryLook;
        while (!pending_.empty()) {
            reading_ = pending_.pop(text, directoryLook);
            // A copy: the list of names may move its texts while the page's links are added.
            base_.assign(directoryPart(files_[reading_]));
            if (directoryLook) {
                existence_.newMoment(base_, *directoryLook);
            } else {
                existence_.newMoment();
            }
            row_.clear();
            scanLinks(text, base_, *this);
            at(sites_.Links, reading_) = row_;
            progress_.step();
        }
    }

private:
    bool listed(const std::string& name) override {
        namedPage_ = pages_.find(name, spelling_);
        return namedPage_ != nullptr && namedPage_->FoundOn == reading_;
    }

    bool exists(const std::string& name) override {
        // Kept per page name byte for byte: a name spelt otherwise is another file.
        if (namedPage_ != nullptr && (spelling_ == TCrawlIndex::TSpelling::Same ||
                                      (spelling_ == TCrawlIndex::TSpelling::Unknown &&
                                       files_[namedPage_->Number] == name))) {
            return existence_.isExistingFile(name, namedPage_->AnsweredBy);
        }
        newNameAnsweredBy_ = 0;
        return existence_.isExistingFile(name, newNameAnsweredBy_);
    }

    void append(const std::string& name) override {
        if (namedPage_ != nullptr) {
            namedPage_->FoundOn = reading_;
            row_.push_back(namedPage_->Number);
            return;
        }
        const std::int32_t t = files_.count();
        files_.add(name);
        if (t == pageLimit_) {
            throw errors::overflow(); // no matrix, or no page number, could count this page
        }
        pending_.push(t);
        pages_.add(name, TCrawlIndex::TPage{t, reading_, newNameAnsweredBy_});
        sites_.Links.emplace_back();
        row_.push_back(t);
    }

    TSites& sites_;
    TStringList& files_;
    // The pages found but not read yet: the last found is read next.
    TPageStack& pending_;
    TProgress& progress_;
    const std::int32_t pageLimit_;
    // The pages by name, with what the crawl keeps of each: AnsweredBy is what the existence
    // test keeps for the page's name, so that a name found in a listing before is not looked up
    // in it again while the listing stands; FoundOn == i says that the page is on the row of
    // page i already, which is what a case-blind search of the found list of page i answers.
    TCrawlIndex pages_;
    // Every name not yet on a page's row is tested; most names of a site are asked many times.
    TFileExistence existence_;
    // The page being read, its directory part, and its row so far.
    std::int32_t reading_ = 0;
    std::string base_;
    std::vector<std::int32_t> row_;
    // Of the name being tested: its page as listed found it, nullptr when it is no page yet, and
    // how the page is spelt; for a name that is no page, what the existence test keeps for it
    // until append numbers it.
    TCrawlIndex::TPage* namedPage_ = nullptr;
    TCrawlIndex::TSpelling spelling_ = TCrawlIndex::TSpelling::Same;
    std::uint64_t newNameAnsweredBy_ = 0;
};

// The crawl with each text read by readPage, or read ahead as ReadWholeFile reads it when there
// is none.
void readSite(const std::string& startFileName, bool undirected, TSites& sites, TSiteForm form,
              const TPageReader* readPage, TProgress* progress) {
    TProgress unwatched;
    TProgress& pagesRead = progress != nullptr ? *progress : unwatched;
    pagesRead.begin(TProgress::TWork::Reading);
    sites.Files = std::make_unique<TStringList>();
    sites.InDegree.clear();
    sites.Matrix.clear();
    sites.Count = 0;
    sites.Links.assign(1, {});
    sites.Files->add(startFileName);

    const std::int32_t pageLimit =
        form == TSiteForm::RowsAndMatrix ? MaxPageCount : std::numeric_limits<std::int32_t>::max();
    {
        std::optional<TPageStack> pending;
        if (readPage != nullptr) {
            pending.emplace(*sites.Files, *readPage);
        } else {
            pending.emplace(*sites.Files);
        }
        TCrawl(sites, *pending, pagesRead, pageLimit).readPages();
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
              TProgress* progress) {
    readSite(startFileName, undirected, sites, form, nullptr, progress);
}

void ReadSite(const std::string& startFileName, bool undirected, TSites& sites, TSiteForm form,
              const TPageReader& readPage, TProgress* progress) {
    readSite(startFileName, undirected, sites, form, &readPage, progress);
}

} // namespace kj
