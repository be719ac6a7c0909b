#pragma once

#include "csm/quotations.h"
#include "css/trace_sink.h"
#include "types/sites.h"
#include "types/structure.h"

#include <QCollator>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kj {

// What the window state needs from the desktop: the two kinds of modal box, the clipboard, a
// chance to paint, and text measurement. The window implements it with Qt widgets; tests record
// instead and never open a box.
class TWindowServices {
public:
    virtual ~TWindowServices() = default;
    // A modal box with one "OK" button; returns when it is closed.
    virtual void showMessage(const std::string& text) = 0;
    // The default error box: modal, error icon, "OK".
    virtual void showError(const std::string& text) = 0;
    virtual Clipboard& clipboard() = 0;
    // Handles the window messages waiting now, repaints included, then returns. Other handlers
    // may run meanwhile.
    virtual void processPendingMessages() = 0;
    // Width in pixels of the text drawn in the font of filesInSite.
    virtual std::int32_t textWidth(std::string_view text) = 0;
};

// One row of structureList, the owner of its structure.
struct TStructureRow {
    std::string Caption;  // "Strukturname": the structure's Name
    std::string FileName; // "Strukturdatei": the combo text at loading, as typed
    std::string Status;   // "Status"
    std::unique_ptr<TStructure> Structure;
    // Identifies the row across handlers that run while a search lets pending messages through;
    // positions shift when a row before it is removed.
    std::uint64_t Id = 0;
};

// The window frmMaschenwart without its widgets: every control's content and every command. The
// members named like controls hold what those controls show; the widgets mirror them, and hand
// the user's typing and ticking back before each command.
class TMaschenwartState {
public:
    TMaschenwartState(TWindowServices& services, TQuotationSource& quotations);
    TMaschenwartState(const TMaschenwartState&) = delete;
    TMaschenwartState& operator=(const TMaschenwartState&) = delete;
    ~TMaschenwartState() = default;

    void loadStructureClick();
    void deleteStructureClick();
    void structureListSelectItem(std::int32_t row, bool selected);
    void loadSitesClick();
    void filesInSiteClick();
    void searchSelectedStructureClick();
    void searchAllStructuresClick();
    void createSelectedStructureClick();
    void FormCreate();
    void FormDestroy();
    void Panel2Resize();
    void ClearSites();

    // Runs one command; whatever it raises ends it and is shown in the default error box. The
    // state keeps what the command had reached.
    void runCommand(const std::function<void()>& command);

    // The selection of structureList, -1 for none. Changing it raises structureListSelectItem
    // for the row that loses it and for the row that gets it, as the list view does.
    std::int32_t selectedRow() const { return selectedRow_; }
    void selectRow(std::int32_t row);

    const std::vector<TStructureRow>& rows() const { return rows_; }

    // Panel1
    std::string structureFileName;                  // the combo box's text
    std::vector<std::string> structureFileNameList; // its drop-down list

    // Panel2
    std::string startFileName = "0.html";
    bool LinksAreNotOriented = false;
    std::vector<std::string> filesInSite;
    std::int32_t filesInSiteIndex = -1; // the selected entry, -1 for none
    std::vector<std::string> linksInFile;
    // Geometry that Panel2Resize keeps; the panel's width is the toolkit's, told before the call.
    std::int32_t panel2Width = 617;
    std::int32_t filesInSiteWidth = 209;
    std::int32_t linksInFileLeft = 221;
    std::int32_t linksInFileWidth = 198;
    std::int32_t label2Left = 220;
    std::int32_t columnCount = 0; // k, of both list boxes

    // Panel3
    std::string aimDirectory;
    std::string siteCount = "10";
    bool donotCreateOtherStructures = true;

    TSites Sites;

    static constexpr std::int32_t filesInSiteLeft = 8;
    // The width of each column of a list box of this width with k >= 1 columns.
    static std::int32_t columnWidth(std::int32_t listWidth, std::int32_t k);

private:
    std::int32_t findRow(std::string_view fileName) const; // by the name comparison, -1 if none
    std::int32_t positionOf(std::uint64_t id) const;       // -1 once the row is gone
    // The commands on "the selected structure" take the first row when none is selected, and
    // select it, as the user sees.
    std::int32_t selectedOrFirstRow();
    void searchRow(std::uint64_t id);
    void clearStatuses();
    void insertSorted(std::vector<std::string>& entries, const std::string& entry) const;

    TWindowServices& services_;
    TQuotationSource& quotations_;
    std::vector<TStructureRow> rows_;
    std::int32_t selectedRow_ = -1;
    std::uint64_t nextId_ = 1;
    QCollator collator_;
};

// The names of the working directory offered as structure files: ending in ".stf" in any letter
// case, not beginning with ".", directories included, ordered case-blind.
std::vector<std::string> ListStructureFiles(const std::string& directory);

} // namespace kj
