#include "css/site_crawl.h"

#include "css/link_scan.h"
#include "platform/file_existence.h"
#include "platform/file_reading.h"
#include "platform/site_matrix.h"
#include "types/checked.h"
#include "types/error.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace kj {

namespace {

// One crawl over a record whose Files holds the start page and whose Links its empty row. What
// the row test learns of a name serves the existence test and the append that follow it, since
// scanLinks makes a name's calls one after another before it turns to the next name.
class TCrawl final : private TLinkSink {
public:
    TCrawl(TSites& sites, const TPageReader& readPage, TProgress& progress, std::int32_t pageLimit)
        : sites_(sites), files_(*sites.Files), readPage_(readPage), progress_(progress),
          pageLimit_(pageLimit) {}

    // Reads every page that can be reached, each once, setting its row as it is read.
    void readPages() {
        while (!pending_.empty()) {
            reading_ = pending_.back();
            const std::string current = files_[reading_];
            const std::string text = readPage_(current);
            existence_.newMoment();
            pending_.pop_back();
            row_.clear();
            scanLinks(text, directoryPart(current), *this);
            at(sites_.Links, reading_) = row_;
            progress_.step();
        }
    }

private:
    bool listed(const std::string& name) override {
        namedPage_ = files_.indexOf(name);
        return namedPage_ != -1 && at(pages_, namedPage_).FoundOn == reading_;
    }

    bool exists(const std::string& name) override {
        // Kept per page name byte for byte: a name spelt otherwise is another file.
        if (namedPage_ != -1 && files_[namedPage_] == name) {
            return existence_.isExistingFile(name, at(pages_, namedPage_).AnsweredBy);
        }
        newNameAnsweredBy_ = 0;
        return existence_.isExistingFile(name, newNameAnsweredBy_);
    }

    void append(const std::string& name) override {
        std::int32_t t = namedPage_;
        if (t == -1) {
            t = files_.count();
            files_.add(name);
            if (t == pageLimit_) {
                throw errors::overflow(); // no matrix, or no page number, could count this page
            }
            pending_.push_back(t);
            pages_.push_back(TPageState{newNameAnsweredBy_, reading_});
            sites_.Links.emplace_back();
        } else {
            at(pages_, t).FoundOn = reading_;
        }
        row_.push_back(t);
    }

    TSites& sites_;
    TStringList& files_;
    const TPageReader& readPage_;
    TProgress& progress_;
    const std::int32_t pageLimit_;
    // The pages found but not read yet, as a stack: the last found is read next.
    std::vector<std::int32_t> pending_{0};
    // What the crawl keeps of each page, side by side, since a link asks for both: AnsweredBy is
    // what the existence test keeps for the page's name, so that a name found in a listing
    // before is not looked up in it again while the listing stands; FoundOn == i says that the
    // page is on the row of page i already, which is what a case-blind search of the found list
    // of page i answers.
    struct TPageState {
        std::uint64_t AnsweredBy;
        std::int32_t FoundOn;
    };
    std::vector<TPageState> pages_{TPageState{0, -1}};
    // Every name not yet on a page's row is tested; most names of a site are asked many times.
    TFileExistence existence_;
    // The page being read, and its row so far.
    std::int32_t reading_ = 0;
    std::vector<std::int32_t> row_;
    // Of the name being tested: its page as listed found it, -1 when it is no page yet; and for
    // a name that is no page, what the existence test keeps for it until append numbers it.
    std::int32_t namedPage_ = -1;
    std::uint64_t newNameAnsweredBy_ = 0;
};

} // namespace

void ReadSite(const std::string& startFileName, bool undirected, TSites& sites, TSiteForm form,
              TProgress* progress) {
    ReadSite(startFileName, undirected, sites, form, ReadWholeFile, progress);
}

void ReadSite(const std::string& startFileName, bool undirected, TSites& sites, TSiteForm form,
              const TPageReader& readPage, TProgress* progress) {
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
    TCrawl(sites, readPage, pagesRead, pageLimit).readPages();

    if (undirected) {
        rowsFromUndirectedLinks(sites);
    }
    inDegreesFromRows(sites);
    if (form == TSiteForm::RowsAndMatrix) {
        addMatrix(sites);
    }
}

} // namespace kj
