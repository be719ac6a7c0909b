#pragma once

#include "maschenwart_u/override_cursor.h"
#include "maschenwart_u/window_state.h"
#include "maschenwart_u/work_thread.h"

#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QAccessibleEvent;
class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QListView;
class QLocale;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTreeView;

namespace kj {

class TAnchorPanel;
class TFocusRing;
class TPanelStack;
class TPictureWindow;
class TSplitterBar;

// The modal boxes of the window. Tests put in their own that record the texts instead.
class TDialogs {
public:
    virtual ~TDialogs() = default;
    // A modal box with the text and one "OK" button.
    virtual void showMessage(QWidget* parent, const QString& text);
    // The default error box: modal, error icon, "OK".
    virtual void showError(QWidget* parent, const QString& text);
    // Where to save a picture: a file dialog; empty when the user cancels.
    virtual QString askPictureFileName(QWidget* parent);
};

// Blocks of a mebibyte and more always come from the system and go back to it when freed. A long
// trace is let go piece by piece while its shown text fills, so the window's memory then stays
// near one trace; the C library would otherwise keep freed pieces for later blocks of their size.
// Called once at start, before any block is allocated.
void setLargeBlockPolicy();

// Qt's own texts (context menus, standard buttons) in the language of the locale, German when Qt
// has no translation for it. The translator stays installed for the application's lifetime.
void installQtTranslations(const QLocale& locale);

// Where the window sends the events that announce results: Qt's accessibility by default, which
// drops every event while no assistive technology listens (on Qt Test's platform, always); a
// test records them here instead. Null restores Qt's.
using TAccessibleUpdate = void (*)(QAccessibleEvent* event);
void setAccessibleUpdate(TAccessibleUpdate update);

// The main window: the controls of the layout over a TMaschenwartState, which holds their
// content and runs the commands. The lists show the state's item models.
class TfrmMaschenwart : public QWidget {
    Q_OBJECT
public:
    TfrmMaschenwart(TQuotationSource& quotations, TDialogs& dialogs, QWidget* parent = nullptr);
    ~TfrmMaschenwart() override;

    const TMaschenwartState& state() const { return state_; }

protected:
    void closeEvent(QCloseEvent* event) override;

public:
    // Null until the constructor makes them: the accessibility bus may ask for the window's
    // parts while it is being built.
    QComboBox* structureFileName = nullptr;
    QPushButton* loadStructure = nullptr;
    QTreeView* structureList = nullptr;
    QPushButton* deleteStructure = nullptr;
    QPushButton* ShowPicture = nullptr;
    QPushButton* loadSites = nullptr;
    QLineEdit* startFileName = nullptr;
    QListView* filesInSite = nullptr;
    QListView* linksInFile = nullptr;
    QCheckBox* LinksAreNotOriented = nullptr;
    QCheckBox* readHtmlAsBrowser = nullptr;
    QPushButton* searchSelectedStructure = nullptr;
    QPushButton* searchAllStructures = nullptr;
    QProgressBar* workProgress = nullptr;
    QPushButton* cancelWork = nullptr;
    QPushButton* createSelectedStructure = nullptr;
    QLineEdit* aimDirectory = nullptr;
    QLineEdit* siteCount = nullptr;
    QCheckBox* donotCreateOtherStructures = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    TSplitterBar* Splitter1 = nullptr;
    TSplitterBar* Splitter2 = nullptr;
    TAnchorPanel* Panel1 = nullptr;
    TAnchorPanel* Panel2 = nullptr;
    TAnchorPanel* Panel3 = nullptr;
    // The picture of the selected structure, in a window of its own; made at the first
    // "Bild anzeigen …".
    TPictureWindow* PictureWindow = nullptr;
    // The short help that F1 opens, beside the window; made at the first F1.
    QDialog* HelpWindow = nullptr;

private:
    class TServices;
    friend class TServices;

    void buildPanel1();
    void buildPanel2();
    void buildPanel3();
    void nameParts();
    void connectCommands();
    void connectEdits();
    void connectPanel2Resize();
    void showEditText(TEditText which);
    void showPictureClick();
    // Scrolls the panels so that the control shows, its top left corner where it is larger.
    void showInView(QWidget* control);
    void showHelp();
    // Draws the selected row anew in the picture window while it is open.
    void followSelection();
    void applyPanel2Geometry();
    // Enables the controls as the state's work allows, and shows the busy cursor while it runs.
    void showWork();
    void showProgress(const std::string& text, std::uint64_t done, std::uint64_t total);
    void announce(const std::string& text);
    // The progress display holds one line: a text longer than its bar is cut with "…", and
    // the whole text is its tooltip (and, as told, its accessible description).
    void showProgressText(const QString& text);
    void fitProgressText();
    // Tells a screen reader the text of the progress display: at most once a second while work
    // runs, so that a reader can speak each before the next, and once more at its end.
    void speakProgress(bool finished);
    // A row's new status as an event of its status cell, which holds the text when it arrives.
    void announceStatusCells(int firstRow, int lastRow);

    // One command: the handler in the error dispatcher.
    void command(const std::function<void()>& handler);

    TDialogs& dialogs_;
    std::unique_ptr<TServices> services_;
    TMaschenwartState state_;
    TPanelStack* stack_ = nullptr;
    QScrollArea* scroller_ = nullptr;
    TFocusRing* focusRing_ = nullptr;
    TWorkThread worker_;
    std::optional<TOverrideCursor> busyCursor_;
    QString progressText_;     // whole, as the display would show it with room enough
    QString unspokenProgress_; // shown but not yet told to a screen reader
    std::chrono::steady_clock::time_point progressSpoken_;
};

} // namespace kj
