#include "maschenwart_u/window_state.h"

#include "csm/page_writer.h"
#include "css/site_crawl.h"
#include "css/structure_search.h"
#include "maschenwart_u/qt_text.h"
#include "types/checked.h"
#include "types/error.h"
#include "types/file_access.h"
#include "types/int_parse.h"
#include "types/text.h"

#include <QLocale>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace kj {

namespace {

constexpr const char* notPresent = "Struktur nicht vorhanden";
constexpr const char* alreadyListed = "Struktur schon in der Liste enthalten";
constexpr const char* beingTested = "wird getestet";
constexpr const char* contained = "enthalten";
constexpr const char* notContained = "nicht enthalten";

class ServiceMessages : public MessageSink {
public:
    explicit ServiceMessages(TWindowServices& services) : services_(services) {}
    void showMessage(const std::string& text) override { services_.showMessage(text); }

private:
    TWindowServices& services_;
};

bool endsWithStf(std::string_view name) {
    return name.size() >= 4 && lowerAscii(name.substr(name.size() - 4)) == ".stf";
}

} // namespace

TMaschenwartState::TMaschenwartState(TWindowServices& services, TQuotationSource& quotations)
    : services_(services), quotations_(quotations), collator_(QLocale()) {
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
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
    for (std::int32_t i = 0; i < count32(rows_); ++i) {
        if (lowerAscii(at(rows_, i).FileName) == wanted) {
            return i;
        }
    }
    return -1;
}

std::int32_t TMaschenwartState::positionOf(std::uint64_t id) const {
    for (std::int32_t i = 0; i < count32(rows_); ++i) {
        if (at(rows_, i).Id == id) {
            return i;
        }
    }
    return -1;
}

void TMaschenwartState::selectRow(std::int32_t row) {
    if (row != -1) {
        at(rows_, row); // a row that does not exist cannot be selected
    }
    if (row == selectedRow_) {
        return;
    }
    const std::int32_t previous = selectedRow_;
    selectedRow_ = row;
    if (previous != -1) {
        structureListSelectItem(previous, false);
    }
    if (row != -1) {
        structureListSelectItem(row, true);
    }
}

void TMaschenwartState::FormCreate() {
    structureFileNameList = ListStructureFiles(".");
    Sites.Files.reset();
}

void TMaschenwartState::FormDestroy() {
    ClearSites();
    for (TStructureRow& row : rows_) {
        row.Structure.reset();
    }
    rows_.clear();
    selectedRow_ = -1;
}

void TMaschenwartState::ClearSites() {
    Sites.Files.reset();
}

void TMaschenwartState::loadStructureClick() {
    const std::string name = structureFileName;
    if (!isExistingFile(name)) {
        services_.showMessage(notPresent);
        return;
    }
    if (findRow(name) != -1) {
        services_.showMessage(alreadyListed);
        return;
    }
    // The row appears only with its structure, so a file that fails to load leaves no row that
    // the search and generation commands would find without one.
    TStructureRow row;
    row.FileName = name;
    row.Structure = std::make_unique<TStructure>(name);
    row.Caption = row.Structure->Name;
    row.Id = nextId_++;
    rows_.push_back(std::move(row));
}

void TMaschenwartState::deleteStructureClick() {
    const std::int32_t row = findRow(structureFileName);
    if (row == -1) {
        return;
    }
    rows_.erase(rows_.begin() + row);
    if (selectedRow_ == row) {
        selectedRow_ = -1;
    } else if (selectedRow_ > row) {
        --selectedRow_;
    }
}

std::int32_t TMaschenwartState::selectedOrFirstRow() {
    if (selectedRow_ == -1) {
        selectRow(0);
    }
    return selectedRow_;
}

void TMaschenwartState::structureListSelectItem(std::int32_t row, bool selected) {
    if (selected) {
        structureFileName = at(rows_, row).FileName;
    }
}

void TMaschenwartState::clearStatuses() {
    for (TStructureRow& row : rows_) {
        row.Status.clear();
    }
}

void TMaschenwartState::loadSitesClick() {
    ClearSites();
    TSites fresh;
    try {
        ReadSite(startFileName, LinksAreNotOriented, fresh);
    } catch (...) {
        // The old site's page names are gone with ClearSites, so nothing of it stays usable: the
        // window shows an empty site, as before the first read, and no result that referred to
        // the old one. The partly read record goes with its page-name list.
        Sites = TSites{};
        filesInSite.clear();
        filesInSiteIndex = -1;
        linksInFile.clear();
        clearStatuses();
        throw;
    }
    Sites = std::move(fresh);
    filesInSite.clear();
    filesInSiteIndex = -1;
    if (Sites.Files) {
        const auto& names = Sites.Files->lines();
        filesInSite.reserve(names.size());
        for (std::int32_t n = 0; n < count32(names); ++n) {
            filesInSite.push_back(at(names, n) + " (" + std::to_string(n) + ")");
        }
    }
    clearStatuses();
}

void TMaschenwartState::insertSorted(std::vector<std::string>& entries,
                                     const std::string& entry) const {
    const QString key = toQString(entry);
    const auto position =
        std::upper_bound(entries.begin(), entries.end(), key,
                         [this](const QString& wanted, const std::string& present) {
                             return collator_.compare(wanted, toQString(present)) < 0;
                         });
    entries.insert(position, entry);
}

void TMaschenwartState::filesInSiteClick() {
    linksInFile.clear();
    const std::int32_t page = filesInSiteIndex;
    if (!Sites.Files) {
        throw errors::range();
    }
    for (const std::int32_t target : at(Sites.Links, page)) {
        insertSorted(linksInFile, (*Sites.Files)[target]);
    }
}

void TMaschenwartState::searchRow(std::uint64_t id) {
    std::int32_t row = positionOf(id);
    if (row == -1) {
        return;
    }
    at(rows_, row).Status = beingTested;
    services_.processPendingMessages();
    // Handlers that ran meanwhile may have unloaded the row or moved it.
    row = positionOf(id);
    if (row == -1) {
        return;
    }
    ClipboardTrace trace(services_.clipboard());
    const bool found = ContainsStructure(*at(rows_, row).Structure, Sites, trace);
    at(rows_, row).Status = found ? contained : notContained;
}

void TMaschenwartState::searchSelectedStructureClick() {
    if (rows_.empty()) {
        return;
    }
    searchRow(at(rows_, selectedOrFirstRow()).Id);
}

void TMaschenwartState::searchAllStructuresClick() {
    // The rows as they stand now; rows loaded meanwhile wait for the next search.
    std::vector<std::uint64_t> ids;
    ids.reserve(rows_.size());
    for (const TStructureRow& row : rows_) {
        ids.push_back(row.Id);
    }
    for (const std::uint64_t id : ids) {
        searchRow(id);
    }
}

void TMaschenwartState::createSelectedStructureClick() {
    if (rows_.empty()) {
        return;
    }
    TStructureList structures;
    for (const TStructureRow& row : rows_) {
        structures.push_back(row.Structure.get());
    }
    const TGenerationRequest request = GenerationRequest(
        structures, selectedOrFirstRow(), donotCreateOtherStructures, aimDirectory, siteCount);
    ClipboardTrace trace(services_.clipboard());
    ServiceMessages messages(services_);
    WritePages(request, quotations_, trace, messages);
}

void TMaschenwartState::Panel2Resize() {
    filesInSiteWidth = panel2Width / 2 - 10;
    linksInFileWidth = filesInSiteWidth;
    linksInFileLeft = checkedAdd(checkedAdd(filesInSiteLeft, filesInSiteWidth), 5);
    label2Left = linksInFileLeft;
    std::int32_t widest = 0;
    for (const std::string& entry : filesInSite) {
        widest = std::max(widest, services_.textWidth(entry));
    }
    std::int32_t k = 0;
    if (widest > 0) {
        k = filesInSiteWidth / checkedAdd(widest, 5);
    }
    // A panel narrower than 20 pixels gives a negative list width; it has no columns either.
    columnCount = std::max(k, 0);
}

std::int32_t TMaschenwartState::columnWidth(std::int32_t listWidth, std::int32_t k) {
    if (k < 1) {
        throw errors::range();
    }
    return checkedAdd(listWidth, k - 3) / k;
}

std::vector<std::string> ListStructureFiles(const std::string& directory) {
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
