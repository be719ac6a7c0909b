// The real window, driven through its widgets as a user would.

#include "css/structure_search.h"
#include "maschenwart_u/focus_ring.h"
#include "maschenwart_u/maschenwart_u.h"
#include "maschenwart_u/panel_layout.h"
#include "maschenwart_u/picture_window.h"
#include "maschenwart_u/qt_text.h"
#include "maschenwart_u/window_design.h"
#include "maschenwart_u/work_thread.h"
#include "platform/record_files.h"
#include "support/fixtures.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"
#include "types/text.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFocusFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <thread>
#include <tuple>

namespace kj {
namespace {

// The shape of the application's override cursor, -1 for none.
int overrideShape() {
    // Qt keeps override cursors on a stack and returns null when it is empty. Null has to become
    // -1, because Qt::ArrowCursor is itself 0: busyCursorDuringLongCommandsOnly tells a box shown
    // under an arrow override (0) from one shown with no override at all (-1).
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor == nullptr ? -1 : cursor->shape();
}

// Takes the place of the modal boxes: every call returns at once, so a click that ends in a box
// does not block the test. The window gets this object in openWindow, and the tests read the
// recorded texts afterwards. Nothing is cleared between calls, so a test that causes several boxes
// sees the lists grow.
class RecordingDialogs : public TDialogs {
public:
    void showMessage(QWidget*, const QString& text) override {
        Messages.append(text);
        // Both kinds of box add to the same list in the order they are shown. In
        // busyCursorDuringLongCommandsOnly the entries 0, -1, -1 therefore belong to one message,
        // one error and one more message.
        BoxCursors.push_back(overrideShape());
    }
    void showError(QWidget*, const QString& text) override {
        Errors.append(text);
        BoxCursors.push_back(overrideShape());
    }
    QString askPictureFileName(QWidget*) override {
        // Set before the answer is returned, so that a cancelled dialog (empty name) can be told
        // from a dialog that was not opened. It stays true until a test sets it back.
        PictureAsked = true;
        return PictureFileName;
    }
    QStringList Messages;
    QStringList Errors;
    QString PictureFileName; // the answer to the save dialog; empty: cancelled
    bool PictureAsked = false;
    std::vector<int> BoxCursors; // the override cursor while each box was open
};

// Two headings that begin with a blank, each followed by one line of text: four lines, held in
// memory so that no quotation file has to exist in the test's folder.
TStringList quotationLines() {
    TStringList lines;
    lines.setText(" <B>Verfasser</B>, 1850<br>\nErster Satz.\n <B>Andere</B><br>\nZweiter.\n");
    return lines;
}

// A reference to the function, so that the tests can write Page({"b.html"}). With auto& the name
// must stand for a single function; an overload of pageLinkingTo would leave the type undetermined
// and break this line.
constexpr auto& Page = test::pageLinkingTo;

// Drags a splitter bar by dy pixels with the mouse.
void dragBar(QWidget* bar, int dy) {
    // The bars are 3 pixels high, so y = 1 is their middle row. The move goes half way and the
    // release the full way: with dy = -50 the points are 1, -24 and -49. All points are relative
    // to the bar, and splittersResizeThePanelBelow relies on the panels changing by exactly dy as
    // long as no limit is met.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(10, 1));
    QTest::mouseMove(bar, QPoint(10, 1 + dy / 2));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(10, 1 + dy));
}

} // namespace

// The fixture: a fresh folder that is also the current directory, the recording dialogs and, once
// a test calls openWindow, the real window. Q_OBJECT in a .cpp file needs the moc output included
// after the class, which the last line of the file does.
class WindowTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls these three by their names: initTestCase once before the first test, init and
    // cleanup around each test. The other private slots are the tests themselves and run in the
    // order of declaration.
    void initTestCase();
    void init();
    void cleanup();

    void layoutAsDesigned();
    void labelsNameTheirControls();
    void resizingKeepsTheLowerPanels();
    void splittersResizeThePanelBelow();
    void loadReadAndSearch();
    void selectingARowByMouseThenUnloading();
    void boxesAreShownThroughTheDialogs();
    void generationAppendsTheSlash();
    void pagesFillColumnsWhenThePanelResizes();
    void statusIsPaintedBeforeEachSearch();
    void aNameThatIsNotUtf8LoadsFromTheList();
    void busyCursorDuringLongCommandsOnly();
    void screenReaderNamesEveryList();
    void comboBoxKeepsItsNameWhateverItHolds();
    void errorBoxIsTitledAsOne();
    void returnAndEnterPressTheFocusedButton();
    void arrowKeysStartAtTheFirstRow();
    void qtTextsReadGerman();
    void longPageNamesAreNotCutInColumns();
    void statusTooltipNamesThePages();
    void openComboListShowsItsEntries();
    void placementReachesTheKeyboardAndTheScreenReader();
    void everyVisibleObjectIsNamed();
    void mnemonicsAreUniqueAndReachTheirControls();
    void tabFollowsTheScreen();
    void focusShowsFromTheStartInContrast();
    void focusRingStandsOutOnAnyPalette();
    void controlsNeverOverlap();
    void htmlBoxFitsBesideTheDesignedControls();
    void htmlBoxReadsAsTheCommandLine();
    void windowFitsItsScreen();
    void windowFitsSmallScreens();
    void longWorkLeavesTheWindowAnswering();
    void cancelStopsEachWork();
    void resultsAreAnnounced();
    void everyResultIsHeardOnceInOrder();
    void helpOpensOnF1();
    void worksShareOneThreadThatStopsWithoutEvents();
    void closingTheWindowStopsItsWork();
    void progressTextFitsItsBar();
    void pictureFollowsTheSelection();
    void pictureShowsWhereTheStructureWasFound();
    void pictureIsSavedAsSvgOrPng();

private:
    // Writes a file below the test's folder; the name may hold a subfolder, and an existing file
    // is replaced.
    void write(const std::string& name, const std::string& bytes);
    void writeExampleSite();
    void openWindow();
    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Clicks a button that starts long work and lets the window run until the work has ended.
    void clickAndWait(QPushButton* button);
    // For work that runs on the worker thread. Loading and unloading a structure are finished when
    // the click returns and need no waiting.
    void waitForWork();
    void type(QWidget* edit, const QString& text);
    // Types each name into the combo box and clicks "laden".
    void loadStructures(std::initializer_list<QString> names);
    // The texts of one column of the structure list: 0 is the name, 1 the file, 2 the status.
    QStringList rowTexts(int column) const;
    static QStringList entries(const QListView* list);
    static QStringList selectedRows(const QTreeView* list);
    // The controls in the order of the screen: panel by panel, top to bottom, left to right.
    QList<QWidget*> screenOrder() const;
    // Selects a row of the structure list with the mouse.
    void selectRow(int row);
    // The control of the window that has the focus or holds the widget that has it.
    QWidget* focusedControl() const;

    // Current directory while a test runs, so names such as "kante.stf" typed into the window or
    // given to readStructureFile refer to files in here.
    std::unique_ptr<QTemporaryDir> dir_;
    QString previousDir_;
    std::unique_ptr<TQuotationSource> quotations_;
    std::unique_ptr<RecordingDialogs> dialogs_;
    // Declared last, so that it is destroyed first if the fixture goes away with a window open:
    // the dialogs and the quotations handed to it then still exist.
    std::unique_ptr<TfrmMaschenwart> window_;
};

// Runs before any window or box is made, so that their standard texts are already translated when
// they are created; qtTextsReadGerman depends on it.
void WindowTest::initTestCase() {
    // The test's locale has no translation of Qt's texts: German, as for such a user.
    installQtTranslations(QLocale::c());
}

// Does not open the window, because the tests write their files first: loadReadAndSearch, for one,
// expects the drop-down list to hold the three structure files right after opening.
void WindowTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // Must be read before setCurrent, since cleanup goes back to this path.
    previousDir_ = QDir::currentPath();
    QDir::setCurrent(dir_->path());
    quotations_ = std::make_unique<TQuotationSource>(quotationLines(), 3);
    dialogs_ = std::make_unique<RecordingDialogs>();
}

// The order matters. The window goes first, while its dialogs and its folder still exist; then the
// process leaves the folder, because some systems refuse to remove a current directory; only then
// does dir_ delete it. The dialogs and the quotations stay until the next init replaces them.
void WindowTest::cleanup() {
    window_.reset();
    QDir::setCurrent(previousDir_);
    dir_.reset();
}

void WindowTest::write(const std::string& name, const std::string& bytes) {
    // On POSIX systems a path made from a std::string keeps its bytes as they are.
    // aNameThatIsNotUtf8LoadsFromTheList needs that for a name holding the single byte E4.
    const std::filesystem::path path = std::filesystem::path(dir_->path().toStdString()) / name;
    // Needed for names with a folder in them, such as "sub/leer.html"; for a plain name the folder
    // exists already and the call does nothing.
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps the bytes of the structure files from being changed by line end
    // conversion. Opening also truncates, which pictureShowsWhereTheStructureWasFound uses to give
    // b.html another set of links.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Three pages with the links 0 → b, 0 → C, b → C and C → 0, and three structures that are paths.
// Read from 0.html the pages get the numbers 0, 1 and 2. "Pfad" fits as 0, 1, 2 and "Kante" as 0,
// 1, while "Lang" with its four vertices finds no place on three pages. Many expected texts in
// this file follow from these links, so a change here touches them all.
void WindowTest::writeExampleSite() {
    write("0.html", Page({"b.html", "C.html"}));
    write("b.html", Page({"C.html"}));
    write("C.html", Page({"0.html"}));
    write("pfad.stf", test::structureBytes(3, "Pfad", {0, 1, 2}));
    write("lang.stf", test::structureBytes(4, "Lang", {0, 1, 2, 3}));
    write("kante.stf", test::structureBytes(2, "Kante", {0, 1}));
}

void WindowTest::openWindow() {
    window_ = std::make_unique<TfrmMaschenwart>(*quotations_, *dialogs_);
    window_->show();
    // A failing QVERIFY returns from this helper only and marks the test as failed; the calling
    // test goes on with its next line. The same holds for waitForWork.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void WindowTest::waitForWork() {
    // Polls while events are processed, since the end of the work reaches the window through the
    // event loop. It returns at once if the window is idle already.
    QTRY_VERIFY_WITH_TIMEOUT(window_->state().busyWith() == TBusy::Idle, 20000);
}

// The window counts as busy as soon as the click returns, as longWorkLeavesTheWindowAnswering
// checks, so the wait cannot end before the work has begun.
void WindowTest::clickAndWait(QPushButton* button) {
    click(button);
    waitForWork();
}

// Each name replaces what the field held before, so afterwards the field shows the last one. A
// name that cannot be loaded does not stop the loop; it only leaves a text in the recording
// dialogs, which the test has to look at itself.
void WindowTest::loadStructures(std::initializer_list<QString> names) {
    for (const QString& name : names) {
        type(window_->structureFileName, name);
        click(window_->loadStructure);
    }
}

// Replaces the whole content by key events, so that the window reacts as it does to a user. An
// empty text just clears the field. QTest::keyClicks is meant for ASCII, which is why the test of
// the name with an umlaut inserts that text into the line edit instead.
void WindowTest::type(QWidget* edit, const QString& text) {
    if (auto* line = qobject_cast<QLineEdit*>(edit)) {
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Delete);
    } else if (auto* combo = qobject_cast<QComboBox*>(edit)) {
        // An editable combo box takes its text in an inner line edit, so the keys go there and
        // edit is pointed at it for the typing below.
        combo->lineEdit()->selectAll();
        QTest::keyClick(combo->lineEdit(), Qt::Key_Delete);
        edit = combo->lineEdit();
    }
    QTest::keyClicks(edit, text);
}

QStringList WindowTest::rowTexts(int column) const {
    QStringList texts;
    const QAbstractItemModel* rows = window_->structureList->model();
    for (int i = 0; i < rows->rowCount(); ++i) {
        texts.append(rows->index(i, column).data().toString());
    }
    return texts;
}

QStringList WindowTest::entries(const QListView* list) {
    QStringList texts;
    for (int i = 0; i < list->model()->rowCount(); ++i) {
        texts.append(list->model()->index(i, 0).data().toString());
    }
    return texts;
}

// The file names of the selected rows.
QStringList WindowTest::selectedRows(const QTreeView* list) {
    QStringList names;
    // selectedRows(1) yields, for each fully selected row, its index in column 1, which holds the
    // file name.
    for (const QModelIndex& row : list->selectionModel()->selectedRows(1)) {
        names.append(row.data().toString());
    }
    return names;
}

// Compares the window as first shown with the numbers in WindowDesign. The few positions that do
// not come from there are written out and follow from the panel heights and widths.
void WindowTest::layoutAsDesigned() {
    openWindow();
    TfrmMaschenwart& w = *window_;
    QCOMPARE(w.objectName(), QStringLiteral("frmMaschenwart"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Aufgabe 2: Knotenjagd"));
    const TWindowDesign& design = WindowDesign;
    QCOMPARE(w.size(), design.WindowSize);
    QCOMPARE(w.Panel1->geometry(), QRect(QPoint(0, 0), design.Panel1));
    // From top to bottom the heights add up to the window: 169 + 3 + 287 + 3 + 105 = 567. Hence
    // the bars lie at 169 and 459 and the panels begin at 0, 172 and 462.
    QCOMPARE(w.Splitter1->geometry(), QRect(0, 169, 617, 3));
    QCOMPARE(w.Panel2->geometry(), QRect(QPoint(0, 172), design.Panel2));
    QCOMPARE(w.Splitter2->geometry(), QRect(0, 459, 617, 3));
    QCOMPARE(w.Panel3->geometry(), QRect(QPoint(0, 462), design.Panel3));

    // Places are relative to the panel that holds the control. For the two page lists: 617 div 2
    // is 308, less 10 gives a width of 298, and the right list begins 5 pixels after the left one,
    // at 8 + 298 + 5 = 311.
    const std::vector<std::pair<QWidget*, QRect>> places = {
        {w.structureList, design.StructureList},
        {w.structureFileName, design.StructureFileName},
        {w.loadStructure, design.LoadStructure},
        {w.deleteStructure, design.DeleteStructure},
        {w.ShowPicture, design.ShowPicture},
        {w.startFileName, design.StartFileName},
        {w.loadSites, design.LoadSites},
        {w.LinksAreNotOriented, design.LinksAreNotOriented},
        {w.readHtmlAsBrowser, design.ReadHtmlAsBrowser},
        // Panel2Resize has run once on showing: 617 div 2 - 10 wide.
        {w.filesInSite, {8, 96, 298, 155}},
        {w.linksInFile, {311, 96, 298, 155}},
        {w.searchSelectedStructure, design.SearchSelectedStructure},
        {w.searchAllStructures, design.SearchAllStructures},
        {w.workProgress, design.WorkProgress},
        {w.cancelWork, design.CancelWork},
        {w.aimDirectory, design.AimDirectory},
        {w.siteCount, design.SiteCount},
        {w.createSelectedStructure, design.CreateSelectedStructure},
        {w.donotCreateOtherStructures, design.DonotCreateOtherStructures},
    };
    for (const auto& [control, rect] : places) {
        QCOMPARE(control->geometry(), rect);
        // Looking the control up by its object name must lead back to the same control, so a name
        // shared with another widget of the window would show here.
        QCOMPARE(window_->findChild<QWidget*>(control->objectName()), control);
    }
    // This label stands over linksInFile and moves with it, so its x is the 311 of that list and
    // it is checked apart from the labels with fixed places.
    QCOMPARE(w.Label2->pos(), QPoint(311, 81));
    const std::vector<std::pair<QLabel*, QPoint>> labels = {
        {w.Label1, design.Label1}, {w.Label3, design.Label3}, {w.Label4, design.Label4},
        {w.Label5, design.Label5}, {w.Label6, design.Label6}, {w.Label7, design.Label7},
        {w.Label8, design.Label8}, {w.Label9, design.Label9},
    };
    for (const auto& [label, corner] : labels) {
        QCOMPARE(label->pos(), corner);
        // A label is as large as its text needs, so a longer caption or a larger font cannot be
        // cut.
        QCOMPARE(label->size(), label->sizeHint());
    }
    QVERIFY(w.Label1->font().bold());
    QVERIFY(!w.Label5->font().bold());

    // The raw text of a button may hold the marker of its mnemonic; shownCaption gives the caption
    // as it is read on the screen.
    QCOMPARE(shownCaption(w.loadStructure->text()), QStringLiteral("laden"));
    QCOMPARE(shownCaption(w.deleteStructure->text()), QStringLiteral("entladen"));
    QCOMPARE(shownCaption(w.Label2->text()), QStringLiteral("Links auf der ausgewählten Seite::"));
    QCOMPARE(w.startFileName->text(), QStringLiteral("0.html"));
    QCOMPARE(w.siteCount->text(), QStringLiteral("10"));
    QCOMPARE(w.aimDirectory->text(), QString());
    QVERIFY(!w.LinksAreNotOriented->isChecked());
    QVERIFY(!w.readHtmlAsBrowser->isChecked());
    QVERIFY(w.donotCreateOtherStructures->isChecked());
    QCOMPARE(w.structureFileName->currentText(), QString());

    const QAbstractItemModel* rows = w.structureList->model();
    QCOMPARE(rows->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Strukturname"));
    QCOMPARE(rows->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Strukturdatei"));
    QCOMPARE(rows->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Status"));
    QCOMPARE(w.structureList->header()->count(), 3);
    QCOMPARE(w.structureList->columnWidth(0), 300);
    QCOMPARE(w.structureList->columnWidth(1), 200);
    QCOMPARE(w.structureList->columnWidth(2), 100);
}

void WindowTest::labelsNameTheirControls() {
    openWindow();
    const std::vector<std::pair<QWidget*, QString>> named = {
        {window_->structureFileName, QStringLiteral("Strukturdatei:")},
        {window_->startFileName, QStringLiteral("Hauptseite:")},
        {window_->aimDirectory, QStringLiteral("Zielverzeichnis:")},
        {window_->siteCount, QStringLiteral("Seitenanzahl:")},
    };
    for (const auto& [control, name] : named) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        QVERIFY(accessible != nullptr);
        QCOMPARE(accessible->text(QAccessible::Name), name);
        // The name has to come from the label beside the field. A name set on the control itself
        // would take precedence and could drift away from the label's text unnoticed.
        QVERIFY(control->accessibleName().isEmpty());
    }
}

void WindowTest::resizingKeepsTheLowerPanels() {
    openWindow();
    // The window grows by 133 pixels in height and Panel1 takes them all: 169 + 133 = 302. Panel2
    // keeps 287 and begins at 305, Panel3 keeps 105 and begins at 305 + 287 + 3 = 595. The page
    // lists follow the width: 800 div 2 - 10 = 390, with the right one at 8 + 390 + 5 = 403.
    window_->resize(800, 700);
    QTRY_COMPARE(window_->size(), QSize(800, 700));
    TfrmMaschenwart& w = *window_;
    QCOMPARE(w.Panel1->geometry(), QRect(0, 0, 800, 302));
    QCOMPARE(w.Panel2->geometry(), QRect(0, 305, 800, 287));
    QCOMPARE(w.Panel3->geometry(), QRect(0, 595, 800, 105));
    QCOMPARE(w.structureList->geometry(), QRect(6, 20, 787, 248));
    QCOMPARE(w.structureFileName->geometry(), QRect(80, 274, 552, 21));
    QCOMPARE(w.loadStructure->geometry(), QRect(637, 272, 75, 25));
    QCOMPARE(w.Label5->pos(), QPoint(8, 279));
    QCOMPARE(w.startFileName->geometry(), QRect(73, 23, 719, 21));
    QCOMPARE(w.filesInSite->geometry(), QRect(8, 96, 390, 155));
    QCOMPARE(w.linksInFile->geometry(), QRect(403, 96, 390, 155));
    QCOMPARE(w.Label2->x(), 403);
    QCOMPARE(w.siteCount->geometry(), QRect(88, 43, 705, 21));

    // One pixel more than the design makes the halved width step up: 618 div 2 is 309, so the list
    // is 299 wide and its neighbour begins at 312. The height is the designed one again.
    window_->resize(618, 567);
    QTRY_COMPARE(window_->size(), QSize(618, 567));
    QCOMPARE(w.filesInSite->width(), 299);
    QCOMPARE(w.linksInFile->x(), 312);
}

void WindowTest::splittersResizeThePanelBelow() {
    openWindow();
    TfrmMaschenwart& w = *window_;
    const auto& drag = dragBar;
    // A bar resizes the panel below it, at the cost of the space above: Panel2 grows from 287 to
    // 337, Panel1 shrinks from 169 to 119 and Panel3 stays. filesInSite takes the 50 pixels too,
    // 155 to 205.
    drag(w.Splitter1, -50);
    QCOMPARE(w.Panel1->height(), 119);
    QCOMPARE(w.Panel2->geometry(), QRect(0, 122, 617, 337));
    QCOMPARE(w.Panel3->geometry(), QRect(0, 462, 617, 105));
    QCOMPARE(w.filesInSite->height(), 205);

    // Panel3 grows by 40 to 145. Panel2 keeps its height and only moves up, so the 40 pixels come
    // out of Panel1: 119 - 40 = 79.
    drag(w.Splitter2, -40);
    QCOMPARE(w.Panel1->height(), 79);
    QCOMPARE(w.Panel2->geometry(), QRect(0, 82, 617, 337));
    QCOMPARE(w.Panel3->geometry(), QRect(0, 422, 617, 145));

    // Panel1 has 79 pixels and must keep 30, so of the 500 asked for only 49 are given: Panel3
    // becomes 145 + 49 = 194.
    drag(w.Splitter2, -500); // Panel1 keeps 30 pixels
    QCOMPARE(w.Panel1->height(), 30);
    QCOMPARE(w.Panel2->height(), 337);
    QCOMPARE(w.Panel3->height(), 194);

    drag(w.Splitter1, 1000); // the dragged panel keeps 30 pixels
    QCOMPARE(w.Panel2->height(), 30);
    QCOMPARE(w.Panel3->height(), 194);
    // Panel1 takes whatever the others leave. The 6 are the two bars of 3 pixels, which gives 337.
    QCOMPARE(w.Panel1->height(), 567 - 30 - 194 - 6);
}

// The main path through the window: load structures, read the site, look at pages and links,
// search all and then one structure. The steps build on each other, since a search works on the
// site read last.
void WindowTest::loadReadAndSearch() {
    writeExampleSite();
    openWindow();
    TfrmMaschenwart& w = *window_;
    // The drop-down list is filled on opening with the structure files of the current folder,
    // sorted by name; the pages lying beside them are not offered.
    QCOMPARE(w.structureFileName->count(), 3);
    QCOMPARE(w.structureFileName->itemText(0), QStringLiteral("kante.stf"));

    loadStructures({"pfad.stf", "lang.stf", "kante.stf"});
    QCOMPARE(rowTexts(0), (QStringList{"Pfad", "Lang", "Kante"}));
    QCOMPARE(rowTexts(1), (QStringList{"pfad.stf", "lang.stf", "kante.stf"}));
    QCOMPARE(rowTexts(2), (QStringList{"", "", ""}));
    QVERIFY(selectedRows(w.structureList).isEmpty());

    clickAndWait(w.loadSites);
    // Each entry is the page name followed by the number it got while reading. The links shown
    // later carry no number.
    QCOMPARE(entries(w.filesInSite), (QStringList{"0.html (0)", "b.html (1)", "C.html (2)"}));
    QVERIFY(!w.filesInSite->selectionModel()->hasSelection());

    const QModelIndex first = w.filesInSite->model()->index(0, 0);
    // The entries are drawn by the view and are no widgets, so the mouse has to hit the viewport
    // at the rectangle the view gives for the index.
    QTest::mouseClick(w.filesInSite->viewport(), Qt::LeftButton, {},
                      w.filesInSite->visualRect(first).center());
    QCOMPARE(entries(w.linksInFile), (QStringList{"b.html", "C.html"}));
    QTest::keyClick(w.filesInSite, Qt::Key_Down);
    QCOMPARE(entries(w.linksInFile), (QStringList{"C.html"}));

    // Puts a known text there first, so that the comparison below can only succeed if the search
    // itself has written to the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
    clickAndWait(w.searchAllStructures);
    QCOMPARE(rowTexts(2), (QStringList{"enthalten", "nicht enthalten", "enthalten"}));
    TMemoryTrace trace;
    // Computes the expected trace directly, with the same site and mode. Each search replaces the
    // clipboard, so after searching all three rows it holds the trace of the last one, kante.stf.
    ContainsStructure(*readStructureFile("kante.stf"), w.state().sites(),
                      TSearchMode::WalkThenDecide, trace);
    QCOMPARE(QGuiApplication::clipboard()->text(), toQString(trace.text()));
    QVERIFY(!trace.text().empty());

    // A new read empties every status.
    clickAndWait(w.loadSites);
    QCOMPARE(rowTexts(2), (QStringList{"", "", ""}));
    // The read clears the statuses but not the choice of page: the link list still shows the one
    // link of b.html.
    QCOMPARE(entries(w.linksInFile), (QStringList{"C.html"}));

    // No row was selected by hand in this test. The command works on the first row, leaves it
    // selected and writes its file name into the field, where kante.stf stood from the loading.
    clickAndWait(w.searchSelectedStructure);
    QCOMPARE(rowTexts(2), (QStringList{"enthalten", "", ""}));
    QCOMPARE(selectedRows(w.structureList), QStringList{"pfad.stf"});
    QCOMPARE(w.structureFileName->currentText(), QStringLiteral("pfad.stf"));
    QVERIFY(dialogs_->Messages.isEmpty());
    QVERIFY(dialogs_->Errors.isEmpty());
}

void WindowTest::selectingARowByMouseThenUnloading() {
    writeExampleSite();
    openWindow();
    TfrmMaschenwart& w = *window_;
    loadStructures({"pfad.stf", "lang.stf"});
    const QModelIndex second = w.structureList->model()->index(1, 0);
    // Puts something else into the field, since loading has left lang.stf there and the click
    // below could otherwise change nothing visible.
    type(w.structureFileName, QStringLiteral("x"));
    QTest::mouseClick(w.structureList->viewport(), Qt::LeftButton, {},
                      w.structureList->visualRect(second).center());
    QCOMPARE(w.structureFileName->currentText(), QStringLiteral("lang.stf"));

    // The name in the field is that of a loaded row, so loading is refused with a message and the
    // list stays as it is. The row remains selected, which the unloading below relies on.
    click(w.loadStructure);
    QCOMPARE(dialogs_->Messages, QStringList{"Struktur schon in der Liste enthalten"});
    // Unloading removes the selected row and selects no other one, but the field keeps the name,
    // so the same structure could be loaded again at once.
    click(w.deleteStructure);
    QCOMPARE(rowTexts(1), QStringList{"pfad.stf"});
    QVERIFY(selectedRows(w.structureList).isEmpty());
    QCOMPARE(w.structureFileName->currentText(), QStringLiteral("lang.stf"));

    // Picking a name from the drop-down list loads it.
    w.structureFileName->setCurrentIndex(w.structureFileName->findText("kante.stf"));
    click(w.loadStructure);
    QCOMPARE(rowTexts(1), (QStringList{"pfad.stf", "kante.stf"}));
}

void WindowTest::boxesAreShownThroughTheDialogs() {
    openWindow();
    TfrmMaschenwart& w = *window_;
    // The field is empty at this point; an empty name is answered like that of a missing file.
    click(w.loadStructure);
    QCOMPARE(dialogs_->Messages, QStringList{"Struktur nicht vorhanden"});
    type(w.startFileName, QStringLiteral("fehlt.html"));
    clickAndWait(w.loadSites);
    // A page that cannot be opened comes through showError, a structure that does not exist
    // through showMessage, so the two lists are checked separately.
    QCOMPARE(dialogs_->Errors, QStringList{"Datei fehlt.html kann nicht geöffnet werden"});
    // The window stays usable.
    type(w.structureFileName, QStringLiteral("auch-nicht.stf"));
    click(w.loadStructure);
    QCOMPARE(dialogs_->Messages.size(), 2);
}

void WindowTest::generationAppendsTheSlash() {
    writeExampleSite();
    // The target folder has to lie below the test's folder and exist before the window writes into
    // it.
    QDir(dir_->path()).mkdir(QStringLiteral("aus"));
    openWindow();
    TfrmMaschenwart& w = *window_;
    type(w.structureFileName, QStringLiteral("kante.stf"));
    click(w.loadStructure);
    type(w.aimDirectory, QStringLiteral("aus"));
    type(w.siteCount, QStringLiteral("4"));
    clickAndWait(w.createSelectedStructure);
    // The window corrects the field itself: "aus" is completed to "aus/", and the pages land
    // inside that folder. Four pages asked for give the names 0.html to 3.html.
    QCOMPARE(w.aimDirectory->text(), QStringLiteral("aus/"));
    QCOMPARE(QDir(dir_->path() + "/aus").entryList(QDir::Files),
             (QStringList{"0.html", "1.html", "2.html", "3.html"}));
    QCOMPARE(selectedRows(w.structureList), QStringList{"kante.stf"});

    // The number is taken as typed. A trailing blank is not stripped but makes the text invalid,
    // and the message quotes it with the blank.
    type(w.siteCount, QStringLiteral("12 "));
    clickAndWait(w.createSelectedStructure);
    QCOMPARE(dialogs_->Errors, QStringList{"'12 ' ist kein gültiger Integerwert"});
}

// 0.html links to 39 others, so the list has 40 entries, enough to need several columns. The
// columns are computed when the panel changes its size.
void WindowTest::pagesFillColumnsWhenThePanelResizes() {
    std::vector<std::string> links;
    for (int i = 1; i < 40; ++i) {
        links.push_back(std::to_string(i) + ".html");
        write(links.back(), Page({}));
    }
    write("0.html", Page(links));
    openWindow();
    TfrmMaschenwart& w = *window_;
    clickAndWait(w.loadSites);
    QCOMPARE(w.filesInSite->model()->rowCount(), 40);
    QVERIFY(!w.filesInSite->isWrapping()); // the read does not recompute the columns

    window_->resize(700, 567);
    // 700 div 2 - 10 = 340, the width all the numbers below start from.
    QTRY_COMPARE(w.filesInSite->width(), 340);
    // The widest entry as the list draws it, its padding included.
    int widest = 0;
    for (int i = 0; i < 40; ++i) {
        widest = std::max(
            widest, w.filesInSite->sizeHintForIndex(w.filesInSite->model()->index(i, 0)).width());
    }
    // The hint must exceed the bare width of the longest text, otherwise the padding the delegate
    // adds would be missing from the column count.
    QVERIFY(widest > QFontMetrics(w.filesInSite->font()).horizontalAdvance("39.html (39)"));
    // As many columns as fit when each takes the widest entry and 5 pixels. If the widest entry
    // needed 150 pixels, 340 / 155 would give 2 columns, and the grid below would be (340 + 2 - 3)
    // / 2 = 169 pixels wide.
    const int k = 340 / (widest + 5);
    QVERIFY(k >= 2);
    QCOMPARE(w.state().columnCount(), k);
    QVERIFY(w.filesInSite->isWrapping());
    QVERIFY(w.linksInFile->isWrapping());
    QCOMPARE(w.filesInSite->flow(), QListView::TopToBottom);
    QCOMPARE(w.filesInSite->gridSize().width(), (340 + k - 3) / k);
    // Top to bottom, then left to right.
    const QRect firstEntry = w.filesInSite->visualRect(w.filesInSite->model()->index(0, 0));
    const QRect secondEntry = w.filesInSite->visualRect(w.filesInSite->model()->index(1, 0));
    QCOMPARE(secondEntry.left(), firstEntry.left());
    QVERIFY(secondEntry.top() > firstEntry.top());
}

// Records the statuses each time the structure list paints.
class PaintedStatuses : public QObject {
public:
    explicit PaintedStatuses(QTreeView* list) : list_(list) {
        // An item view paints on its viewport, so the paint events arrive there and not at the
        // list itself. Qt drops the filter when this object is destroyed, so it may live shorter
        // than the list.
        list->viewport()->installEventFilter(this);
    }
    // One entry per paint, in order, each holding the status texts of all rows at that moment.
    std::vector<QStringList> Seen;

protected:
    // A filter runs before the event reaches its widget, and the model is read here, so the texts
    // recorded are those the paint is about to draw.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            QStringList statuses;
            const QAbstractItemModel* rows = list_->model();
            for (int i = 0; i < rows->rowCount(); ++i) {
                statuses.append(rows->index(i, 2).data().toString());
            }
            Seen.push_back(statuses);
        }
        // False lets the event go on; with true the list would not be painted at all.
        return false;
    }

private:
    // Not owned; the list belongs to the window and has to outlive this object.
    QTreeView* list_;
};

void WindowTest::statusIsPaintedBeforeEachSearch() {
    writeExampleSite();
    openWindow();
    TfrmMaschenwart& w = *window_;
    loadStructures({"pfad.stf", "lang.stf"});
    clickAndWait(w.loadSites);
    // Lets the paints still due from loading and reading pass before the recording starts.
    QTest::qWait(50);
    PaintedStatuses painted(w.structureList);
    clickAndWait(w.searchAllStructures);
    // The states that must have been on the screen: the first row in progress with the second
    // untouched, then the first finished with the second in progress. Other paints may lie in
    // between, so each state is looked for anywhere in the record.
    const std::vector<QStringList> expected = {{"wird getestet", ""},
                                               {"enthalten", "wird getestet"}};
    for (const QStringList& statuses : expected) {
        QVERIFY2(std::find(painted.Seen.begin(), painted.Seen.end(), statuses) !=
                     painted.Seen.end(),
                 qPrintable(statuses.join(QStringLiteral(", "))));
    }
}

void WindowTest::aNameThatIsNotUtf8LoadsFromTheList() {
    // The byte E4 is "ä" in code page 1252 but no valid UTF-8, whereas the typed letter becomes
    // the two bytes C3 A4. The test therefore needs a file system that accepts such a name.
    write("\xE4hnlich.stf", test::structureBytes(1, "\xC4hnlich", {0})); // code page 1252
    openWindow();
    TfrmMaschenwart& w = *window_;
    QCOMPARE(w.structureFileName->itemText(0), QStringLiteral("ähnlich.stf"));
    // Typed, the name becomes UTF-8, which names another file.
    type(w.structureFileName, QString());
    w.structureFileName->lineEdit()->insert(QStringLiteral("ähnlich.stf")); // not ASCII to type
    click(w.loadStructure);
    QCOMPARE(dialogs_->Messages, QStringList{"Struktur nicht vorhanden"});
    // Picked from the list, it keeps its bytes.
    type(w.structureFileName, QString());
    w.structureFileName->setFocus();
    // With the list closed, the Down key takes the next entry into the field. The window then has
    // an entry chosen from its list, with the original bytes, and not merely a text.
    QTest::keyClick(w.structureFileName, Qt::Key_Down);
    QCOMPARE(w.structureFileName->currentText(), QStringLiteral("ähnlich.stf"));
    click(w.loadStructure);
    // Still the one message of the typed attempt: this time the file was found.
    QCOMPARE(dialogs_->Messages.size(), 1);
    QCOMPARE(rowTexts(0), QStringList{"Ähnlich"});
    // The row keeps the raw bytes of the name for opening the file, while the screen shows them
    // decoded.
    QCOMPARE(w.state().rows().at(0).FileName, "\xE4hnlich.stf");
}

void WindowTest::busyCursorDuringLongCommandsOnly() {
    writeExampleSite();
    write("punkt.stf", test::structureBytes(1, "Punkt", {0})); // occurs in every site
    openWindow();
    TfrmMaschenwart& w = *window_;
    loadStructures({"kante.stf", "punkt.stf"});
    clickAndWait(w.loadSites);
    QCOMPARE(overrideShape(), -1);

    // Each search empties the clipboard when it begins and puts its trace there before it ends.
    std::vector<int> whileSearching;
    // The clipboard's signal serves as a probe inside the running search: at every change the
    // current override cursor is noted.
    const QMetaObject::Connection watch =
        connect(QGuiApplication::clipboard(), &QClipboard::dataChanged,
                [&whileSearching] { whileSearching.push_back(overrideShape()); });
    clickAndWait(w.searchAllStructures);
    disconnect(watch);
    // The window answers while it searches: the arrow with the sign of work.
    QCOMPARE(whileSearching, std::vector<int>(4, Qt::BusyCursor));
    QCOMPARE(overrideShape(), -1);

    // The box of a generation waits for the user, with the arrow; then the pages are written.
    type(w.siteCount, QStringLiteral("4"));
    clickAndWait(w.createSelectedStructure);
    QCOMPARE(dialogs_->Messages.size(), 1);
    // While the message is open an arrow lies on top of the busy cursor. It is an override of its
    // own, hence ArrowCursor here and not -1.
    QCOMPARE(dialogs_->BoxCursors, std::vector<int>{Qt::ArrowCursor});
    QCOMPARE(overrideShape(), -1);

    // A read that fails has its cursor back before the error box.
    type(w.startFileName, QStringLiteral("fehlt.html"));
    clickAndWait(w.loadSites);
    QCOMPARE(dialogs_->Errors, QStringList{"Datei fehlt.html kann nicht geöffnet werden"});
    QCOMPARE(dialogs_->BoxCursors, (std::vector<int>{Qt::ArrowCursor, -1}));
    QCOMPARE(overrideShape(), -1);

    // Loading a structure is quick and shows no busy cursor, not even for its box.
    type(w.structureFileName, QStringLiteral("fehlt.stf"));
    click(w.loadStructure);
    QCOMPARE(dialogs_->BoxCursors, (std::vector<int>{Qt::ArrowCursor, -1, -1}));
}

// Answers with "(none)" when Qt has no interface for the object, so that a failed comparison shows
// this apart from an empty name. The interface belongs to Qt and must not be deleted.
QString accessibleName(QObject* object) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    return accessible == nullptr ? QStringLiteral("(none)") : accessible->text(QAccessible::Name);
}

void WindowTest::screenReaderNamesEveryList() {
    openWindow();
    TfrmMaschenwart& w = *window_;
    // Lists and panels carry no caption of their own, so their names have to be supplied, while
    // buttons and check boxes are named by their captions without the mnemonic marker.
    const std::vector<std::pair<QWidget*, QString>> named = {
        {w.structureList, QStringLiteral("Strukturverwaltung")},
        {w.filesInSite, QStringLiteral("Seiten innerhalb der Website:")},
        {w.linksInFile, QStringLiteral("Links auf der ausgewählten Seite::")},
        {w.Panel1, QStringLiteral("Strukturverwaltung")},
        {w.Panel2, QStringLiteral("Struktursuche")},
        {w.Panel3, QStringLiteral("Seitenerzeugung")},
        {w.loadStructure, QStringLiteral("laden")},
        {w.LinksAreNotOriented, QStringLiteral("Links als ungerichtet betrachten")},
        {w.readHtmlAsBrowser, QStringLiteral("HTML wie ein Browser lesen")},
    };
    for (const auto& [control, name] : named) {
        QCOMPARE(accessibleName(control), name);
    }
    // No control is known by its object name.
    for (QWidget* control : w.findChildren<QWidget*>()) {
        // Widgets without an object name, such as the inner parts Qt creates, are left out of this
        // check.
        if (!control->objectName().isEmpty()) {
            QVERIFY2(accessibleName(control) != control->objectName(),
                     qPrintable(control->objectName()));
        }
    }
}

void WindowTest::comboBoxKeepsItsNameWhateverItHolds() {
    writeExampleSite();
    openWindow();
    TfrmMaschenwart& w = *window_;
    QAccessibleInterface* combo = QAccessible::queryAccessibleInterface(w.structureFileName);
    QVERIFY(combo != nullptr);
    QCOMPARE(combo->role(), QAccessible::ComboBox);
    // The name must stay that of the label while the value follows the text. The empty field, a
    // name from the list and a name that is not in it are tried in turn, through the same
    // interface object.
    for (const QString typed : {"", "kante.stf", "x"}) {
        type(w.structureFileName, typed);
        QCOMPARE(combo->text(QAccessible::Name), QStringLiteral("Strukturdatei:"));
        QCOMPARE(combo->text(QAccessible::Value), typed);
    }
    QCOMPARE(accessibleName(w.structureFileName->lineEdit()), QStringLiteral("Strukturdatei:"));
    QVERIFY(combo->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::showMenuAction()));
}

// Uses the real TDialogs, whose boxes are modal: showError and showMessage return only after the
// box has been closed.
void WindowTest::errorBoxIsTitledAsOne() {
    TDialogs dialogs;
    struct Seen {
        QString Title;
        QString Name;
        QString Button;
    };
    const auto showAndClose = [](const std::function<void()>& show) {
        Seen seen;
        // The timer has to be set before show(), which blocks. It fires inside the event loop of
        // the open box, reads the title, name and button, and presses OK, which lets show()
        // return. The captured local is still alive then.
        QTimer::singleShot(0, [&seen] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            seen = {box->windowTitle(), accessibleName(box), box->button(QMessageBox::Ok)->text()};
            box->button(QMessageBox::Ok)->click();
        });
        show();
        return seen;
    };
    const Seen error = showAndClose([&] { dialogs.showError(nullptr, QStringLiteral("kaputt")); });
    const Seen message =
        showAndClose([&] { dialogs.showMessage(nullptr, QStringLiteral("Hinweis")); });
    QCOMPARE(error.Title, QStringLiteral("Fehler"));
    QVERIFY2(error.Name.contains(QStringLiteral("Fehler")), qPrintable(error.Name));
    // The counterpart: a plain message must not be announced as an error.
    QVERIFY(!message.Name.contains(QStringLiteral("Fehler")));
    QCOMPARE(error.Button, QStringLiteral("OK"));
}

void WindowTest::returnAndEnterPressTheFocusedButton() {
    writeExampleSite();
    openWindow();
    TfrmMaschenwart& w = *window_;
    type(w.structureFileName, QStringLiteral("kante.stf"));
    // Outside a dialog, Qt's push buttons have autoDefault off and then leave Return and Enter
    // alone, so the window has to see to these keys itself.
    w.loadStructure->setFocus();
    QTest::keyClick(w.loadStructure, Qt::Key_Return);
    QCOMPARE(rowTexts(1), QStringList{"kante.stf"});
    w.deleteStructure->setFocus();
    // The Enter key of the number pad differs from Return in its key code and brings the keypad
    // modifier along; both must press the button.
    QTest::keyClick(w.deleteStructure, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(rowTexts(1).isEmpty());
    w.loadSites->setFocus();
    QTest::keyClick(w.loadSites, Qt::Key_Enter);
    waitForWork();
    QCOMPARE(w.filesInSite->model()->rowCount(), 3);
    QVERIFY(dialogs_->Messages.isEmpty());
}

void WindowTest::arrowKeysStartAtTheFirstRow() {
    writeExampleSite();
    openWindow();
    TfrmMaschenwart& w = *window_;
    loadStructures({"pfad.stf", "lang.stf"});
    clickAndWait(w.loadSites);
    // Loading has left lang.stf in the field. It is cleared so that the name seen after the key
    // press can only come from the row reached.
    type(w.structureFileName, QString());
    // Reached by Tab, a list makes its first row current without selecting it.
    w.structureList->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.structureList, Qt::Key_Down);
    QCOMPARE(selectedRows(w.structureList), QStringList{"pfad.stf"});
    QCOMPARE(w.structureFileName->currentText(), QStringLiteral("pfad.stf"));
    QTest::keyClick(w.structureList, Qt::Key_Down);
    QCOMPARE(selectedRows(w.structureList), QStringList{"lang.stf"});

    w.filesInSite->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.filesInSite, Qt::Key_Down);
    QCOMPARE(w.state().filesInSiteIndex(), 0);
    QCOMPARE(entries(w.linksInFile), (QStringList{"b.html", "C.html"}));
}

void WindowTest::qtTextsReadGerman() {
    openWindow();
    // The menu is handed over to the caller, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(window_->startFileName->createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        texts.append(action->text().section(QLatin1Char('\t'), 0, 0)); // without the shortcut
    }
    QVERIFY2(texts.contains(QStringLiteral("&Rückgängig")), qPrintable(texts.join(", ")));
    QVERIFY2(texts.contains(QStringLiteral("Einf&ügen")), qPrintable(texts.join(", ")));
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
}

void WindowTest::longPageNamesAreNotCutInColumns() {
    // The start page gets the number 0 and the long name, linked last, the number 5.
    // sub/leer.html, written below, is linked from nowhere and so does not appear in the list.
    write("start.html", Page({"a.html", "b.html", "c.html", "d.html", "unterordner/solo.html"}));
    for (const std::string name :
         {"a.html", "b.html", "c.html", "d.html", "unterordner/solo.html"}) {
        write(name, Page({}));
    }
    write("sub/leer.html", Page({}));
    openWindow();
    TfrmMaschenwart& w = *window_;
    type(w.startFileName, QStringLiteral("start.html"));
    clickAndWait(w.loadSites);
    QCOMPARE(entries(w.filesInSite).last(), QStringLiteral("unterordner/solo.html (5)"));
    window_->resize(618, 567); // the panel changes size, which lays the pages out anew
    window_->resize(617, 567);
    QTRY_COMPARE(w.filesInSite->width(), 298);
    const int k = w.state().columnCount();
    QVERIFY(k >= 1);
    QVERIFY(w.filesInSite->isWrapping());
    const int column = w.filesInSite->gridSize().width();
    // The integer formula of the column width, for a list of 298 pixels: one column is 296 wide,
    // two are 297 / 2 = 148 each.
    QCOMPARE(column, (298 + k - 3) / k);
    for (int i = 0; i < w.filesInSite->model()->rowCount(); ++i) {
        const QModelIndex entry = w.filesInSite->model()->index(i, 0);
        // What the delegate needs to draw the entry without "…" fits into its column.
        QVERIFY2(w.filesInSite->sizeHintForIndex(entry).width() <= column,
                 qPrintable(entry.data().toString()));
        QVERIFY(w.filesInSite->visualRect(entry).width() >=
                w.filesInSite->sizeHintForIndex(entry).width());
    }
}

void WindowTest::statusTooltipNamesThePages() {
    writeExampleSite();
    openWindow();
    TfrmMaschenwart& w = *window_;
    type(w.structureFileName, QStringLiteral("kante.stf"));
    click(w.loadStructure);
    clickAndWait(w.loadSites);
    clickAndWait(w.searchAllStructures);
    const QModelIndex status = w.structureList->model()->index(0, 2);
    QCOMPARE(status.data().toString(), QStringLiteral("enthalten"));
    // The placement as pairs of vertex and page: vertex 0 of the edge was found on 0.html, vertex
    // 1 on b.html.
    QCOMPARE(status.data(Qt::ToolTipRole).toString(), QStringLiteral("0 → 0.html, 1 → b.html"));
}

void WindowTest::openComboListShowsItsEntries() {
    // The -1 in the list of vertices ends one path and begins the next, so this structure has the
    // steps 0 → 1 and 0 → 2.
    write("gabel.stf", test::structureBytes(3, "Gabel", {0, 1, -1, 0, 2}));
    write("dreieck.stf", test::structureBytes(3, "Dreieck", {0, 1, 2, 0}));
    openWindow();
    TfrmMaschenwart& w = *window_;
    QAccessibleInterface* combo = QAccessible::queryAccessibleInterface(w.structureFileName);
    // Looks the list up among the children of the combo box on every call, so that its state
    // before and after opening is read from what the combo box reports at that time.
    const auto list = [combo]() -> QAccessibleInterface* {
        for (int i = 0; i < combo->childCount(); ++i) {
            if (combo->child(i)->role() == QAccessible::List) {
                return combo->child(i);
            }
        }
        return nullptr;
    };
    QVERIFY(list() != nullptr);
    QVERIFY2(list()->state().invisible, "the closed list is on the bus, but not shown");

    // Opened by the keyboard, as a screen reader's user would.
    w.structureFileName->setFocus();
    // Alt and Down open the list; Down alone would only take the next entry, as in the test of the
    // name that is not UTF-8.
    QTest::keyClick(w.structureFileName, Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(w.structureFileName->view()->isVisible());
    QAccessibleInterface* open = list();
    QVERIFY(open != nullptr);
    QVERIFY(!open->state().invisible);
    // Parent and child must agree in both directions, otherwise a screen reader that walks the
    // tree from either end would lose the open list.
    QCOMPARE(open->parent(), combo);
    QVERIFY(combo->indexOfChild(open) >= 0);
    QCOMPARE(open->text(QAccessible::Name), QStringLiteral("Strukturdatei:"));
    QStringList shown;
    for (int i = 0; i < open->childCount(); ++i) {
        QCOMPARE(open->child(i)->role(), QAccessible::ListItem);
        shown.append(open->child(i)->text(QAccessible::Name));
    }
    QCOMPARE(shown, (QStringList{"dreieck.stf", "gabel.stf"}));
    QCOMPARE(combo->text(QAccessible::Name), QStringLiteral("Strukturdatei:"));

    // An entry chosen by the keys is the one the list reports as focused, and the combo's value.
    QTest::keyClick(w.structureFileName->view(), Qt::Key_Down);
    // Nothing was chosen before, so the first press reaches dreieck.stf and the second gabel.stf.
    QTest::keyClick(w.structureFileName->view(), Qt::Key_Down);
    QAccessibleInterface* focused = open->focusChild();
    QVERIFY(focused != nullptr);
    QCOMPARE(focused->text(QAccessible::Name), QStringLiteral("gabel.stf"));
    QVERIFY(focused->state().focused);
    QTest::keyClick(w.structureFileName->view(), Qt::Key_Return);
    // Return takes the entry and closes the list. Both the accessible value and the window's state
    // have to follow, since loading works with the latter.
    QTRY_VERIFY(!w.structureFileName->view()->isVisible());
    QCOMPARE(combo->text(QAccessible::Value), QStringLiteral("gabel.stf"));
    QCOMPARE(w.state().structureFileName(), "gabel.stf");
    click(w.loadStructure);
    QCOMPARE(rowTexts(0), QStringList{"Gabel"});
}

void WindowTest::placementReachesTheKeyboardAndTheScreenReader() {
    writeExampleSite();
    openWindow();
    TfrmMaschenwart& w = *window_;
    loadStructures({"kante.stf", "lang.stf"});
    clickAndWait(w.loadSites);
    clickAndWait(w.searchAllStructures);
    QCOMPARE(rowTexts(2), (QStringList{"enthalten", "nicht enthalten"}));
    const QString tip = QStringLiteral("0 → 0.html, 1 → b.html");

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(w.structureList);
    QAccessibleTableInterface* table = list->tableInterface();
    QVERIFY(table != nullptr);
    QCOMPARE(table->cellAt(0, 2)->text(QAccessible::Name), QStringLiteral("enthalten"));
    // The placement is the description of the status cell only, and only for a structure that was
    // found. The row not contained and the name column give an empty text.
    QCOMPARE(table->cellAt(0, 2)->text(QAccessible::Description), tip);
    QCOMPARE(table->cellAt(1, 2)->text(QAccessible::Description), QString());
    QCOMPARE(table->cellAt(0, 0)->text(QAccessible::Description), QString());

    // The keyboard shows the tooltip of the row it reaches; on the bus the tip is named by its
    // text. (That the bus hears of it being shown, Qt Test's platform cannot tell: it has no
    // accessibility bridge.)
    type(w.structureFileName, QString());
    w.structureList->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.structureList, Qt::Key_Down);
    QCOMPARE(selectedRows(w.structureList), QStringList{"kante.stf"});
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), tip);
    QWidget* tipLabel = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // The widget behind QToolTip is a private class of Qt and has no public accessor, so it is
        // searched for by class name among the top level windows.
        if (top->isVisible() && top->inherits("QTipLabel")) {
            tipLabel = top;
        }
    }
    QVERIFY(tipLabel != nullptr);
    QCOMPARE(accessibleName(tipLabel), tip);
    // A row without a placement has no tooltip to show.
    QTest::keyClick(w.structureList, Qt::Key_Down);
    QCOMPARE(selectedRows(w.structureList), QStringList{"lang.stf"});
    QTRY_VERIFY(!QToolTip::isVisible());
    // Back by the keys, and reached anew by Tab.
    QTest::keyClick(w.structureList, Qt::Key_Up);
    QTRY_COMPARE(QToolTip::text(), tip);
    // Takes the tip away while the row stays current, so that its return below can be credited to
    // the list getting the focus. Leaving the list for the button must not bring it back.
    QToolTip::hideText();
    w.loadStructure->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(!QToolTip::isVisible());
    w.structureList->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), tip);
    // The tooltip belongs to the application and not to the window, so it is put away before the
    // next test.
    QToolTip::hideText();
}

namespace {

// One entry of the accessibility tree: its path of child indices, the class of its object (empty
// for an item of a view, which is no object of its own), role and name.
struct TAccessibleRow {
    QString Path;
    QString Class;
    QAccessible::Role Role;
    QString Name;
};

// The entries of the tree below root that a user can perceive: everything not invisible. Each
// child must name root as its parent and be found at its index.
void visibleEntries(QAccessibleInterface* root, const QString& path,
                    std::vector<TAccessibleRow>& rows, QStringList& wrongParents) {
    // Goes through the tree depth first, entering a row before its children. An invisible entry is
    // passed over together with all that lies below it, which is how a closed drop-down list stays
    // out of the result.
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        // The path of the second child of the first child of the root reads "/0/1"; it identifies
        // an entry in a failure message even when it has no name.
        const QString at = path + QLatin1Char('/') + QString::number(i);
        if (child == nullptr || child->state().invisible) {
            continue;
        }
        if (child->parent() != root || root->indexOfChild(child) != i) {
            wrongParents.append(at);
        }
        const QObject* object = child->object();
        rows.push_back(
            {at,
             object == nullptr ? QString() : QString::fromUtf8(object->metaObject()->className()),
             child->role(), child->text(QAccessible::Name)});
        visibleEntries(child, at, rows, wrongParents);
    }
}

// The visible entries below root, one line each, and which of them are objects without a name.
struct TNameCheck {
    std::vector<TAccessibleRow> Rows;
    QStringList WrongParents;
    QString Table;
    QStringList Unnamed;
};

TNameCheck checkNames(QAccessibleInterface* root) {
    TNameCheck check;
    visibleEntries(root, QString(), check.Rows, check.WrongParents);
    for (const TAccessibleRow& row : check.Rows) {
        // One line per entry: path, class, role as a number, name in quotes. The table is printed
        // on failure, but it is also searched for pieces of such lines, so a change of the format
        // touches everyVisibleObjectIsNamed.
        check.Table += QStringLiteral("%1 %2 %3 \"%4\"\n")
                           .arg(row.Path, row.Class, QString::number(row.Role), row.Name);
        // An item may be empty, as a status cell before the first search.
        if (!row.Class.isEmpty() && row.Name.trimmed().isEmpty()) {
            check.Unnamed.append(row.Path + QLatin1Char(' ') + row.Class);
        }
    }
    return check;
}

} // namespace

void WindowTest::everyVisibleObjectIsNamed() {
    writeExampleSite();
    openWindow();
    TfrmMaschenwart& w = *window_;
    loadStructures({"kante.stf"});
    clickAndWait(w.loadSites);
    clickAndWait(w.searchAllStructures);
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window_.get());

    // Checked twice, because the entries of the drop-down list are perceivable only while it is
    // open; kante.stf has to turn up in the second pass.
    for (const bool listOpen : {false, true}) {
        if (listOpen) {
            w.structureFileName->showPopup();
            QTRY_VERIFY(w.structureFileName->view()->isVisible());
        }
        const TNameCheck check = checkNames(root);
        const std::vector<TAccessibleRow>& rows = check.Rows;
        const QString& table = check.Table;
        QVERIFY2(check.Unnamed.isEmpty(), qPrintable(check.Unnamed.join(", ") + "\n" + table));
        QVERIFY2(check.WrongParents.isEmpty(),
                 qPrintable(check.WrongParents.join(", ") + "\n" + table));
        // The two splitters are on the bus, named after the panels they part.
        for (const auto& [bar, name] :
             {std::pair{w.Splitter1,
                        QStringLiteral("Grenze zwischen Strukturverwaltung und Struktursuche")},
              std::pair{w.Splitter2,
                        QStringLiteral("Grenze zwischen Struktursuche und Seitenerzeugung")}}) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(bar);
            QCOMPARE(accessible->text(QAccessible::Name), name);
            const QString barClass = QString::fromUtf8(bar->metaObject()->className());
            QVERIFY(std::any_of(rows.begin(), rows.end(), [&barClass](const TAccessibleRow& row) {
                return row.Class == barClass;
            }));
        }
        if (listOpen) {
            QVERIFY2(table.contains(QStringLiteral("\"kante.stf\"")), qPrintable(table));
            // Closed again before the boxes are opened over the window.
            w.structureFileName->hidePopup();
        }
    }

    // The boxes, shown by the real dialogs over the window and closed by a timer.
    TDialogs dialogs;
    for (const bool error : {true, false}) {
        TNameCheck box;
        // As in errorBoxIsTitledAsOne, the timer works inside the event loop of the modal box. The
        // tree must be read here, since the box is gone once showError or showMessage returns.
        QTimer::singleShot(0, [&box] {
            auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(shown != nullptr);
            box = checkNames(QAccessible::queryAccessibleInterface(shown));
            shown->button(QMessageBox::Ok)->click();
        });
        if (error) {
            dialogs.showError(window_.get(), QStringLiteral("kaputt"));
        } else {
            dialogs.showMessage(window_.get(), QStringLiteral("Hinweis"));
        }
        QVERIFY2(box.Table.contains(error ? "\"kaputt\"" : "\"Hinweis\""), qPrintable(box.Table));
        QVERIFY2(box.Unnamed.isEmpty(), qPrintable(box.Unnamed.join(", ") + "\n" + box.Table));
        QVERIFY2(box.WrongParents.isEmpty(), qPrintable(box.Table));
        if (error) { // the icon says what the title says
            // Matches the class, role and name of the icon as checkNames writes them, so the icon
            // has to be a graphic named "Fehler" and not a nameless picture.
            QVERIFY2(box.Table.contains(QStringLiteral("QLabel %1 \"Fehler\"")
                                            .arg(static_cast<int>(QAccessible::Graphic))),
                     qPrintable(box.Table));
        }
    }
}

// The reference order for the tests of the Tab key, of the mnemonics and of scrolling into view. A
// control that can take the focus has to be added here at its place on the screen. "Abbrechen" is
// listed although it is disabled while the window is idle; the tests skip it then.
QList<QWidget*> WindowTest::screenOrder() const {
    const TfrmMaschenwart& w = *window_;
    return {w.structureList,
            w.ShowPicture,
            w.structureFileName,
            w.loadStructure,
            w.deleteStructure,
            w.startFileName,
            w.loadSites,
            w.LinksAreNotOriented,
            w.readHtmlAsBrowser,
            w.filesInSite,
            w.linksInFile,
            w.searchSelectedStructure,
            w.searchAllStructures,
            w.cancelWork,
            w.aimDirectory,
            w.siteCount,
            w.createSelectedStructure,
            w.donotCreateOtherStructures};
}

// Clicks in the middle of the row's first cell, so the row has to be in view.
void WindowTest::selectRow(int row) {
    QTreeView* list = window_->structureList;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(row, 0)).center());
}

// Climbs from the widget with the focus to the one lying directly in a panel, so that the line
// edit inside the combo box counts as the combo box. The result is null if nothing has the focus
// or the focus is outside the panels.
QWidget* WindowTest::focusedControl() const {
    QWidget* control = QApplication::focusWidget();
    while (control != nullptr && qobject_cast<TAnchorPanel*>(control->parentWidget()) == nullptr) {
        control = control->parentWidget();
    }
    return control;
}

void WindowTest::mnemonicsAreUniqueAndReachTheirControls() {
    openWindow();
    // Widgets get the keyboard focus only in the active window, so everything below that asks for
    // the focus needs this wait.
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    TfrmMaschenwart& w = *window_;
    // The marker only underlines a letter: the texts shown are the designed ones.
    const std::vector<std::pair<QWidget*, QString>> captions = {
        {w.Label1, "Strukturverwaltung"},
        {w.Label5, "Strukturdatei:"},
        {w.loadStructure, "laden"},
        {w.deleteStructure, "entladen"},
        {w.Label3, "Hauptseite:"},
        {w.loadSites, "einlesen"},
        {w.LinksAreNotOriented, "Links als ungerichtet betrachten"},
        {w.readHtmlAsBrowser, "HTML wie ein Browser lesen"},
        {w.Label4, "Seiten innerhalb der Website:"},
        {w.Label2, "Links auf der ausgewählten Seite::"},
        {w.searchSelectedStructure, "ausgewählte Struktur suchen"},
        {w.searchAllStructures, "alle Strukturen suchen"},
        {w.cancelWork, "Abbrechen"},
        {w.Label8, "Zielverzeichnis:"},
        {w.Label9, "Seitenanzahl:"},
        {w.createSelectedStructure, "ausgewählte Struktur erzeugen"},
        {w.donotCreateOtherStructures, "andere Strukturen möglichst nicht mit erzeugen"},
    };
    for (const auto& [control, caption] : captions) {
        const auto* label = qobject_cast<QLabel*>(control);
        const QString text =
            label != nullptr ? label->text() : qobject_cast<QAbstractButton*>(control)->text();
        QCOMPARE(shownCaption(text), caption);
        QCOMPARE(accessibleName(control), caption);
    }

    // Each mnemonic of the window and what it reaches: a button itself, a label its buddy.
    std::vector<std::pair<QKeySequence, QWidget*>> keys;
    for (QWidget* each : w.findChildren<QWidget*>()) {
        const auto* label = qobject_cast<QLabel*>(each);
        auto* button = qobject_cast<QAbstractButton*>(each);
        // Left out are widgets that are neither a button nor a label with a buddy, since they have
        // no mnemonic that could lead anywhere.
        if ((label == nullptr || label->buddy() == nullptr) && button == nullptr) {
            continue;
        }
        const QString text = button != nullptr ? button->text() : label->text();
        const QKeySequence key = QKeySequence::mnemonic(text);
        QVERIFY2(!key.isEmpty(), qPrintable(text));
        // Compares with the keys collected so far. A letter used twice would only move the focus
        // between the two controls and press neither.
        for (const auto& [other, target] : keys) {
            QVERIFY2(other != key, qPrintable(text + " / " + target->objectName()));
        }
        keys.emplace_back(key, button != nullptr ? static_cast<QWidget*>(button) : label->buddy());
    }
    for (QWidget* control : screenOrder()) {
        // The other direction: no control in the order of the screen may be without a key that
        // leads to it, be it its own or that of its label.
        QVERIFY2(std::any_of(keys.begin(), keys.end(),
                             [control](const auto& key) { return key.second == control; }),
                 qPrintable(control->objectName()));
    }

    // Alt and the letter: a check box toggles, a button is pressed, a field gets the focus.
    for (const auto& [key, target] : keys) {
        if (!target->isEnabled()) {
            continue; // "Abbrechen" while there is no work
        }
        auto* button = qobject_cast<QAbstractButton*>(target);
        int pressed = 0;
        const QMetaObject::Connection counting =
            button == nullptr
                ? QMetaObject::Connection()
                : connect(button, &QAbstractButton::clicked, [&pressed] { ++pressed; });
        QTest::keySequence(QApplication::focusWidget(), key);
        if (button != nullptr) {
            // The click of a push button follows a moment after its mnemonic, so the count is
            // waited for. It must come to exactly one.
            QTRY_COMPARE(pressed, 1);
            disconnect(counting);
        }
        // Fields and check boxes must hold the focus afterwards. For plain buttons it is not
        // asked, since their commands may disable controls or open a window.
        if (button == nullptr || button->isCheckable()) {
            QCOMPARE(focusedControl(), target);
        }
        if (button == w.ShowPicture) {
            // The picture opens in its own window, which takes the keys: back to this one.
            QVERIFY(w.PictureWindow != nullptr && w.PictureWindow->isVisible());
            w.PictureWindow->close();
            w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w));
        }
    }
}

void WindowTest::tabFollowsTheScreen() {
    openWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QCOMPARE(focusedControl(), screenOrder().first());
    // "Abbrechen" is a stop only while there is work to cancel.
    for (const bool working : {false, true}) {
        // Set directly, without any work running, because only the enabled state decides whether
        // Tab stops here.
        window_->cancelWork->setEnabled(working);
        QList<QWidget*> order = screenOrder();
        order.removeIf([](const QWidget* control) { return !control->isEnabled(); });
        const qsizetype n = order.size();
        // Round and round: after the last control the first.
        for (qsizetype i = 1; i <= n; ++i) {
            // i % n becomes 0 at i = n, so the round forward ends on the first control again. From
            // there the way back begins with the last one and also ends on the first, which leaves
            // the focus right for the second pass.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(focusedControl(), order[i % n]);
        }
        for (qsizetype i = n - 1; i >= 0; --i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(focusedControl(), order[i]);
        }
    }
}

void WindowTest::focusShowsFromTheStartInContrast() {
    // WCAG's own figures first, so that the ratios below mean what they say.
    for (const auto& [a, b, ratio] : {std::tuple{QColor(Qt::black), QColor(Qt::white), 21.0},
                                      std::tuple{QColor(Qt::white), QColor(Qt::white), 1.0},
                                      std::tuple{QColor(0x76, 0x76, 0x76), QColor(Qt::white), 4.54},
                                      std::tuple{QColor(0xff, 0, 0), QColor(Qt::white), 4.0}}) {
        // The ratio is (lighter + 0.05) / (darker + 0.05) of the relative luminances, so white on
        // black gives 1.05 / 0.05 = 21 and equal colours give 1. It must not depend on the order
        // of the arguments.
        QVERIFY2(std::abs(contrastRatio(a, b) - ratio) < 0.01, qPrintable(a.name()));
        QCOMPARE(contrastRatio(a, b), contrastRatio(b, a));
    }

    openWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    TfrmMaschenwart& w = *window_;
    QVERIFY(focusedControl() != nullptr); // some control has the focus when the window shows
    for (QWidget* control :
         {focusedControl(), static_cast<QWidget*>(w.startFileName),
          static_cast<QWidget*>(w.loadSites), static_cast<QWidget*>(w.LinksAreNotOriented),
          static_cast<QWidget*>(w.readHtmlAsBrowser), static_cast<QWidget*>(w.siteCount)}) {
        control->setFocus(Qt::TabFocusReason);
        // The picture is taken of the whole window, since the ring is drawn outside the control.
        // Its pixels are device pixels: at a ratio of 2 the point (10, 20) of the window is found
        // at (20, 40).
        const QImage shot = window_->grab().toImage();
        const qreal scale = shot.devicePixelRatio();
        const QColor background = control->parentWidget()->palette().color(QPalette::Window);
        const QRect r(control->mapTo(window_.get(), QPoint(0, 0)), control->size());
        // On each side the pixel just outside the control belongs to the ring.
        for (const QPoint outside :
             {QPoint(r.center().x(), r.top() - 1), QPoint(r.center().x(), r.bottom() + 1),
              QPoint(r.left() - 1, r.center().y()), QPoint(r.right() + 1, r.center().y())}) {
            const QColor ring = shot.pixelColor((QPointF(outside) * scale).toPoint());
            // 3:1 is the least contrast WCAG asks of parts of the interface that are not text.
            QVERIFY2(contrastRatio(ring, background) >= 3.0,
                     qPrintable(control->objectName() + ": " + ring.name() + " on " +
                                background.name()));
        }
    }
}

void WindowTest::focusRingStandsOutOnAnyPalette() {
    struct TCase {
        const char* Name;
        QColor Window, Base, Text, Highlight;
    };
    const QPalette standard;
    // With two of these palettes the highlight colour cannot serve as the ring: the pale one has a
    // contrast of about 1.1 to its window colour and the dark one about 1.4, so another colour
    // must be found.
    const std::vector<TCase> cases = {
        {"standard", standard.color(QPalette::Window), standard.color(QPalette::Base),
         standard.color(QPalette::WindowText), standard.color(QPalette::Highlight)},
        {"pale highlight", QColor(0xef, 0xef, 0xef), Qt::white, Qt::black,
         QColor(0xcd, 0xe8, 0xff)},
        {"dark", QColor(0x2d, 0x2d, 0x2d), QColor(0x1e, 0x1e, 0x1e), Qt::white,
         QColor(0x3d, 0xae, 0xe9)},
        {"dark with a dark highlight", QColor(0x20, 0x20, 0x20), Qt::black, Qt::white,
         QColor(0x2a, 0x2a, 0x80)},
    };
    for (const TCase& c : cases) {
        QPalette palette;
        palette.setColor(QPalette::Window, c.Window);
        palette.setColor(QPalette::Base, c.Base);
        palette.setColor(QPalette::WindowText, c.Text);
        palette.setColor(QPalette::Highlight, c.Highlight);
        const QColor ring = focusRingColour(palette);
        QVERIFY2(contrastRatio(ring, c.Window) >= 3.0, c.Name);
        // The ring borders on the panel outside and on the field inside, so it has to stand out
        // against both.
        QVERIFY2(contrastRatio(ring, c.Base) >= 3.0, c.Name);
    }
}

namespace {

// The pairs of visible controls that overlap, each control cut to its panel.
QStringList overlaps(const std::initializer_list<TAnchorPanel*> panels) {
    QStringList found;
    for (TAnchorPanel* panel : panels) {
        std::vector<std::pair<QWidget*, QRect>> shown;
        // Direct children only, because inner widgets, such as the line edit of the combo box,
        // naturally lie within their parents.
        for (QWidget* control : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // What reaches beyond the panel cannot be seen and does not count as overlapping. The
            // focus frame is left out below, since it lies around the focused control on purpose.
            const QRect cut = control->geometry() & panel->rect();
            if (control->isVisible() && qobject_cast<QFocusFrame*>(control) == nullptr &&
                !cut.isEmpty()) {
                shown.emplace_back(control, cut);
            }
        }
        for (std::size_t i = 0; i < shown.size(); ++i) {
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                // QRect works with whole pixels, so controls that only touch, one ending at 9 and
                // the next beginning at 10, do not intersect.
                if (shown[i].second.intersects(shown[j].second)) {
                    found.append(shown[i].first->objectName() + " / " +
                                 shown[j].first->objectName());
                }
            }
        }
    }
    return found;
}

} // namespace

void WindowTest::controlsNeverOverlap() {
    openWindow();
    TfrmMaschenwart& w = *window_;
    struct TStep {
        const char* Name;
        QSize Window;
        QWidget* Bar; // dragged by Dy after the resize
        int Dy;
    };
    // The steps are run on one window and each starts from what the one before has left: the last
    // shrinks a window whose Panel2 has just been dragged to its least height.
    const std::vector<TStep> steps = {
        {"as designed", {617, 567}, nullptr, 0},
        {"shrunk far below the design", {200, 150}, nullptr, 0},
        {"a little lower", {617, 480}, nullptr, 0},
        {"Panel1 dragged to its least height", {617, 567}, w.Splitter2, -500},
        {"Panel2 dragged to its least height", {617, 567}, w.Splitter1, 1000},
        {"then shrunk", {300, 200}, nullptr, 0},
    };
    for (const TStep& step : steps) {
        window_->resize(step.Window);
        QTRY_COMPARE(window_->size(), step.Window);
        if (step.Bar != nullptr) {
            dragBar(step.Bar, step.Dy);
        }
        const QStringList found = overlaps({w.Panel1, w.Panel2, w.Panel3});
        QVERIFY2(found.isEmpty(), qPrintable(QString(step.Name) + ": " + found.join(", ")));
    }
    // Shrunk, the panels scroll rather than squeeze.
    auto* scroller = window_->findChild<QScrollArea*>();
    QVERIFY(scroller != nullptr);
    // The window still has the 300 by 200 of the last step. A maximum above 0 means that the
    // content is larger than the view, in both directions.
    QVERIFY(scroller->verticalScrollBar()->maximum() > 0);
    QVERIFY(scroller->horizontalScrollBar()->maximum() > 0);
}

// The check box beside "Links als ungerichtet betrachten" takes room the design leaves free: inside
// Panel2, in the row of that box, clear of every control and label, its caption as wide as shown.
void WindowTest::htmlBoxFitsBesideTheDesignedControls() {
    openWindow();
    TfrmMaschenwart& w = *window_;
    // The designed place is compared with the real places of the neighbours; all of them are
    // coordinates within Panel2.
    const QRect box = WindowDesign.ReadHtmlAsBrowser;
    QVERIFY(QRect(QPoint(0, 0), WindowDesign.Panel2).contains(box));
    QCOMPARE(box.top(), WindowDesign.LinksAreNotOriented.top());
    QCOMPARE(box.height(), WindowDesign.LinksAreNotOriented.height());
    for (QWidget* other : w.Panel2->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (other != w.readHtmlAsBrowser && qobject_cast<QFocusFrame*>(other) == nullptr &&
            other->isVisible()) {
            QVERIFY2(!other->geometry().intersects(box), qPrintable(other->objectName()));
        }
    }
    // A box narrower than its hint would cut the caption, for example with a wider font.
    QVERIFY(w.readHtmlAsBrowser->sizeHint().width() <= box.width());
}

namespace {

// The page names and rows of knotenjagd read's lines ("number, name, in-degree, row").
std::pair<QStringList, std::vector<std::vector<std::int32_t>>> cliSite(const std::string& output) {
    // For the example site the line of b.html has the fields 1, b.html, 1 and 2: the name goes
    // into the first list and {2} into the rows. value() gives an empty text for a missing field,
    // so a page without links gets an empty row and the rows stay in step with the names.
    std::pair<QStringList, std::vector<std::vector<std::int32_t>>> site;
    for (const QString& line : QString::fromStdString(output).split('\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split('\t');
        site.first.append(fields.value(1));
        auto& row = site.second.emplace_back();
        for (const QString& page : fields.value(3).split(' ', Qt::SkipEmptyParts)) {
            row.push_back(page.toInt());
        }
    }
    return site;
}

} // namespace

// A site whose links only a browser's reading finds (behind a fragment, after a comment with an
// apostrophe, unquoted, before <body>): read with the box ticked the window has the pages and
// rows of "read --html", without it those of "read".
void WindowTest::htmlBoxReadsAsTheCommandLine() {
    write("0.html", "<body><!-- don't --><a href=\"a.html#teil\">a</a> <a href='b.html'>b</a>");
    write("a.html", "<a href=b.html?x=1>b</a><body><a href=\"0.html\">0</a>");
    write("b.html", "<body><a href=\"a.html\">a</a><script>'<a href=\"0.html\">'</script>");
    openWindow();
    TfrmMaschenwart& w = *window_;
    std::vector<std::size_t> pageCounts;
    // Ticked, unticked and ticked again, so that the setting has to take effect at every read in
    // the same window and leave nothing behind from the read before.
    for (const bool ticked : {true, false, true}) {
        if (w.readHtmlAsBrowser->isChecked() != ticked) {
            QTest::mouseClick(w.readHtmlAsBrowser, Qt::LeftButton);
        }
        QCOMPARE(w.readHtmlAsBrowser->isChecked(), ticked);
        clickAndWait(w.loadSites);
        std::vector<std::string> arguments = {"read", "0.html"};
        if (ticked) {
            // Gives "read --html 0.html". The program runs in the test's folder, so both readings
            // see the same files.
            arguments.insert(arguments.begin() + 1, "--html");
        }
        const test::CliResult cli = test::runCli(arguments, dir_->path().toStdString());
        QCOMPARE(cli.exitCode, 0);
        const auto [names, rows] = cliSite(cli.out);
        QStringList shown;
        for (const std::string& name : w.state().sites().Files->lines()) {
            shown.append(QString::fromStdString(name));
        }
        QCOMPARE(shown, names);
        // The rows hold page numbers, so they can only be equal if both number the pages alike;
        // the names are compared first for that reason.
        QCOMPARE(w.state().sites().Links, rows);
        QCOMPARE(entries(w.filesInSite).size(), names.size());
        pageCounts.push_back(static_cast<std::size_t>(names.size()));
    }
    // The plain reading finds no link on the start page and stays at one page; the browser's
    // reading reaches all three.
    QCOMPARE(pageCounts, (std::vector<std::size_t>{3, 1, 3}));
    QVERIFY(dialogs_->Errors.isEmpty());
}

// Takes whatever screen the process runs on. windowFitsSmallScreens starts it again on screens of
// chosen sizes, so no fixed size may be assumed here.
void WindowTest::windowFitsItsScreen() {
    for (const char* name : {"a.stf", "b.stf", "c.stf"}) {
        write(name, test::structureBytes(2, name, {0, 1}));
    }
    openWindow();
    TfrmMaschenwart& w = *window_;
    // The view starts at its top left corner, where reading begins.
    auto* scrolled = window_->findChild<QScrollArea*>();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QCOMPARE(scrolled->horizontalScrollBar()->value(), 0);
    QCOMPARE(scrolled->verticalScrollBar()->value(), 0);
    // However low Panel1, the structure list shows three rows below its heading.
    loadStructures({"a.stf", "b.stf", "c.stf"});
    const QTreeView* list = w.structureList;
    // The row with index 2 is the third. Its lower edge has to lie inside the viewport, which
    // begins below the heading.
    QVERIFY2(list->visualRect(list->model()->index(2, 0)).bottom() < list->viewport()->height(),
             qPrintable(QString::number(list->viewport()->height())));
    const QRect available = window_->screen()->availableGeometry();
    // windowFitsSmallScreens searches the output of its child process for exactly this text, so
    // the two have to be changed together.
    qInfo("available %dx%d", available.width(), available.height());
    // frameGeometry includes the window's title bar and borders. Placing them may take a few
    // events, hence the repeated check.
    QTRY_VERIFY2(available.contains(window_->frameGeometry()),
                 qPrintable(QStringLiteral("%1x%2+%3+%4")
                                .arg(window_->frameGeometry().width())
                                .arg(window_->frameGeometry().height())
                                .arg(window_->frameGeometry().x())
                                .arg(window_->frameGeometry().y())));
    QVERIFY(overlaps({w.Panel1, w.Panel2, w.Panel3}).isEmpty());
    // The keyboard brings every control into view, the last one too: all of it where it fits.
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    const QWidget* viewport = window_->findChild<QScrollArea*>()->viewport();
    for (QWidget* control : screenOrder()) {
        if (!control->isEnabled()) {
            continue; // "Abbrechen" while there is no work
        }
        // The scroll area reacts to the change of focus by bringing the control into view; the
        // position is read only afterwards.
        control->setFocus(Qt::TabFocusReason);
        const QRect shown(control->mapTo(viewport, QPoint(0, 0)), control->size());
        const bool fits =
            shown.width() <= viewport->width() && shown.height() <= viewport->height();
        // A control larger than the view cannot be shown whole, so there it is enough that a part
        // of it is visible.
        QVERIFY2(fits ? viewport->rect().contains(shown) : viewport->rect().intersects(shown),
                 qPrintable(control->objectName() + QStringLiteral(" %1,%2 %3x%4 in %5x%6")
                                                        .arg(shown.x())
                                                        .arg(shown.y())
                                                        .arg(shown.width())
                                                        .arg(shown.height())
                                                        .arg(viewport->width())
                                                        .arg(viewport->height())));
    }
}

// The test above in a process of its own, on small screens.
void WindowTest::windowFitsSmallScreens() {
    struct TScreen {
        QString Scale;
        QSize Screen; // the offscreen platform's own where invalid
        QSize Available;
    };
    // Available sizes are in device independent pixels: a screen of 1024 by 700 at scale 2 leaves
    // 512 by 350. The invalid size means that no configuration file is written.
    const std::vector<TScreen> screens = {
        {"2", QSize(), QSize(400, 400)},
        {"1", QSize(1024, 700), QSize(1024, 700)},
        {"2", QSize(1024, 700), QSize(512, 350)},
    };
    for (const TScreen& screen : screens) {
        QString platform = QStringLiteral("offscreen");
        if (screen.Screen.isValid()) {
            const QString config = dir_->filePath(QStringLiteral("screen.json"));
            QFile file(config);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(
                QStringLiteral(R"({"screens": [{"name": "klein", "x": 0, "y": 0, "width": %1,)"
                               R"( "height": %2, "logicalDpi": 96}]})")
                    .arg(screen.Screen.width())
                    .arg(screen.Screen.height())
                    .toUtf8());
            // Closed before the child starts, so that the configuration is completely on the disk
            // when the child reads it.
            file.close();
            platform += QStringLiteral(":configfile=") + config;
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Qt reads the platform and the scale factor when the application object is made. They
        // cannot be changed in the running test, which is why a second process is needed.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), screen.Scale);
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // Starts this same program with the name of one test, which makes Qt Test run that one
        // alone.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("windowFitsItsScreen")});
        QVERIFY(child.waitForFinished(120'000));
        const QString output = QString::fromUtf8(child.readAll());
        // Qt Test returns the number of failed tests as the exit code, so 0 means that the test
        // passed. The merged output of the child is shown otherwise.
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 qPrintable(output));
        const QString available = QStringLiteral("available %1x%2")
                                      .arg(screen.Available.width())
                                      .arg(screen.Available.height());
        // Makes sure that the child really had the intended screen; otherwise it could pass on a
        // large one and prove nothing.
        QVERIFY2(output.contains(available), qPrintable(available + "\n" + output));
    }
}

namespace {

// What the window shows while work runs, sampled by a timer that fires during the work.
class WorkSamples : public QObject {
public:
    // The timer can fire only while the GUI thread returns to its event loop. Samples taken while
    // the window is busy therefore show that the work does not block it. The window must outlive
    // this object, which holds a reference to it.
    explicit WorkSamples(const TfrmMaschenwart& window) : window_(window) {
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (window_.state().busyWith() != TBusy::Idle) {
                Busy.push_back(window_.state().busyWith());
                Texts.append(window_.workProgress->text());
            }
        });
        timer_.start(1);
    }
    // Filled only while work is running, in step with Texts: entry i of both was taken at the same
    // moment.
    std::vector<TBusy> Busy;
    QStringList Texts;

private:
    const TfrmMaschenwart& window_;
    QTimer timer_;
};

} // namespace

void WindowTest::longWorkLeavesTheWindowAnswering() {
    test::TempDir site;
    // A chain of 20000 pages, kept in a folder of its own, makes the work last long enough for the
    // timer to catch it.
    test::writeChainSite(site, 20000);
    write("punkt.stf", test::structureBytes(1, "Punkt", {0}));
    // No page of the chain is linked from four: the search tries every path of three pages.
    write("selten.stf", test::structureBytes(3, {0, 0, 0}, {0, 0, 4}, "Selten", {0, 1, 2}));
    QDir(dir_->path()).mkdir(QStringLiteral("aus"));
    openWindow();
    TfrmMaschenwart& w = *window_;
    loadStructures({"punkt.stf", "selten.stf"});
    type(w.startFileName, QString::fromStdString(site.file("0.html")));
    type(w.aimDirectory, QStringLiteral("aus"));
    type(w.siteCount, QStringLiteral("300"));

    struct WorkCase {
        QPushButton* Button;
        TBusy Busy;
        QString Text; // how the progress display's texts begin
    };
    // The order is needed: the search works on the site the read has brought.
    for (const WorkCase& c : {WorkCase{w.loadSites, TBusy::Reading, "Seiten eingelesen: "},
                              WorkCase{w.searchAllStructures, TBusy::Searching, ""},
                              WorkCase{w.createSelectedStructure, TBusy::Generating, ""}}) {
        // Made anew for each case and before the click, so that its samples belong to this work
        // alone.
        const WorkSamples samples(w);
        click(c.Button);
        // The click has returned, and the work goes on without it.
        QCOMPARE(w.state().busyWith(), c.Busy);
        QVERIFY(!w.loadSites->isEnabled());
        QVERIFY(!w.searchAllStructures->isEnabled());
        // Only the inputs of the running work are locked: the start page and the HTML box while
        // reading, the number of pages while generating. The command buttons are locked in every
        // case.
        QCOMPARE(w.startFileName->isEnabled(), c.Busy != TBusy::Reading);
        QCOMPARE(w.readHtmlAsBrowser->isEnabled(), c.Busy != TBusy::Reading);
        QCOMPARE(w.siteCount->isEnabled(), c.Busy != TBusy::Generating);
        QCOMPARE(w.cancelWork->isEnabled(), true);
        waitForWork();
        QVERIFY(!samples.Busy.empty());
        QCOMPARE(samples.Busy.front(), c.Busy);
        QVERIFY(w.loadSites->isEnabled());
        QVERIFY(!w.cancelWork->isEnabled());
        if (!c.Text.isEmpty()) {
            QVERIFY(!samples.Texts.filter(c.Text).isEmpty());
        }
    }
    QCOMPARE(w.filesInSite->model()->rowCount(), 20000);
    QCOMPARE(rowTexts(2), (QStringList{"enthalten", "nicht enthalten"}));
    QCOMPARE(w.workProgress->text(), QStringLiteral("Seiten geschrieben: 300 von 300"));
    QVERIFY(dialogs_->Errors.isEmpty());
}

void WindowTest::cancelStopsEachWork() {
    test::TempDir site;
    test::writeChainSite(site, 20000);
    openWindow();
    TfrmMaschenwart& w = *window_;
    type(w.startFileName, QString::fromStdString(site.file("0.html")));
    click(w.loadSites);
    // Once the first count shows, the read is under way.
    QTRY_VERIFY(w.workProgress->text().startsWith(QStringLiteral("Seiten eingelesen: ")));
    // Cancelled by the keyboard, which also shows that the button takes the focus while the work
    // runs.
    w.cancelWork->setFocus();
    QTest::keyClick(w.cancelWork, Qt::Key_Space);
    waitForWork();
    // A cancelled read leaves nothing half done: no pages in the list, no site in the state, no
    // error box and an empty progress display.
    QCOMPARE(w.filesInSite->model()->rowCount(), 0);
    QCOMPARE(w.state().sites().Files, nullptr);
    QVERIFY(dialogs_->Errors.isEmpty());
    QCOMPARE(w.workProgress->text(), QString());

    // A window closed while it reads stops the read and leaves no thread behind.
    click(w.loadSites);
    QCOMPARE(w.state().busyWith(), TBusy::Reading);
    // Destroys the window in the middle of the read. cleanup resets the pointer once more, which
    // does nothing on an empty one.
    window_.reset();
}

namespace {

// What each accessible event told, for events of one object.
struct HeardEvent {
    QAccessible::Event Type;
    QString Value;
};
// Qt takes a plain function as the update handler, which cannot capture anything, so the record
// and the object listened to live at namespace scope. A test has to clear the one and set the
// other before it installs the handler, and to remove the handler when it is done.
std::vector<HeardEvent> heardEvents;
QObject* listenedTo = nullptr;

void hear(QAccessibleEvent* event) {
    if (event->object() != listenedTo) {
        return;
    }
    QString value;
    // Only events of this type are of the class cast to below. The others are recorded with an
    // empty value.
    if (event->type() == QAccessible::ValueChanged) {
        value = static_cast<QAccessibleValueChangeEvent*>(event)->value().toString();
    }
    heardEvents.push_back({event->type(), value});
}

} // namespace

namespace {

// What a screen reader hears of the structure list: each status cell's event, read as it arrives.
struct HeardCell {
    int Row;
    QString Text;
    QString Description;
};
// Filled by hearCellsAndProgress and cleared by the test, not by the handler.
std::vector<HeardCell> heardCells;
// And of the progress display: its texts, with when they came.
struct HeardProgress {
    QString Text;
    std::chrono::steady_clock::time_point When;
};
std::vector<HeardProgress> heardProgress;

// Sorts two kinds of events: value changes of the object listened to go into heardProgress with
// their time, name changes of table cells into heardCells. Everything else is dropped.
void hearCellsAndProgress(QAccessibleEvent* event) {
    if (event->type() == QAccessible::ValueChanged && event->object() == listenedTo) {
        heardProgress.push_back(
            {static_cast<QAccessibleValueChangeEvent*>(event)->value().toString(),
             std::chrono::steady_clock::now()});
        return;
    }
    QAccessibleInterface* cell = event->accessibleInterface();
    if (event->type() != QAccessible::NameChanged || cell == nullptr ||
        cell->tableCellInterface() == nullptr) {
        return;
    }
    // The texts are read now and not after the search, because a reader asks on arrival: the cell
    // must already hold its result when the event is sent.
    heardCells.push_back({cell->tableCellInterface()->rowIndex(), cell->text(QAccessible::Name),
                          cell->text(QAccessible::Description)});
}

} // namespace

// Each row's result reaches the bus as an event of its own status cell, once and in the order of
// the results, its text readable on arrival however fast the next one comes; the progress
// display's text reaches it at most once a second and at the end.
void WindowTest::everyResultIsHeardOnceInOrder() {
    writeExampleSite();
    test::TempDir site;
    test::writeChainSite(site, 20000);
    openWindow();
    TfrmMaschenwart& w = *window_;
    loadStructures({"kante.stf", "lang.stf", "pfad.stf"});
    clickAndWait(w.loadSites);
    heardCells.clear();
    setAccessibleUpdate(hearCellsAndProgress);
    // listenedTo is null during this search, so only the cells matter here; the progress display
    // is looked at below.
    clickAndWait(w.searchAllStructures);
    setAccessibleUpdate(nullptr);
    const std::vector<std::tuple<int, QString, QString>> expected = {
        {0, "enthalten", "0 → 0.html, 1 → b.html"},
        {1, "nicht enthalten", ""},
        {2, "enthalten", "0 → 0.html, 1 → b.html, 2 → C.html"},
    };
    // Three results, three events: the passing status "wird getestet" must not appear as an event
    // of a cell.
    QCOMPARE(heardCells.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& [row, text, description] = expected[i];
        QCOMPARE(heardCells[i].Row, row);
        QCOMPARE(heardCells[i].Text, text);
        QCOMPARE(heardCells[i].Description, description);
    }

    type(w.startFileName, QString::fromStdString(site.file("0.html")));
    heardProgress.clear();
    listenedTo = w.workProgress;
    setAccessibleUpdate(hearCellsAndProgress);
    clickAndWait(w.loadSites);
    // The last text may be announced after the work has ended, so it is waited for. The tooltip
    // holds the text in full, whereas the bar may show it cut.
    QTRY_VERIFY(!heardProgress.empty() && heardProgress.back().Text == w.workProgress->toolTip());
    setAccessibleUpdate(nullptr);
    listenedTo = nullptr;
    for (std::size_t i = 0; i < heardProgress.size(); ++i) {
        QVERIFY2(heardProgress[i].Text.startsWith(QStringLiteral("Seiten eingelesen: ")),
                 qPrintable(heardProgress[i].Text));
        // The last comes at the end, whenever that is.
        if (i > 0 && i + 1 < heardProgress.size()) {
            // The gap is checked between neighbours except for the last pair. With texts at 0.0,
            // 1.1, 2.1 and 2.3 seconds the last gap of 0.2 is allowed.
            QVERIFY(heardProgress[i].When - heardProgress[i - 1].When >= std::chrono::seconds(1));
        }
    }
    QCOMPARE(QAccessible::queryAccessibleInterface(w.workProgress)->text(QAccessible::Description),
             w.workProgress->toolTip());
}

void WindowTest::resultsAreAnnounced() {
    writeExampleSite();
    QDir(dir_->path()).mkdir(QStringLiteral("aus"));
    openWindow();
    TfrmMaschenwart& w = *window_;
    loadStructures({"kante.stf", "lang.stf"});
    clickAndWait(w.loadSites);
    heardEvents.clear();
    listenedTo = w.workProgress;
    // Installed only now, so that the texts of the read before are not in the record.
    setAccessibleUpdate(hear);
    clickAndWait(w.searchAllStructures);
    type(w.aimDirectory, QStringLiteral("aus"));
    type(w.siteCount, QStringLiteral("4"));
    clickAndWait(w.createSelectedStructure);
    setAccessibleUpdate(nullptr);
    listenedTo = nullptr;

    QStringList told;
    for (const HeardEvent& event : heardEvents) {
        if (event.Type == QAccessible::ValueChanged) {
            told.append(event.Value);
        }
    }
    // A search tells its beginning and its result for each structure, in the order of the rows.
    // Writing four pages is so quick that only the final count is told.
    QCOMPARE(told, (QStringList{"Kante: wird getestet", "Kante: enthalten (0 → 0.html, 1 → b.html)",
                                "Lang: wird getestet", "Lang: nicht enthalten",
                                "Seiten geschrieben: 4 von 4"}));
    // The same text reaches a reader that asks for the display's description.
    QCOMPARE(QAccessible::queryAccessibleInterface(w.workProgress)->text(QAccessible::Description),
             QStringLiteral("Seiten geschrieben: 4 von 4"));
    QCOMPARE(w.workProgress->text(), QStringLiteral("Seiten geschrieben: 4 von 4"));
}

namespace {

// What the picture window shows a screen reader: its role, name and description.
struct TPictureSeen {
    QAccessible::Role Role;
    QString Name;
    QString Description;
};

TPictureSeen seen(QWidget* view) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view);
    return {accessible->role(), accessible->text(QAccessible::Name),
            accessible->text(QAccessible::Description)};
}

} // namespace

// Every work of the window runs on the one thread the worker was made with; stopping it waits
// for the running work without letting the GUI thread's events through, and a call the work
// makes to the GUI thread meanwhile is not made but ends the work as cancelled.
void WindowTest::worksShareOneThreadThatStopsWithoutEvents() {
    // Stands in for the window as the receiver of the worker's calls. Both are held by pointer so
    // that the test can destroy them at chosen moments.
    auto gui = std::make_unique<QObject>();
    auto worker = std::make_unique<TWorkThread>(*gui, [](const std::string&, auto, auto) {});
    std::vector<const QThread*> threads;
    for (int work = 0; work < 2; ++work) {
        bool done = false;
        const QThread* ranOn = nullptr;
        // The first function runs on the worker's thread, the second gets the outcome: a null
        // exception_ptr means success. ranOn is read only after done has been seen.
        worker->start([&ranOn](TProgress&) { ranOn = QThread::currentThread(); },
                      [&done](const std::exception_ptr& failure) { done = !failure; });
        QTRY_VERIFY(done);
        threads.push_back(ranOn);
    }
    // The thread is the same for both works and is not the one the test runs on.
    QCOMPARE(threads.at(0), &worker->thread());
    QCOMPARE(threads.at(1), &worker->thread());
    QVERIFY(threads.at(0) != QThread::currentThread());

    // Written on one thread and read on the other, hence atomic.
    std::atomic<bool> calling = false;
    std::atomic<bool> called = false;
    std::atomic<bool> cancelled = false;
    worker->start(
        [&](TProgress&) {
            calling = true;
            try {
                worker->callOnGuiThread([&called] { called = true; });
            } catch (const TCancelled&) {
                cancelled = true;
            }
        },
        [](const std::exception_ptr&) {});
    // Sleeps without processing events. With QTest::qWait the call could be delivered to this
    // thread, and the case under test would not arise.
    while (!calling) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // calling is set just before the call, so this gives the work time to be inside
    // callOnGuiThread when it is stopped.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    worker->stop(); // would wait for ever if it waited for the call
    // stop() has waited for the work, so the flag is final here: the waiting call ended with
    // TCancelled and not with a result.
    QVERIFY(cancelled);
    worker.reset();
    gui.reset(); // with the call still queued for it
    QVERIFY(!called);
}

// Closing the window asks its work to stop; the work ends, leaving no site.
void WindowTest::closingTheWindowStopsItsWork() {
    test::TempDir site;
    test::writeChainSite(site, 20000);
    openWindow();
    TfrmMaschenwart& w = *window_;
    type(w.startFileName, QString::fromStdString(site.file("0.html")));
    click(w.loadSites);
    QCOMPARE(w.state().busyWith(), TBusy::Reading);
    // Closing only hides the window and asks the work to end; the object stays, so its state can
    // still be read below.
    w.close();
    waitForWork();
    // This window had not read any site before, so null means that the interrupted read has left
    // nothing.
    QCOMPARE(w.state().sites().Files, nullptr);
    QVERIFY(dialogs_->Errors.isEmpty());
}

// A text longer than the progress bar is cut with "…" on one line, whole in its tooltip; with
// room enough it stands whole.
void WindowTest::progressTextFitsItsBar() {
    writeExampleSite();
    openWindow();
    TfrmMaschenwart& w = *window_;
    loadStructures({"pfad.stf"});
    clickAndWait(w.loadSites);
    clickAndWait(w.searchAllStructures);
    const QString whole = QStringLiteral("Pfad: enthalten (0 → 0.html, 1 → b.html, 2 → C.html)");
    QCOMPARE(w.workProgress->toolTip(), whole);
    // format() is the text drawn on the bar, perhaps shortened, while toolTip() keeps the whole
    // one. The width is measured with the bar's own font against the room inside its frame.
    const auto fits = [&w] {
        return w.workProgress->fontMetrics().horizontalAdvance(w.workProgress->format()) <=
               w.workProgress->contentsRect().width();
    };
    QVERIFY(w.workProgress->format().endsWith(QStringLiteral("…")));
    QVERIFY(fits());
    // The text has to be fitted anew at every change of size: whole again when the window is wide,
    // cut again when it is narrow.
    window_->resize(1200, 567);
    QTRY_COMPARE(w.workProgress->format(), whole);
    window_->resize(500, 567);
    QTRY_VERIFY(w.workProgress->format().endsWith(QStringLiteral("…")));
    QVERIFY(fits());
}

// F1 opens a short help beside the window, from the window or the picture: the panels, the way
// to begin, the working folder by its name, the manual; no designed control moves.
void WindowTest::helpOpensOnF1() {
    openWindow();
    TfrmMaschenwart& w = *window_;
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Remembered before the help opens, to show that the help does not take any room from the
    // list.
    const QRect list = w.structureList->geometry();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QTRY_VERIFY(w.HelpWindow != nullptr && w.HelpWindow->isVisible());
    QCOMPARE(w.HelpWindow->windowTitle(), QStringLiteral("Hilfe zu Knotenjagd"));
    // Found by its object name, so renaming the text widget of the help breaks this test.
    const auto* text = w.HelpWindow->findChild<QTextBrowser*>(QStringLiteral("helpText"));
    QVERIFY(text != nullptr);
    const QString shown = text->toPlainText();
    for (const QString& part :
         {QStringLiteral("Strukturverwaltung"), QStringLiteral("Struktursuche"),
          QStringLiteral("Seitenerzeugung"), QStringLiteral("man maschenwart"),
          QStringLiteral("Arbeitsordner: ") + QDir::currentPath()}) {
        QVERIFY2(shown.contains(part), qPrintable(part));
    }
    // The lookup gave a const pointer and the helper takes a plain one; the text is not changed.
    QCOMPARE(accessibleName(const_cast<QTextBrowser*>(text)),
             QStringLiteral("Hilfe zu Knotenjagd"));
    QCOMPARE(w.structureList->geometry(), list);
    w.HelpWindow->close();
    QVERIFY(!w.HelpWindow->isVisible());
}

// Each row's structure is drawn when it is selected, by keys as by the mouse: a node per vertex
// and an edge per step as the layout counted them, and its arrows for a screen reader.
void WindowTest::pictureFollowsTheSelection() {
    // The two lists of three numbers are the least counts of outgoing and incoming links per
    // vertex: 2 out for vertex 0 and 1 in for vertex 1. They lead to the marks looked for at the
    // end of the test.
    write("dreieck.stf", test::structureBytes(3, {2, 0, 0}, {0, 1, 0}, "Dreieck", {0, 1, 2, 0}));
    write("zwei.stf", test::structureBytes(5, "Zwei Pfade", {0, 1, -1, 2, 3, 4}));
    openWindow();
    TfrmMaschenwart& w = *window_;
    loadStructures({"dreieck.stf", "zwei.stf"});
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keySequence(QApplication::focusWidget(), QKeySequence::mnemonic(w.ShowPicture->text()));
    // A mnemonic presses its button after a moment, as a click shows it.
    QTRY_VERIFY(w.PictureWindow != nullptr && w.PictureWindow->isVisible());
    TPictureView* view = w.PictureWindow->view();
    // Loading selects no row, so the picture starts out empty and says so by its name.
    QCOMPARE(view->picture().Nodes, 0);
    QCOMPARE(seen(view).Name, QStringLiteral("Keine Struktur ausgewählt"));

    struct TRow {
        int Nodes;
        int Edges;
        QString Name;
        QString Description;
        QString Marks; // a text the SVG holds
    };
    // Repeated vertices count once, each step is an edge: 0, 1, 2, 0 has three nodes and three
    // edges. The second structure consists of the paths 0 → 1 and 2 → 3 → 4, which makes five
    // nodes and also three edges.
    const std::vector<TRow> rows = {
        {3, 3, "Bild der Struktur Dreieck", "0 → 1, 1 → 2, 2 → 0", "Anfang"},
        {5, 3, "Bild der Struktur Zwei Pfade", "0 → 1, 2 → 3, 3 → 4", "Pfad 2"},
    };
    w.structureList->setFocus();
    for (const TRow& row : rows) {
        // The first press selects the first row and the next one the second, so the rows of the
        // table follow the order of loading.
        QTest::keyClick(w.structureList, Qt::Key_Down);
        QCOMPARE(view->picture().Nodes, row.Nodes);
        QCOMPARE(view->picture().Edges, row.Edges);
        const TPictureSeen shown = seen(view);
        QCOMPARE(shown.Role, QAccessible::Graphic);
        QCOMPARE(shown.Name, row.Name);
        QCOMPARE(shown.Description, row.Description);
        QVERIFY(toQString(view->picture().Bytes).contains(row.Marks));
    }
    // The second of the triangle's minima is exempt (the vertex of the first step); the others
    // stand beside their vertices.
    QTest::keyClick(w.structureList, Qt::Key_Up);
    const QString svg = toQString(view->picture().Bytes);
    QVERIFY(!svg.contains(QStringLiteral("≥2 aus")));
    QVERIFY(svg.contains(QStringLiteral("≥1 ein")));
    // Unloading the selected row leaves nothing selected, and nothing drawn.
    click(w.deleteStructure);
    QCOMPARE(seen(view).Name, QStringLiteral("Keine Struktur ausgewählt"));
    QVERIFY(dialogs_->Errors.isEmpty());
}

// After "enthalten" the picture names the pages the structure was found on, its faint links
// among them beside the steps; after a new read, or for a row not contained, the plain structure.
void WindowTest::pictureShowsWhereTheStructureWasFound() {
    writeExampleSite();
    openWindow();
    TfrmMaschenwart& w = *window_;
    loadStructures({"kante.stf", "lang.stf"});
    clickAndWait(w.loadSites);
    selectRow(0);
    click(w.ShowPicture);
    TPictureView* view = w.PictureWindow->view();
    // Before any search the picture is the plain structure with its one step.
    QCOMPARE(view->picture().Edges, 1);
    // The picture window stays open during the search and is not opened again; the picture has to
    // renew itself when the status changes.
    clickAndWait(w.searchAllStructures);
    QCOMPARE(rowTexts(2), (QStringList{"enthalten", "nicht enthalten"}));
    // 0.html → b.html is the step; b.html links nowhere back, 0.html has no other link to b.
    const TPictureSeen found = seen(view);
    QCOMPARE(found.Name, QStringLiteral("Bild der Struktur Kante, gefunden auf der Website"));
    QCOMPARE(found.Description, QStringLiteral("0 (0.html) → 1 (b.html)"));
    const QString svg = toQString(view->picture().Bytes);
    QVERIFY(svg.contains(QStringLiteral("0.html")) && svg.contains(QStringLiteral("b.html")));
    QCOMPARE(view->picture().Nodes, 2);

    selectRow(1);
    QCOMPARE(seen(view).Description, QStringLiteral("0 → 1, 1 → 2, 2 → 3"));
    // The row was searched but not found, so no page name may remain from the picture of the row
    // before.
    QVERIFY(!toQString(view->picture().Bytes).contains(QStringLiteral(".html")));

    // A path of three found on 0.html, b.html and C.html, which link each other more: the other
    // links among them are faint.
    write("weg.stf", test::structureBytes(3, "Weg", {0, 1, 2}));
    // Now 0.html and b.html link to each other. With 0 → b, 0 → C, b → C, b → 0 and C → 0 there
    // are five links among the three pages, and only two of them are steps of the path.
    write("b.html", Page({"C.html", "0.html"}));
    loadStructures({"weg.stf"});
    clickAndWait(w.loadSites);
    clickAndWait(w.searchAllStructures);
    selectRow(2);
    QCOMPARE(rowTexts(2).at(2), QStringLiteral("enthalten"));
    QCOMPARE(view->picture().Nodes, 3);
    QVERIFY(view->picture().Edges > 2); // the two steps and the pages' other links
    QVERIFY(toQString(view->picture().Bytes).contains(QStringLiteral("stroke-dasharray")));

    clickAndWait(w.loadSites);
    // The new read makes the placement invalid, and the open picture falls back to the plain
    // structure without a new selection.
    QCOMPARE(seen(view).Description, QStringLiteral("0 → 1, 1 → 2"));
    QVERIFY(dialogs_->Errors.isEmpty());
}

// Ctrl+S in the picture window asks for a name and writes the picture there: PNG for a name
// ending in .png, SVG otherwise; a cancelled dialog writes nothing.
void WindowTest::pictureIsSavedAsSvgOrPng() {
    writeExampleSite();
    openWindow();
    TfrmMaschenwart& w = *window_;
    loadStructures({"pfad.stf"});
    selectRow(0);
    click(w.ShowPicture);
    QVERIFY(QTest::qWaitForWindowExposed(w.PictureWindow));
    QVERIFY(w.PictureWindow->saveAction()->shortcut() == QKeySequence(QKeySequence::Save));
    QCOMPARE(w.PictureWindow->saveAction()->text(), QStringLiteral("Bild speichern …"));
    const QDir dir(dir_->path());
    struct TCase {
        QString Name;
        QByteArray Begins;
    };
    // The expected beginnings tell the two formats apart: the XML declaration and the PNG
    // signature. "Bild.PNG" shows that the ending counts in capitals too, and a name without an
    // ending becomes SVG.
    for (const TCase& saved : {TCase{"bild.svg", "<?xml"}, TCase{"Bild.PNG", "\x89PNG\r\n\x1a\n"},
                               TCase{"ohne-endung", "<?xml"}}) {
        dialogs_->PictureFileName = dir.filePath(saved.Name);
        w.PictureWindow->saveAction()->trigger();
        QFile file(dialogs_->PictureFileName);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(saved.Name));
        QVERIFY2(file.readAll().startsWith(saved.Begins), qPrintable(saved.Name));
    }
    dialogs_->PictureFileName.clear();
    // Set back because the three saves above have already set it; true afterwards means that
    // Ctrl+S has opened the dialog.
    dialogs_->PictureAsked = false;
    QTest::keyClick(w.PictureWindow->view(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(dialogs_->PictureAsked);
    // Still just bild.svg and Bild.PNG. The file without an ending matches neither pattern, and
    // the cancelled dialog has added nothing.
    QCOMPARE(dir.entryList({QStringLiteral("*.svg"), QStringLiteral("*.PNG")}, QDir::Files).size(),
             2);
    // A folder at the name fails as every write does, in the error box.
    dialogs_->PictureFileName = dir.filePath(QStringLiteral("ordner"));
    // The folder takes the name chosen for the picture, so opening that name for writing must
    // fail.
    QVERIFY(dir.mkdir(QStringLiteral("ordner")));
    w.PictureWindow->saveAction()->trigger();
    QCOMPARE(dialogs_->Errors.size(), 1);
}

} // namespace kj

// Supplies main() with a QApplication, runs the tests and takes the names of single tests as
// arguments, which windowFitsSmallScreens uses when it starts this program again.
QTEST_MAIN(kj::WindowTest)
#include "window_test.moc"
