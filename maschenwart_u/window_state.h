#pragma once

#include "csm/quotations.h"
#include "css/trace_sink.h"
#include "maschenwart_u/window_design.h"
#include "picture/structure_picture.h"
#include "platform/progress.h"
#include "types/sites.h"
#include "types/structure.h"

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QCollator>
#include <QItemSelectionModel>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kj {

// The texts of the edits that a command itself may change; the window shows them anew when told.
enum class TEditText { StructureFileName, AimDirectory };

// What the window state needs from the desktop: the two kinds of modal box, the clipboard, a
// worker for long work, text measurement, showing a text that a command changed, and telling a
// screen reader. The window implements it with Qt widgets and a thread; tests record instead,
// run the work at once and never open a box. Every call but callOnGuiThread comes from the GUI
// thread.
class TWindowServices {
public:
    virtual ~TWindowServices() = default;
    // A modal box with one "OK" button; returns when it is closed.
    virtual void showMessage(const std::string& text) = 0;
    // The default error box: modal, error icon, "OK".
    virtual void showError(const std::string& text) = 0;
    virtual TClipboard& clipboard() = 0;
    // Runs run off the GUI thread with a progress that the window shows, then done on the GUI
    // thread with what run raised (null when it ended). The window paints and answers meanwhile.
    // The state runs one work at a time and starts the next from done at the earliest.
    virtual void startWork(std::function<void(TProgress&)> run,
                           std::function<void(std::exception_ptr)> done) = 0;
    // From running work: runs call on the GUI thread and returns when it has; what it raises is
    // raised here.
    virtual void callOnGuiThread(const std::function<void()>& call) = 0;
    // Work began or ended, or can no longer be cancelled: the window enables its controls anew.
    virtual void workChanged() = 0;
    // A result that a screen reader reads out at once (a row's new status, the end of a
    // generation); the window shows it in its progress display.
    virtual void announce(const std::string& text) = 0;
    // Width in pixels that an entry of filesInSite needs to be shown uncut: its text in the
    // list's font and the list's own padding around it.
    virtual std::int32_t textWidth(std::string_view text) = 0;
    // A command changed the text of this edit.
    virtual void editTextChanged(TEditText which) = 0;
};

// One row of structureList, the owner of its structure.
struct TStructureRow {
    std::string Caption;   // "Strukturname": the structure's Name
    std::string FileName;  // "Strukturdatei": the combo text at loading, as typed
    std::string Status;    // "Status"
    std::string StatusTip; // for a contained structure, the page of each vertex found
    // For a contained structure, where it was found, for its picture.
    std::shared_ptr<const TFoundPages> Found;
    // Shared with a search or generation that may still run when the row is unloaded.
    std::shared_ptr<const TStructure> Structure;
    // Identifies the row across handlers that run while a search works on the worker thread;
    // positions shift when a row before it is removed.
    std::uint64_t Id = 0;
};

// The rows of structureList as the view shows them: the columns "Strukturname", "Strukturdatei"
// and "Status"; the status cell of a contained structure has the placement as its tooltip and as
// its accessible description.
class TStructureRows : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    const std::vector<TStructureRow>& rows() const { return rows_; }
    const TStructureRow& row(std::int32_t row) const;
    void append(TStructureRow row);
    void remove(std::int32_t row);
    void setStatus(std::int32_t row, std::string status, std::string tip = {},
                   std::shared_ptr<const TFoundPages> found = nullptr);
    void clearStatuses();
    void clear();

private:
    std::vector<TStructureRow> rows_;
};

// The entries of a list box.
class TListEntries : public QAbstractListModel {
public:
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const std::vector<std::string>& entries() const { return entries_; }
    void setEntries(std::vector<std::string> entries);

private:
    std::vector<std::string> entries_;
};

// What the picture of a structure row shows: its DOT (empty where the structure is too large to
// be drawn, with the reason in Refusal), and for a screen reader its name and its arrows.
struct TRowPicture {
    std::string Dot;
    std::string Refusal;
    std::string Name;
    std::string Description;
};

// The long work a command of the window runs, one at a time.
enum class TBusy : std::uint8_t { Idle, Reading, Searching, Generating };

// The window frmMaschenwart without its widgets: every control's content and every command. The
// lists are item models and the row selection an item-selection model, which the views show
// and change directly; the edits and check boxes hand their content over through the setters.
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
    // Asks the running work to stop: a read leaves no site, a search leaves its unfinished rows
    // without status, a generation stops before its first page. Does nothing once a generation
    // writes its pages.
    void cancelWorkClick();

    // Which work runs; the commands that would change what it works on wait for its end.
    TBusy busyWith() const { return busy_; }
    // Whether the running work can still be cancelled.
    bool cancellable() const;

    // The picture of a row: the plain structure, or where it was found while its status is
    // "enthalten".
    TRowPicture rowPicture(std::int32_t row) const;
    // Writes the picture of the selected row (or the first) to the file: PNG where its name
    // ends in ".png" in any letter case, SVG otherwise.
    void savePicture(const std::string& fileName);

    // Runs one command; whatever it raises ends it and is shown in the default error box. The
    // state keeps what the command had reached.
    void runCommand(const std::function<void()>& command);

    // structureList
    TStructureRows& structureRows() { return rows_; }
    const std::vector<TStructureRow>& rows() const { return rows_.rows(); }
    // The selection of structureList. A change, by the view or by selectRow, raises
    // structureListSelectItem for the row that loses it and for the row that gets it.
    QItemSelectionModel& rowSelection() { return rowSelection_; }
    std::int32_t selectedRow() const; // -1 for none
    void selectRow(std::int32_t row);

    // Panel1
    const std::string& structureFileName() const { return structureFileName_; }
    void setStructureFileName(std::string text) { structureFileName_ = std::move(text); }
    const std::vector<std::string>& structureFileNameList() const { return structureFileNames_; }

    // Panel2
    const std::string& startFileName() const { return startFileName_; }
    void setStartFileName(std::string text) { startFileName_ = std::move(text); }
    bool LinksAreNotOriented() const { return linksAreNotOriented_; }
    void setLinksAreNotOriented(bool ticked) { linksAreNotOriented_ = ticked; }
    // Whether a read takes the links as a browser reads the pages (TLinkRules::Html).
    bool readHtmlAsBrowser() const { return readHtmlAsBrowser_; }
    void setReadHtmlAsBrowser(bool ticked) { readHtmlAsBrowser_ = ticked; }
    TListEntries& filesInSite() { return filesInSite_; }
    const std::vector<std::string>& filesInSiteEntries() const { return filesInSite_.entries(); }
    std::int32_t filesInSiteIndex() const { return filesInSiteIndex_; }
    void setFilesInSiteIndex(std::int32_t page) { filesInSiteIndex_ = page; }
    TListEntries& linksInFile() { return linksInFile_; }
    const std::vector<std::string>& linksInFileEntries() const { return linksInFile_.entries(); }
    const TSites& sites() const { return Sites; }

    // Geometry that Panel2Resize keeps; the panel's width is the toolkit's, told before the call.
    void setPanel2Width(std::int32_t width) { panel2Width_ = width; }
    std::int32_t filesInSiteWidth() const { return filesInSiteWidth_; }
    std::int32_t linksInFileLeft() const { return linksInFileLeft_; }
    std::int32_t linksInFileWidth() const { return linksInFileWidth_; }
    std::int32_t label2Left() const { return label2Left_; }
    std::int32_t columnCount() const { return columnCount_; } // k, of both list boxes

    // Panel3
    const std::string& aimDirectory() const { return aimDirectory_; }
    void setAimDirectory(std::string text) { aimDirectory_ = std::move(text); }
    const std::string& siteCount() const { return siteCount_; }
    void setSiteCount(std::string text) { siteCount_ = std::move(text); }
    bool donotCreateOtherStructures() const { return donotCreateOtherStructures_; }
    void setDonotCreateOtherStructures(bool ticked) { donotCreateOtherStructures_ = ticked; }

    // The width of each column of a list box of this width with k >= 1 columns.
    static std::int32_t columnWidth(std::int32_t listWidth, std::int32_t k);

private:
    std::int32_t findRow(std::string_view fileName) const; // by the name comparison, -1 if none
    std::int32_t positionOf(std::uint64_t id) const;       // -1 once the row is gone
    // The commands on "the selected structure" take the first row when none is selected, and
    // select it, as the user sees.
    std::int32_t selectedOrFirstRow();
    void beginWork(TBusy busy);
    void endWork();
    // Starts run on the worker, seeing the command's cancellation; done runs as a command.
    void startWork(std::function<void(TProgress&)> run,
                   std::function<void(std::exception_ptr)> done);
    // The read's result on the GUI thread.
    void siteRead(TSites fresh, std::vector<std::string> entries);
    void forgetSite();
    // Searches the rows of ids from position next on, one work each.
    void searchRows(std::shared_ptr<const std::vector<std::uint64_t>> ids, std::size_t next);
    void showStatus(std::int32_t row, std::string_view status, std::string tip = {},
                    std::shared_ptr<const TFoundPages> found = nullptr);
    void rowSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    std::string placementTip(const std::vector<std::int32_t>& placement) const;

    TWindowServices& services_;
    TQuotationSource& quotations_;
    TBusy busy_ = TBusy::Idle;
    // The running command's; shared with its work, which may end after the state learns of it.
    std::shared_ptr<TCancellation> cancellation_;
    TStructureRows rows_;
    QItemSelectionModel rowSelection_{&rows_};
    std::uint64_t nextId_ = 1;
    QCollator collator_;

    std::string structureFileName_;
    std::vector<std::string> structureFileNames_;
    std::string startFileName_ = "0.html";
    bool linksAreNotOriented_ = false;
    bool readHtmlAsBrowser_ = false;
    bool sitesUndirected_ = false; // how the shown site was read
    TListEntries filesInSite_;
    std::int32_t filesInSiteIndex_ = -1; // the selected entry, -1 for none
    TListEntries linksInFile_;
    std::int32_t panel2Width_ = WindowDesign.Panel2.width();
    std::int32_t filesInSiteWidth_ = WindowDesign.FilesInSite.width();
    std::int32_t linksInFileLeft_ = WindowDesign.LinksInFile.left();
    std::int32_t linksInFileWidth_ = WindowDesign.LinksInFile.width();
    std::int32_t label2Left_ = WindowDesign.Label2.x();
    std::int32_t columnCount_ = 0;
    std::string aimDirectory_;
    std::string siteCount_ = "10";
    bool donotCreateOtherStructures_ = true;

    TSites Sites;
};

// The names of the working directory offered as structure files: ending in ".stf" in any letter
// case, not beginning with ".", directories included, ordered case-blind.
std::vector<std::string> listStructureFiles(const std::string& directory);

} // namespace kj
