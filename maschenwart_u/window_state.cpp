#include "maschenwart_u/window_state.h"

#include "crawl/site_crawl.h"
#include "csm/page_writer.h"
#include "css/structure_search.h"
#include "maschenwart_u/qt_text.h"
#include "platform/file_reading.h"
#include "platform/record_files.h"
#include "types/checked.h"
#include "types/error.h"
#include "types/int_parse.h"
#include "types/messages.h"
#include "types/text.h"

#include <QLocale>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace kj {

namespace {

class TServiceMessages : public TMessageSink {
public:
    explicit TServiceMessages(TWindowServices& services) : services_(services) {}
    void showMessage(const std::string& text) override { services_.showMessage(text); }

private:
    TWindowServices& services_;
};

bool endsWithStf(std::string_view name) {
    return name.size() >= 4 && lowerAscii(name.substr(name.size() - 4)) == ".stf";
}

} // namespace

int TStructureRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count32(rows_);
}

int TStructureRows::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant TStructureRows::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.parent().isValid() || index.row() >= count32(rows_) ||
        index.column() >= 3) {
        return {};
    }
    const TStructureRow& shown = at(rows_, index.row());
    if (role == Qt::DisplayRole) {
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
        rows_.reserve(rows_.size() * 2 + 1);
    }
    beginInsertRows(QModelIndex(), position, position);
    rows_.push_back(std::move(row));
    endInsertRows();
}

void TStructureRows::remove(std::int32_t row) {
    at(rows_, row);
    beginRemoveRows(QModelIndex(), row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
}

void TStructureRows::setStatus(std::int32_t row, std::string status, std::string tip) {
    TStructureRow& changed = at(rows_, row);
    changed.Status = std::move(status);
    changed.StatusTip = std::move(tip);
    emit dataChanged(index(row, 2), index(row, 2));
}

void TStructureRows::clearStatuses() {
    for (TStructureRow& row : rows_) {
        row.Status.clear();
        row.StatusTip.clear();
    }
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
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
}

TMaschenwartState::TMaschenwartState(TWindowServices& services, TQuotationSource& quotations)
    : services_(services), quotations_(quotations), collator_(QLocale()) {
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    QObject::connect(&rowSelection_, &QItemSelectionModel::selectionChanged, &rowSelection_,
                     [this](const QItemSelection& selected, const QItemSelection& deselected) {
                         rowSelectionChanged(selected, deselected);
                     });
}

void TMaschenwartState::runCommand(const std::function<void()>& command) {
    try {
        command();
    } catch (...) {
        services_.showError(messageOf(std::current_exception()));
    }
}

std::int32_t TMaschenwartState::findRow(std::string_view fileName) const {
    // Only A to Z fold here; "Ä" and "ä" name different files.
    const std::string wanted = lowerAscii(fileName);
    for (std::int32_t i = 0; i < count32(rows()); ++i) {
        if (lowerAscii(at(rows(), i).FileName) == wanted) {
            return i;
        }
    }
    return -1;
}

std::int32_t TMaschenwartState::positionOf(std::uint64_t id) const {
    for (std::int32_t i = 0; i < count32(rows()); ++i) {
        if (at(rows(), i).Id == id) {
            return i;
        }
    }
    return -1;
}

std::int32_t TMaschenwartState::selectedRow() const {
    const QModelIndexList selected = rowSelection_.selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void TMaschenwartState::selectRow(std::int32_t row) {
    if (row == -1) {
        rowSelection_.clearSelection();
        return;
    }
    at(rows(), row); // a row that does not exist cannot be selected
    rowSelection_.setCurrentIndex(rows_.index(row, 0),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TMaschenwartState::rowSelectionChanged(const QItemSelection& selected,
                                            const QItemSelection& deselected) {
    // A signal handler: nothing may leave it, so each call is a command of its own.
    runCommand([&] {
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
    structureFileNames_ = listStructureFiles(".");
    Sites.Files.reset();
}

void TMaschenwartState::FormDestroy() {
    ClearSites();
    rowSelection_.clearSelection();
    rows_.clear();
}

void TMaschenwartState::ClearSites() {
    Sites.Files.reset();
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
    const std::int32_t row = findRow(structureFileName_);
    if (row == -1) {
        return;
    }
    rows_.remove(row);
}

std::int32_t TMaschenwartState::selectedOrFirstRow() {
    if (selectedRow() == -1) {
        selectRow(0);
    }
    return selectedRow();
}

void TMaschenwartState::structureListSelectItem(std::int32_t row, bool selected) {
    if (selected) {
        structureFileName_ = at(rows(), row).FileName;
        services_.editTextChanged(TEditText::StructureFileName);
    }
}

void TMaschenwartState::loadSitesClick() {
    ClearSites();
    TSites fresh;
    try {
        ReadSite(startFileName_, linksAreNotOriented_, fresh, TSiteForm::RowsAndMatrix);
    } catch (...) {
        // The old site's page names are gone with ClearSites, so nothing of it stays usable: the
        // window shows an empty site, as before the first read, and no result that referred to
        // the old one. The partly read record goes with its page-name list.
        Sites = TSites{};
        filesInSiteIndex_ = -1;
        filesInSite_.setEntries({});
        linksInFile_.setEntries({});
        rows_.clearStatuses();
        throw;
    }
    Sites = std::move(fresh);
    std::vector<std::string> entries;
    if (Sites.Files) {
        const auto& names = Sites.Files->lines();
        entries.reserve(names.size());
        for (std::int32_t n = 0; n < count32(names); ++n) {
            entries.push_back(at(names, n) + " (" + std::to_string(n) + ")");
        }
    }
    filesInSiteIndex_ = -1;
    filesInSite_.setEntries(std::move(entries));
    rows_.clearStatuses();
}

void TMaschenwartState::filesInSiteClick() {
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
    std::string tip;
    for (std::int32_t vertex = 0; vertex < count32(placement); ++vertex) {
        const std::int32_t page = at(placement, vertex);
        if (page < 0 || !Sites.Files) {
            continue; // a vertex that occurs in no step has no page
        }
        if (!tip.empty()) {
            tip += ", ";
        }
        tip += std::to_string(vertex) + " \xE2\x86\x92 " + (*Sites.Files)[page];
    }
    return tip;
}

void TMaschenwartState::searchRow(std::uint64_t id) {
    std::int32_t row = positionOf(id);
    if (row == -1) {
        return;
    }
    rows_.setStatus(row, std::string(texts::BeingTested));
    services_.processPendingMessages();
    // Handlers that ran meanwhile may have unloaded the row or moved it.
    row = positionOf(id);
    if (row == -1) {
        return;
    }
    std::vector<std::int32_t> placement;
    bool found = false;
    try {
        // The clipboard gets the walk's lines up to the trace's bound; past it the decider answers.
        TClipboardTrace trace(services_.clipboard());
        found = ContainsStructure(*rows_.row(row).Structure, Sites, TSearchMode::WalkThenDecide,
                                  trace, placement);
    } catch (...) {
        // The search has no result to show; "wird getestet" would claim it still runs.
        rows_.setStatus(row, {});
        throw;
    }
    rows_.setStatus(row, std::string(texts::containedOrNot(found)),
                    found ? placementTip(placement) : "");
}

void TMaschenwartState::searchSelectedStructureClick() {
    if (rows().empty()) {
        return;
    }
    searchRow(at(rows(), selectedOrFirstRow()).Id);
}

void TMaschenwartState::searchAllStructuresClick() {
    // The rows as they stand now; rows loaded meanwhile wait for the next search.
    std::vector<std::uint64_t> ids;
    ids.reserve(rows().size());
    for (const TStructureRow& row : rows()) {
        ids.push_back(row.Id);
    }
    for (const std::uint64_t id : ids) {
        searchRow(id);
    }
}

void TMaschenwartState::createSelectedStructureClick() {
    if (rows().empty()) {
        return;
    }
    TStructureList structures;
    for (const TStructureRow& row : rows()) {
        structures.push_back(row.Structure.get());
    }
    const TGenerationOrder order = generationRequest(
        structures, selectedOrFirstRow(), donotCreateOtherStructures_, aimDirectory_, siteCount_);
    // The edit shows the "/" the directory rule appended, also when the page count then fails.
    if (order.ShownDirectory != aimDirectory_) {
        aimDirectory_ = order.ShownDirectory;
        services_.editTextChanged(TEditText::AimDirectory);
    }
    const TGenerationRequest& request = order.request();
    TClipboardTrace trace(services_.clipboard());
    TServiceMessages messages(services_);
    WritePages(request, quotations_, TSearchMode::WalkThenDecide, trace, messages);
}

void TMaschenwartState::Panel2Resize() {
    filesInSiteWidth_ = panel2Width_ / 2 - 10;
    linksInFileWidth_ = filesInSiteWidth_;
    linksInFileLeft_ =
        checkedAdd(checkedAdd(WindowDesign.FilesInSite.left(), filesInSiteWidth_), 5);
    label2Left_ = linksInFileLeft_;
    std::int32_t widest = 0;
    for (const std::string& entry : filesInSite_.entries()) {
        widest = std::max(widest, services_.textWidth(entry));
    }
    std::int32_t k = 0;
    if (widest > 0) {
        k = filesInSiteWidth_ / checkedAdd(widest, 5);
    }
    // A panel narrower than 20 pixels gives a negative list width; it has no columns either.
    columnCount_ = std::max(k, 0);
}

std::int32_t TMaschenwartState::columnWidth(std::int32_t listWidth, std::int32_t k) {
    if (k < 1) {
        throw errors::range();
    }
    return checkedAdd(listWidth, k - 3) / k;
}

std::vector<std::string> listStructureFiles(const std::string& directory) {
    namespace fs = std::filesystem;
    std::error_code failure;
    fs::directory_iterator entries(directory, failure);
    std::vector<std::string> names;
    for (; !failure && entries != fs::directory_iterator(); entries.increment(failure)) {
        std::string name = entries->path().filename().string();
        if (endsWithStf(name) && !name.starts_with('.')) {
            names.push_back(std::move(name));
        }
    }
    if (failure) {
        throw errors::fileOpen(directory);
    }
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(names.size());
    for (std::string& name : names) {
        keyed.emplace_back(caseBlindKey(name), std::move(name));
    }
    std::sort(keyed.begin(), keyed.end());
    names.clear();
    for (auto& [key, name] : keyed) {
        names.push_back(std::move(name));
    }
    return names;
}

} // namespace kj
