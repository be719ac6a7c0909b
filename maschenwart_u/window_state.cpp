/*
 * Holds the contents of the window's lists and edits and runs its commands, with the desktop
 * reached through the services interface. A long command marks the state busy, hands its work to a
 * worker with copies or shared objects, and gets the outcome back on the GUI thread in a callback,
 * which ends the work and updates the lists. Searches chain one work per row and find their row
 * again by its id, since rows can be unloaded meanwhile. An exception inside a command ends it and
 * becomes an error box. The site record may change only while no search reads it, which the busy
 * check in the commands ensures.
 */
#include "maschenwart_u/window_state.h"

#include "crawl/site_crawl.h"
#include "csm/page_writer.h"
#include "css/structure_search.h"
#include "maschenwart_u/qt_text.h"
#include "picture/graph_picture.h"
#include "platform/file_reading.h"
#include "platform/record_files.h"
#include "platform/safe_write.h"
#include "types/checked.h"
#include "types/error.h"
#include "types/int_parse.h"
#include "types/messages.h"
#include "types/text.h"

#include <QLocale>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace kj {

namespace {

// The generation's message boxes and clipboard, shown on the GUI thread in the generation's
// order while the work waits for each.
class TGuiThreadSinks : public TMessageSink, public TClipboard {
public:
    explicit TGuiThreadSinks(TWindowServices& services) : services_(services) {}
    void showMessage(const std::string& text) override {
        // Capturing text by reference works because callOnGuiThread returns only after the call
        // has run; the worker's frame stays alive until then.
        services_.callOnGuiThread([&] { services_.showMessage(text); });
    }
    void setText(TMemoryFile text) override {
        // The text is moved inside the call, so it changes hands on the GUI thread while the
        // worker waits.
        services_.callOnGuiThread([&] { services_.clipboard().setText(std::move(text)); });
    }
    void releaseText() override {
        services_.callOnGuiThread([&] { services_.clipboard().releaseText(); });
    }

private:
    TWindowServices& services_;
};

// What the work of a command raised: nothing to show when it was cancelled.
void rethrowUnlessCancelled(const std::exception_ptr& failure) {
    // failure must not be null, as rethrow_exception requires an exception. Everything but a
    // cancel passes on to the runCommand around the caller, which shows it.
    try {
        std::rethrow_exception(failure);
    } catch (const TCancelled&) {
    }
}

// The entries of filesInSite: each page's name and number.
std::vector<std::string> pageEntries(const TSites& sites) {
    std::vector<std::string> entries;
    if (sites.Files) {
        const auto& names = sites.Files->lines();
        entries.reserve(names.size());
        for (std::int32_t n = 0; n < count32(names); ++n) {
            // The number is the page's position in Files: the first page "index.html" becomes
            // "index.html (0)".
            entries.push_back(at(names, n) + " (" + std::to_string(n) + ")");
        }
    }
    return entries;
}

// Whether the name ends in the ending (lower case) with A to Z in any case.
bool endsWithAsciiCaseBlind(std::string_view name, std::string_view ending) {
    // The length is compared first because the subtraction is unsigned and would wrap for a
    // shorter name. For "a.PNG" and ".png", 5 - 4 = 1 leaves ".PNG", which folds to the ending.
    return name.size() >= ending.size() &&
           lowerAscii(name.substr(name.size() - ending.size())) == ending;
}

} // namespace

int TStructureRows::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent is a cell, and a cell has no rows beneath it.
    return parent.isValid() ? 0 : count32(rows_);
}

int TStructureRows::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant TStructureRows::data(const QModelIndex& index, int role) const {
    // Whatever lies outside the table gets an empty value here, before at() or the array below is
    // indexed.
    if (!index.isValid() || index.parent().isValid() || index.row() >= count32(rows_) ||
        index.column() >= 3) {
        return {};
    }
    const TStructureRow& shown = at(rows_, index.row());
    if (role == Qt::DisplayRole) {
        // The order is that of the columns and must agree with Captions in headerData and with
        // column 2 as the status in setStatus and clearStatuses.
        const std::string* texts[] = {&shown.Caption, &shown.FileName, &shown.Status};
        return toQString(*texts[index.column()]);
    }
    // The tooltip is also what a screen reader reads as the cell's description.
    if ((role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole) && index.column() == 2 &&
        !shown.StatusTip.empty()) {
        return toQString(shown.StatusTip);
    }
    return {};
}

QVariant TStructureRows::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 3) {
        return {};
    }
    // One caption per column, in the order in which data() picks the texts.
    static constexpr std::string_view Captions[] = {
        texts::StructureNameColumn, texts::StructureFileColumn, texts::StatusColumn};
    const std::string_view caption = at(Captions, section);
    return QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
}

const TStructureRow& TStructureRows::row(std::int32_t row) const {
    return at(rows_, row);
}

void TStructureRows::append(TStructureRow row) {
    const int position = count32(rows_);
    // Room first: the view is told of the new row only when it will be there.
    if (rows_.size() == rows_.capacity()) {
        // Reserving may raise, and here it still does so before beginInsertRows. The push_back
        // then needs no new memory, so the announced insertion is completed. Sizes 0, 1 and 3 ask
        // for room for 1, 3 and 7 rows.
        rows_.reserve(rows_.size() * 2 + 1);
    }
    beginInsertRows(QModelIndex(), position, position);
    rows_.push_back(std::move(row));
    endInsertRows();
}

void TStructureRows::remove(std::int32_t row) {
    // Only the index check matters here; the result is dropped. It has to come before
    // beginRemoveRows, which must be followed by endRemoveRows.
    at(rows_, row);
    beginRemoveRows(QModelIndex(), row, row);
    // This gives up only the row's own share of its structure; a search or generation that holds
    // another keeps using it.
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
}

void TStructureRows::setStatus(std::int32_t row, std::string status, std::string tip,
                               std::shared_ptr<const TFoundPages> found) {
    TStructureRow& changed = at(rows_, row);
    // Status, tip and found pages are replaced together, so a tooltip or picture never belongs to
    // an earlier result. Passing an empty status and nothing else clears all three.
    changed.Status = std::move(status);
    changed.StatusTip = std::move(tip);
    changed.Found = std::move(found);
    // Only column 2 is repainted; the caption and file name stay as they were when the row was
    // appended.
    emit dataChanged(index(row, 2), index(row, 2));
}

void TStructureRows::clearStatuses() {
    for (TStructureRow& row : rows_) {
        row.Status.clear();
        row.StatusTip.clear();
        row.Found.reset();
    }
    // Without rows the last index would be row -1, so there is nothing to signal. Otherwise one
    // signal covers the whole status column.
    if (!rows_.empty()) {
        emit dataChanged(index(0, 2), index(count32(rows_) - 1, 2));
    }
}

void TStructureRows::clear() {
    beginResetModel();
    for (TStructureRow& row : rows_) {
        row.Structure.reset();
    }
    rows_.clear();
    endResetModel();
}

int TListEntries::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count32(entries_);
}

QVariant TListEntries::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.parent().isValid() ||
        index.column() != 0 || index.row() >= count32(entries_)) {
        return {};
    }
    return toQString(at(entries_, index.row()));
}

void TListEntries::setEntries(std::vector<std::string> entries) {
    // A reset makes attached views drop their current entry, which is why the callers that refill
    // filesInSite also set filesInSiteIndex_ to -1.
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
}

TMaschenwartState::TMaschenwartState(TWindowServices& services, TQuotationSource& quotations)
    : services_(services), quotations_(quotations), collator_(QLocale()) {
    // The collator serves the order of linksInFile: the default locale's alphabet, with upper and
    // lower case equal.
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    // rowSelection_ is also the context object, so the connection ends with it. Changes by the
    // view and by selectRow both arrive through this one handler.
    QObject::connect(&rowSelection_, &QItemSelectionModel::selectionChanged, &rowSelection_,
                     [this](const QItemSelection& selected, const QItemSelection& deselected) {
                         rowSelectionChanged(selected, deselected);
                     });
}

void TMaschenwartState::runCommand(const std::function<void()>& command) {
    // Exceptions must not travel through Qt's event loop, so every type is caught here. Nothing is
    // rolled back: a command that must not leave half a change has to order its own steps
    // accordingly.
    try {
        command();
    } catch (...) {
        services_.showError(messageOf(std::current_exception()));
    }
}

std::int32_t TMaschenwartState::findRow(std::string_view fileName) const {
    // Only A to Z fold here; "Ä" and "ä" name different files.
    const std::string wanted = lowerAscii(fileName);
    // loadStructureClick refuses a name that is already found here, so of the rows it adds at most
    // one matches. "Home.STF" finds a row loaded as "home.stf".
    for (std::int32_t i = 0; i < count32(rows()); ++i) {
        if (lowerAscii(at(rows(), i).FileName) == wanted) {
            return i;
        }
    }
    return -1;
}

std::int32_t TMaschenwartState::positionOf(std::uint64_t id) const {
    // Ids come from nextId_, which only counts up, so the id of an unloaded row is not given to a
    // later one and -1 reliably means that the row is gone.
    for (std::int32_t i = 0; i < count32(rows()); ++i) {
        if (at(rows(), i).Id == id) {
            return i;
        }
    }
    return -1;
}

std::int32_t TMaschenwartState::selectedRow() const {
    // selectedRows reports only rows selected in all their columns, hence the Rows flag in
    // selectRow.
    const QModelIndexList selected = rowSelection_.selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void TMaschenwartState::selectRow(std::int32_t row) {
    if (row == -1) {
        rowSelection_.clearSelection();
        return;
    }
    at(rows(), row); // a row that does not exist cannot be selected
    // The selection signal runs within this call, so when it returns structureFileName_ already
    // holds the file name of a newly selected row.
    rowSelection_.setCurrentIndex(rows_.index(row, 0),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TMaschenwartState::rowSelectionChanged(const QItemSelection& selected,
                                            const QItemSelection& deselected) {
    // A signal handler: nothing may leave it, so each call is a command of its own.
    runCommand([&] {
        // A selected row contributes one index per column; keeping column 0 alone gives one call
        // per row. Moving the selection from row 2 to row 4 calls structureListSelectItem(2,
        // false) and then (4, true).
        std::vector<std::int32_t> lost;
        for (const QModelIndex& index : deselected.indexes()) {
            if (index.column() == 0 && index.isValid()) {
                lost.push_back(index.row());
            }
        }
        for (const std::int32_t row : lost) {
            structureListSelectItem(row, false);
        }
        for (const QModelIndex& index : selected.indexes()) {
            if (index.column() == 0) {
                structureListSelectItem(index.row(), true);
            }
        }
    });
}

void TMaschenwartState::FormCreate() {
    // An unreadable working directory raises here, and the list of names keeps its former value.
    structureFileNames_ = listStructureFiles(".");
    Sites.Files.reset();
}

void TMaschenwartState::FormDestroy() {
    ClearSites();
    // The selection is cleared while the rows still exist, so the handler sees indexes that refer
    // to rows of the model.
    rowSelection_.clearSelection();
    rows_.clear();
}

void TMaschenwartState::ClearSites() {
    // A search reads Sites on the worker through a reference, so this must not run before the
    // search has ended.
    Sites = TSites{};
}

bool TMaschenwartState::cancellable() const {
    // cancellation_ stays set after a work has ended, so the busy check is what tells a running
    // work from a finished one.
    return busy_ != TBusy::Idle && cancellation_ && !cancellation_->closed();
}

void TMaschenwartState::cancelWorkClick() {
    // request() returning false means that the work no longer accepts a cancel; workChanged then
    // lets the window ask cancellable() again.
    if (busy_ != TBusy::Idle && cancellation_ && !cancellation_->request()) {
        services_.workChanged(); // the pages are being written: nothing stops them now
    }
}

void TMaschenwartState::beginWork(TBusy busy) {
    busy_ = busy;
    // Each command gets a fresh cancellation, so a cancel of an earlier one cannot stop it. The
    // works of a search over several rows share the same one. Both fields are set before
    // workChanged, because the window reads them in answer.
    cancellation_ = std::make_shared<TCancellation>();
    services_.workChanged();
}

void TMaschenwartState::endWork() {
    busy_ = TBusy::Idle;
    services_.workChanged();
}

void TMaschenwartState::startWork(std::function<void(TProgress&)> run,
                                  std::function<void(std::exception_ptr)> done) {
    // Needs beginWork first, since cancellation_ is copied here. The progress receives a bare
    // pointer, and the share held by the closure keeps its target alive during the run.
    services_.startWork(
        [run = std::move(run), cancellation = cancellation_](TProgress& progress) {
            progress.setCancellation(cancellation.get());
            run(progress);
        },
        [this, done = std::move(done), cancellation = cancellation_](std::exception_ptr failure) {
            // A cancel that came after the work's last look still stops what is not yet shown.
            if (!failure && cancellation->requested()) {
                // Turning the late request into a failure sends the callbacks down the same path
                // as a cancel that the work noticed itself.
                failure = std::make_exception_ptr(TCancelled{});
            }
            // The callback is a command of its own because the one that started the work has long
            // returned; what the callback raises would otherwise have no catcher here.
            runCommand([&] { done(failure); });
        });
}

void TMaschenwartState::loadStructureClick() {
    const std::string name = structureFileName_;
    if (!isExistingFile(name)) {
        services_.showMessage(std::string(texts::StructureNotPresent));
        return;
    }
    if (findRow(name) != -1) {
        services_.showMessage(std::string(texts::StructureAlreadyListed));
        return;
    }
    // The row appears only with its structure, so a file that fails to load leaves no row that
    // the search and generation commands would find without one.
    TStructureRow row;
    row.FileName = name;
    row.Structure = readStructureFile(name);
    row.Caption = row.Structure->Name;
    row.Id = nextId_++;
    rows_.append(std::move(row));
}

void TMaschenwartState::deleteStructureClick() {
    // The row is chosen by the text of the edit, not by the selection; a name that is not listed
    // does nothing. This is allowed during a search, which looks its row up by id and holds the
    // structure itself.
    const std::int32_t row = findRow(structureFileName_);
    if (row == -1) {
        return;
    }
    rows_.remove(row);
}

std::int32_t TMaschenwartState::selectedOrFirstRow() {
    // The callers make sure that there is at least one row, as row 0 must exist. Selecting it also
    // puts its file name into the edit.
    if (selectedRow() == -1) {
        selectRow(0);
    }
    return selectedRow();
}

void TMaschenwartState::structureListSelectItem(std::int32_t row, bool selected) {
    // Losing the selection changes nothing, so the edit keeps its text when no row is selected any
    // more.
    if (selected) {
        structureFileName_ = at(rows(), row).FileName;
        services_.editTextChanged(TEditText::StructureFileName);
    }
}

void TMaschenwartState::loadSitesClick() {
    if (busy_ != TBusy::Idle) {
        return;
    }
    // The old site goes before the new one is read, so that only one is ever held; the links of
    // the selected page stay shown until another page is selected.
    ClearSites();
    filesInSiteIndex_ = -1;
    filesInSite_.setEntries({});
    rows_.clearStatuses();
    beginWork(TBusy::Reading);
    struct TRead {
        TSites Fresh;
        std::vector<std::string> Entries;
    };
    // Filled by the worker and read by the callback. The callback runs only after the work has
    // ended, so the two never use it at once and no lock is needed.
    auto read = std::make_shared<TRead>();
    startWork(
        [read, start = startFileName_, undirected = linksAreNotOriented_,
         rules = readHtmlAsBrowser_ ? TLinkRules::Html : TLinkRules::Exact](TProgress& progress) {
            // The start file and both check boxes were copied when the command began; changes in
            // the window during the read affect only the next one.
            ReadSite(start, undirected, read->Fresh, TSiteForm::LimitedRows, &progress, rules);
            // Building the entries on the worker keeps a large site from holding up the GUI
            // thread.
            read->Entries = pageEntries(read->Fresh);
        },
        [this, read, undirected = linksAreNotOriented_](const std::exception_ptr& failure) {
            // Idle comes first, so that the commands are available again even when the failure is
            // raised a few lines below.
            endWork();
            if (failure) {
                forgetSite();
                rethrowUnlessCancelled(failure);
                return;
            }
            // Remembers the setting this site was read with. searchRows needs it for the found
            // pages, when the check box may already stand differently.
            sitesUndirected_ = undirected;
            siteRead(std::move(read->Fresh), std::move(read->Entries));
        });
}

void TMaschenwartState::siteRead(TSites fresh, std::vector<std::string> entries) {
    Sites = std::move(fresh);
    // The old index counted pages of the previous site and would point at an unrelated page of the
    // new one.
    filesInSiteIndex_ = -1;
    filesInSite_.setEntries(std::move(entries));
    rows_.clearStatuses();
}

void TMaschenwartState::forgetSite() {
    // The window shows an empty site, as before the first read, and no result that referred to
    // the old one; the partly read record went with its work.
    ClearSites();
    filesInSiteIndex_ = -1;
    filesInSite_.setEntries({});
    linksInFile_.setEntries({});
    rows_.clearStatuses();
}

void TMaschenwartState::filesInSiteClick() {
    // Emptied before anything can fail, so an error does not leave another page's links on show.
    linksInFile_.setEntries({});
    const std::int32_t page = filesInSiteIndex_;
    if (!Sites.Files) {
        throw errors::range();
    }
    // Each target is sorted in as it comes, as the self-sorting list box does.
    std::vector<std::string> links;
    for (const std::int32_t target : at(Sites.Links, page)) {
        const std::string& entry = (*Sites.Files)[target];
        const QString key = toQString(entry);
        // upper_bound places an entry behind those that compare equal, which keeps equal names in
        // link order. The targets "b", "a", "B" give "a", "b", "B".
        const auto position =
            std::upper_bound(links.begin(), links.end(), key,
                             [this](const QString& wanted, const std::string& present) {
                                 return collator_.compare(wanted, toQString(present)) < 0;
                             });
        links.insert(position, entry);
    }
    linksInFile_.setEntries(std::move(links));
}

std::string TMaschenwartState::placementTip(const std::vector<std::int32_t>& placement) const {
    // The placement holds a page number for each vertex. With {3, -1, 0}, page 3 "d.html" and page
    // 0 "a.html", the tip is "0 → d.html, 2 → a.html".
    std::string tip;
    for (std::int32_t vertex = 0; vertex < count32(placement); ++vertex) {
        const std::int32_t page = at(placement, vertex);
        if (page < 0 || !Sites.Files) {
            continue; // a vertex that occurs in no step has no page
        }
        // The test is on the text and not on the vertex number, because the first vertices may
        // have been skipped.
        if (!tip.empty()) {
            tip += ", ";
        }
        tip += std::to_string(vertex) + " \xE2\x86\x92 " + (*Sites.Files)[page];
    }
    return tip;
}

void TMaschenwartState::showStatus(std::int32_t row, std::string_view status, std::string tip,
                                   std::shared_ptr<const TFoundPages> found) {
    // Clearing a status is not read out. The announcement must precede setStatus, which takes the
    // tip away.
    if (!status.empty()) {
        services_.announce(texts::statusAnnouncement(rows_.row(row).Caption, status, tip));
    }
    rows_.setStatus(row, std::string(status), std::move(tip), std::move(found));
}

TRowPicture TMaschenwartState::rowPicture(std::int32_t row) const {
    const TStructureRow& shown = rows_.row(row);
    const TStructure& structure = *shown.Structure;
    // Found pages count only while the status says contained; in any other state the plain
    // structure is drawn.
    const TFoundPages* found = shown.Status == texts::Contained ? shown.Found.get() : nullptr;
    TRowPicture picture;
    picture.Name = texts::pictureName(shown.Caption, found != nullptr);
    // An oversized structure leaves Dot empty, which is the sign savePicture tests before it
    // raises the refusal.
    if (!structureFitsInPicture(structure)) {
        picture.Refusal = texts::StructureTooLargeForPicture;
        picture.Description = picture.Refusal;
        return picture;
    }
    // Drawing and description get the same found pages, so a screen reader hears the arrows of the
    // picture shown.
    picture.Dot = structureDot(structure, found);
    picture.Description = arrowList(structure, found);
    return picture;
}

void TMaschenwartState::savePicture(const std::string& fileName) {
    if (rows().empty()) {
        return;
    }
    const TRowPicture picture = rowPicture(selectedOrFirstRow());
    if (picture.Dot.empty()) {
        throw TError(picture.Refusal);
    }
    const bool png = endsWithAsciiCaseBlind(fileName, ".png");
    // The drawing is finished before writeFileBytes is entered, so a failure to draw does not
    // touch the file.
    writeFileBytes(fileName,
                   drawDot(picture.Dot, png ? TPictureFormat::Png : TPictureFormat::Svg).Bytes);
}

void TMaschenwartState::searchRows(std::shared_ptr<const std::vector<std::uint64_t>> ids,
                                   std::size_t next) {
    // Rows unloaded meanwhile are not searched.
    while (next < ids->size() && positionOf(at(*ids, next)) == -1) {
        // With ids {4, 7, 9} and row 7 unloaded during the search of 4, the call for position 1
        // moves on to position 2 and searches 9.
        ++next;
    }
    // The chain ends here, also when the rows that were left have all been unloaded.
    if (next == ids->size()) {
        endWork();
        return;
    }
    const std::uint64_t id = at(*ids, next);
    const std::int32_t tested = positionOf(id);
    // Replaces the earlier result at once, including its tooltip and found pages.
    showStatus(tested, texts::BeingTested);
    struct TSearch {
        std::shared_ptr<const TStructure> Structure;
        // The walk's lines up to the trace's bound; past it the decider answers.
        TMemoryTrace Trace;
        std::vector<std::int32_t> Placement;
        bool Found = false;
    };
    auto search = std::make_shared<TSearch>();
    // This share keeps the structure alive for the worker when its row is unloaded during the
    // search.
    search->Structure = rows_.row(tested).Structure;
    // A search of one row reports 0 of 0. Otherwise the item is the place in ids, skipped rows
    // included: position 2 of three ids is item 3 of 3.
    const std::uint64_t items = ids->size() > 1 ? ids->size() : 0;
    const std::uint64_t item = items > 0 ? next + 1 : 0;
    try {
        // The old trace goes before the new one is made, so that two are not held at once.
        services_.clipboard().releaseText();
    } catch (...) {
        // No work has been started yet, so no callback will follow to end it; the busy state has
        // to be left here before the error goes on.
        rows_.setStatus(tested, {});
        endWork();
        throw;
    }
    // The site is passed by reference, not copied. That holds because loadSitesClick, which
    // replaces it, returns at once unless the state is idle.
    startWork(
        [search, item, items, &sites = std::as_const(Sites)](TProgress& progress) {
            progress.setItem(item, items);
            progress.begin(TProgress::TWork::Searching);
            search->Found =
                ContainsStructure(*search->Structure, sites, TSearchMode::WalkThenDecide,
                                  search->Trace, search->Placement, &progress);
        },
        [this, search, ids, next](const std::exception_ptr& failure) {
            // The row may have been unloaded or moved meanwhile; a result without its row is
            // not shown, its trace neither.
            const std::int32_t row = positionOf(at(*ids, next));
            try {
                // Raised inside the try so that a cancel, a failed search and a failed clipboard
                // call are told apart by the handlers below.
                if (failure) {
                    std::rethrow_exception(failure);
                }
                if (row != -1) {
                    // The trace reaches the clipboard before the status is shown, so a clipboard
                    // error leaves the row without a result instead of with one whose trace is
                    // absent.
                    services_.clipboard().setText(search->Trace.takeText());
                }
            } catch (const TCancelled&) {
                // Neither the row searched nor those after it have a status of this search.
                for (std::size_t rest = next; rest < ids->size(); ++rest) {
                    const std::int32_t unfinished = positionOf(at(*ids, rest));
                    if (unfinished != -1) {
                        rows_.setStatus(unfinished, {});
                    }
                }
                endWork();
                return;
            } catch (...) {
                // The search has no result to show; "wird getestet" would claim it still runs.
                if (row != -1) {
                    rows_.setStatus(row, {});
                }
                // An error ends the whole chain: the rows after this one are not searched and keep
                // the status they had.
                endWork();
                throw;
            }
            if (row != -1 && search->Found) {
                showStatus(row, texts::Contained, placementTip(search->Placement),
                           std::make_shared<const TFoundPages>(foundPages(
                               *search->Structure, Sites, search->Placement, sitesUndirected_)));
            } else if (row != -1) {
                showStatus(row, texts::NotContained);
            }
            // The next row starts from this callback, so there is one work at a time and the state
            // stays busy between rows.
            searchRows(ids, next + 1);
        });
}

void TMaschenwartState::searchSelectedStructureClick() {
    if (busy_ != TBusy::Idle || rows().empty()) {
        return;
    }
    beginWork(TBusy::Searching);
    // A list with one id lets both search commands use the same chain.
    searchRows(
        std::make_shared<const std::vector<std::uint64_t>>(1, at(rows(), selectedOrFirstRow()).Id),
        0);
}

void TMaschenwartState::searchAllStructuresClick() {
    if (busy_ != TBusy::Idle || rows().empty()) {
        return;
    }
    // The rows as they stand now; rows loaded meanwhile wait for the next search.
    std::vector<std::uint64_t> ids;
    // Ids rather than positions are kept, since unloading a row shifts those behind it.
    ids.reserve(rows().size());
    for (const TStructureRow& row : rows()) {
        ids.push_back(row.Id);
    }
    beginWork(TBusy::Searching);
    searchRows(std::make_shared<const std::vector<std::uint64_t>>(std::move(ids)), 0);
}

void TMaschenwartState::createSelectedStructureClick() {
    if (busy_ != TBusy::Idle || rows().empty()) {
        return;
    }
    TStructureList structures;
    // The structures stay while the generation runs, also when their rows are unloaded.
    auto kept = std::make_shared<std::vector<std::shared_ptr<const TStructure>>>();
    for (const TStructureRow& row : rows()) {
        // The order of the rows is kept, because the selected structure is passed below as an
        // index into this list.
        structures.push_back(row.Structure.get());
        kept->push_back(row.Structure);
    }
    // The order and the request are made before beginWork, so bad input raises while the state is
    // still idle and no endWork is owed.
    const TGenerationOrder order = generationRequest(
        structures, selectedOrFirstRow(), donotCreateOtherStructures_, aimDirectory_, siteCount_);
    // The edit shows the "/" the directory rule appended, also when the page count then fails.
    if (order.ShownDirectory != aimDirectory_) {
        aimDirectory_ = order.ShownDirectory;
        services_.editTextChanged(TEditText::AimDirectory);
    }
    // Works on its own copy of the request, so editing the directory or page count during the
    // generation has no effect on it.
    auto limited = std::make_shared<TGenerationRequest>(order.request());
    limited->LimitedPages = true;
    std::shared_ptr<const TGenerationRequest> request = std::move(limited);
    auto lastText = std::make_shared<std::string>();
    beginWork(TBusy::Generating);
    startWork(
        [this, request, kept, lastText](TProgress& progress) {
            // Both sinks live on the worker's stack for the length of WritePages; the trace
            // reaches the clipboard through sinks and thus on the GUI thread.
            TGuiThreadSinks sinks(services_);
            TClipboardTrace trace(sinks);
            WritePages(*request, quotations_, TSearchMode::WalkThenDecide, trace, sinks, &progress);
            *lastText = progressText(progress);
        },
        [this, lastText](const std::exception_ptr& failure) {
            // Left before the failure is looked at, so the controls come back after an error or a
            // cancel as well.
            endWork();
            if (failure) {
                rethrowUnlessCancelled(failure);
                return;
            }
            if (!lastText->empty()) {
                services_.announce(*lastText);
            }
        });
}

void TMaschenwartState::Panel2Resize() {
    // Both lists get half the panel less 10 pixels. At the designed width of 617 that is 308 - 10
    // = 298, and the right list starts at 8 + 298 + 5 = 311.
    filesInSiteWidth_ = panel2Width_ / 2 - 10;
    linksInFileWidth_ = filesInSiteWidth_;
    linksInFileLeft_ =
        checkedAdd(checkedAdd(WindowDesign.FilesInSite.left(), filesInSiteWidth_), 5);
    label2Left_ = linksInFileLeft_;
    std::int32_t widest = 0;
    // Every entry is measured on each call, since the widest one decides how many columns fit.
    for (const std::string& entry : filesInSite_.entries()) {
        widest = std::max(widest, services_.textWidth(entry));
    }
    std::int32_t k = 0;
    if (widest > 0) {
        // An entry needs its width plus 5 pixels: in a list of 298, a widest entry of 90 gives 298
        // / 95 = 3 columns. An empty list gives 0.
        k = filesInSiteWidth_ / checkedAdd(widest, 5);
    }
    // A panel narrower than 20 pixels gives a negative list width; it has no columns either.
    columnCount_ = std::max(k, 0);
}

std::int32_t TMaschenwartState::columnWidth(std::int32_t listWidth, std::int32_t k) {
    // Also keeps the division below from dividing by zero; a columnCount() of 0 must not be passed
    // on to here.
    if (k < 1) {
        throw errors::range();
    }
    // For widths from 2 up this is (listWidth - 2) / k rounded up: 298 and 3 columns give (298 +
    // 0) / 3 = 99, and 209 with 2 columns gives 208 / 2 = 104.
    return checkedAdd(listWidth, k - 3) / k;
}

std::vector<std::string> listStructureFiles(const std::string& directory) {
    namespace fs = std::filesystem;
    std::error_code failure;
    fs::directory_iterator entries(directory, failure);
    std::vector<std::string> names;
    // Opening and stepping both report through failure. The loop stops at the first error, and the
    // names gathered so far are dropped when it is raised below.
    for (; !failure && entries != fs::directory_iterator(); entries.increment(failure)) {
        std::string name = entries->path().filename().string();
        if (endsWithAsciiCaseBlind(name, ".stf") && !name.starts_with('.')) {
            names.push_back(std::move(name));
        }
    }
    if (failure) {
        throw errors::fileOpen(directory);
    }
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(names.size());
    for (std::string& name : names) {
        // std::move is only a cast; the name is moved when the pair is built, after caseBlindKey
        // has read it.
        keyed.emplace_back(caseBlindKey(name), std::move(name));
    }
    // Pairs compare by key and then by name, so names that share a key still come in a fixed
    // order, whatever order the directory gave them in.
    std::sort(keyed.begin(), keyed.end());
    names.clear();
    for (auto& [key, name] : keyed) {
        names.push_back(std::move(name));
    }
    return names;
}

} // namespace kj
