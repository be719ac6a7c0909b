// The real window, driven through its widgets as a user would.

#include "css/structure_search.h"
#include "maschenwart_u/maschenwart_u.h"
#include "maschenwart_u/panel_layout.h"
#include "maschenwart_u/qt_text.h"
#include "maschenwart_u/window_design.h"
#include "platform/record_files.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "types/text.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>

namespace kj {
namespace {

// The shape of the application's override cursor, -1 for none.
int overrideShape() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor == nullptr ? -1 : cursor->shape();
}

class RecordingDialogs : public TDialogs {
public:
    void showMessage(QWidget*, const QString& text) override {
        Messages.append(text);
        BoxCursors.push_back(overrideShape());
    }
    void showError(QWidget*, const QString& text) override {
        Errors.append(text);
        BoxCursors.push_back(overrideShape());
    }
    QStringList Messages;
    QStringList Errors;
    std::vector<int> BoxCursors; // the override cursor while each box was open
};

TStringList quotationLines() {
    TStringList lines;
    lines.setText(" <B>Verfasser</B>, 1850<br>\nErster Satz.\n <B>Andere</B><br>\nZweiter.\n");
    return lines;
}

constexpr auto& Page = test::pageLinkingTo;

} // namespace

class WindowTest : public QObject {
    Q_OBJECT

private slots:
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
    void waitCursorDuringLongCommandsOnly();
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

private:
    void write(const std::string& name, const std::string& bytes);
    void writeExampleSite();
    void openWindow();
    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    void type(QWidget* edit, const QString& text);
    // Types each name into the combo box and clicks "laden".
    void loadStructures(std::initializer_list<QString> names);
    QStringList rowTexts(int column) const;
    static QStringList entries(const QListView* list);
    static QStringList selectedRows(const QTreeView* list);

    std::unique_ptr<QTemporaryDir> dir_;
    QString previousDir_;
    std::unique_ptr<TQuotationSource> quotations_;
    std::unique_ptr<RecordingDialogs> dialogs_;
    std::unique_ptr<TfrmMaschenwart> window_;
};

void WindowTest::initTestCase() {
    // The test's locale has no translation of Qt's texts: German, as for such a user.
    installQtTranslations(QLocale::c());
}

void WindowTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    previousDir_ = QDir::currentPath();
    QDir::setCurrent(dir_->path());
    quotations_ = std::make_unique<TQuotationSource>(quotationLines(), 3);
    dialogs_ = std::make_unique<RecordingDialogs>();
}

void WindowTest::cleanup() {
    window_.reset();
    QDir::setCurrent(previousDir_);
    dir_.reset();
}

void WindowTest::write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = std::filesystem::path(dir_->path().toStdString()) / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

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
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void WindowTest::loadStructures(std::initializer_list<QString> names) {
    for (const QString& name : names) {
        type(window_->structureFileName, name);
        click(window_->loadStructure);
    }
}

void WindowTest::type(QWidget* edit, const QString& text) {
    if (auto* line = qobject_cast<QLineEdit*>(edit)) {
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Delete);
    } else if (auto* combo = qobject_cast<QComboBox*>(edit)) {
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
    for (const QModelIndex& row : list->selectionModel()->selectedRows(1)) {
        names.append(row.data().toString());
    }
    return names;
}

void WindowTest::layoutAsDesigned() {
    openWindow();
    TfrmMaschenwart& w = *window_;
    QCOMPARE(w.objectName(), QStringLiteral("frmMaschenwart"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Aufgabe 2: Knotenjagd"));
    const TWindowDesign& design = WindowDesign;
    QCOMPARE(w.size(), design.WindowSize);
    QCOMPARE(w.Panel1->geometry(), QRect(QPoint(0, 0), design.Panel1));
    QCOMPARE(w.Splitter1->geometry(), QRect(0, 169, 617, 3));
    QCOMPARE(w.Panel2->geometry(), QRect(QPoint(0, 172), design.Panel2));
    QCOMPARE(w.Splitter2->geometry(), QRect(0, 459, 617, 3));
    QCOMPARE(w.Panel3->geometry(), QRect(QPoint(0, 462), design.Panel3));

    const std::vector<std::pair<QWidget*, QRect>> places = {
        {w.structureList, design.StructureList},
        {w.structureFileName, design.StructureFileName},
        {w.loadStructure, design.LoadStructure},
        {w.deleteStructure, design.DeleteStructure},
        {w.startFileName, design.StartFileName},
        {w.loadSites, design.LoadSites},
        {w.LinksAreNotOriented, design.LinksAreNotOriented},
        // Panel2Resize has run once on showing: 617 div 2 - 10 wide.
        {w.filesInSite, {8, 96, 298, 155}},
        {w.linksInFile, {311, 96, 298, 155}},
        {w.searchSelectedStructure, design.SearchSelectedStructure},
        {w.searchAllStructures, design.SearchAllStructures},
        {w.aimDirectory, design.AimDirectory},
        {w.siteCount, design.SiteCount},
        {w.createSelectedStructure, design.CreateSelectedStructure},
        {w.donotCreateOtherStructures, design.DonotCreateOtherStructures},
    };
    for (const auto& [control, rect] : places) {
        QCOMPARE(control->geometry(), rect);
        QCOMPARE(window_->findChild<QWidget*>(control->objectName()), control);
    }
    QCOMPARE(w.Label2->pos(), QPoint(311, 81));
    const std::vector<std::pair<QLabel*, QPoint>> labels = {
        {w.Label1, design.Label1}, {w.Label3, design.Label3}, {w.Label4, design.Label4},
        {w.Label5, design.Label5}, {w.Label6, design.Label6}, {w.Label7, design.Label7},
        {w.Label8, design.Label8}, {w.Label9, design.Label9},
    };
    for (const auto& [label, corner] : labels) {
        QCOMPARE(label->pos(), corner);
        QCOMPARE(label->size(), label->sizeHint());
    }
    QVERIFY(w.Label1->font().bold());
    QVERIFY(!w.Label5->font().bold());

    QCOMPARE(w.loadStructure->text(), QStringLiteral("laden"));
    QCOMPARE(w.deleteStructure->text(), QStringLiteral("entladen"));
    QCOMPARE(w.Label2->text(), QStringLiteral("Links auf der ausgewählten Seite::"));
    QCOMPARE(w.startFileName->text(), QStringLiteral("0.html"));
    QCOMPARE(w.siteCount->text(), QStringLiteral("10"));
    QCOMPARE(w.aimDirectory->text(), QString());
    QVERIFY(!w.LinksAreNotOriented->isChecked());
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

    const QList<QWidget*> order = {w.loadStructure,
                                   w.structureList,
                                   w.deleteStructure,
                                   w.structureFileName,
                                   w.loadSites,
                                   w.startFileName,
                                   w.filesInSite,
                                   w.linksInFile,
                                   w.LinksAreNotOriented,
                                   w.searchSelectedStructure,
                                   w.searchAllStructures,
                                   w.aimDirectory,
                                   w.siteCount,
                                   w.createSelectedStructure,
                                   w.donotCreateOtherStructures};
    for (qsizetype i = 0; i + 1 < order.size(); ++i) {
        QWidget* next = order[i]->nextInFocusChain();
        // Labels take no focus, and the parts of a control (a combo box's line edit, a list's
        // scroll bars) sit between it and the next control.
        while (order[i]->isAncestorOf(next) || (next->focusPolicy() & Qt::TabFocus) == 0) {
            next = next->nextInFocusChain();
        }
        QCOMPARE(next, order[i + 1]);
    }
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
        QVERIFY(control->accessibleName().isEmpty());
    }
}

void WindowTest::resizingKeepsTheLowerPanels() {
    openWindow();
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

    window_->resize(618, 567);
    QTRY_COMPARE(window_->size(), QSize(618, 567));
    QCOMPARE(w.filesInSite->width(), 299);
    QCOMPARE(w.linksInFile->x(), 312);
}

void WindowTest::splittersResizeThePanelBelow() {
    openWindow();
    TfrmMaschenwart& w = *window_;
    const auto drag = [](QWidget* bar, int dy) {
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(10, 1));
        QTest::mouseMove(bar, QPoint(10, 1 + dy / 2));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(10, 1 + dy));
    };
    drag(w.Splitter1, -50);
    QCOMPARE(w.Panel1->height(), 119);
    QCOMPARE(w.Panel2->geometry(), QRect(0, 122, 617, 337));
    QCOMPARE(w.Panel3->geometry(), QRect(0, 462, 617, 105));
    QCOMPARE(w.filesInSite->height(), 205);

    drag(w.Splitter2, -40);
    QCOMPARE(w.Panel1->height(), 79);
    QCOMPARE(w.Panel2->geometry(), QRect(0, 82, 617, 337));
    QCOMPARE(w.Panel3->geometry(), QRect(0, 422, 617, 145));

    drag(w.Splitter2, -500); // Panel1 keeps 30 pixels
    QCOMPARE(w.Panel1->height(), 30);
    QCOMPARE(w.Panel2->height(), 337);
    QCOMPARE(w.Panel3->height(), 194);

    drag(w.Splitter1, 1000); // the dragged panel keeps 30 pixels
    QCOMPARE(w.Panel2->height(), 30);
    QCOMPARE(w.Panel3->height(), 194);
    QCOMPARE(w.Panel1->height(), 567 - 30 - 194 - 6);
}

void WindowTest::loadReadAndSearch() {
    writeExampleSite();
    openWindow();
    TfrmMaschenwart& w = *window_;
    QCOMPARE(w.structureFileName->count(), 3);
    QCOMPARE(w.structureFileName->itemText(0), QStringLiteral("kante.stf"));

    loadStructures({"pfad.stf", "lang.stf", "kante.stf"});
    QCOMPARE(rowTexts(0), (QStringList{"Pfad", "Lang", "Kante"}));
    QCOMPARE(rowTexts(1), (QStringList{"pfad.stf", "lang.stf", "kante.stf"}));
    QCOMPARE(rowTexts(2), (QStringList{"", "", ""}));
    QVERIFY(selectedRows(w.structureList).isEmpty());

    click(w.loadSites);
    QCOMPARE(entries(w.filesInSite), (QStringList{"0.html (0)", "b.html (1)", "C.html (2)"}));
    QVERIFY(!w.filesInSite->selectionModel()->hasSelection());

    const QModelIndex first = w.filesInSite->model()->index(0, 0);
    QTest::mouseClick(w.filesInSite->viewport(), Qt::LeftButton, {},
                      w.filesInSite->visualRect(first).center());
    QCOMPARE(entries(w.linksInFile), (QStringList{"b.html", "C.html"}));
    QTest::keyClick(w.filesInSite, Qt::Key_Down);
    QCOMPARE(entries(w.linksInFile), (QStringList{"C.html"}));

    QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
    click(w.searchAllStructures);
    QCOMPARE(rowTexts(2), (QStringList{"enthalten", "nicht enthalten", "enthalten"}));
    TMemoryTrace trace;
    ContainsStructure(*readStructureFile("kante.stf"), w.state().sites(),
                      TSearchMode::WalkThenDecide, trace);
    QCOMPARE(QGuiApplication::clipboard()->text(), toQString(trace.text()));
    QVERIFY(!trace.text().empty());

    // A new read empties every status.
    click(w.loadSites);
    QCOMPARE(rowTexts(2), (QStringList{"", "", ""}));
    QCOMPARE(entries(w.linksInFile), (QStringList{"C.html"}));

    click(w.searchSelectedStructure);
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
    type(w.structureFileName, QStringLiteral("x"));
    QTest::mouseClick(w.structureList->viewport(), Qt::LeftButton, {},
                      w.structureList->visualRect(second).center());
    QCOMPARE(w.structureFileName->currentText(), QStringLiteral("lang.stf"));

    click(w.loadStructure);
    QCOMPARE(dialogs_->Messages, QStringList{"Struktur schon in der Liste enthalten"});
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
    click(w.loadStructure);
    QCOMPARE(dialogs_->Messages, QStringList{"Struktur nicht vorhanden"});
    type(w.startFileName, QStringLiteral("fehlt.html"));
    click(w.loadSites);
    QCOMPARE(dialogs_->Errors, QStringList{"Datei fehlt.html kann nicht geöffnet werden"});
    // The window stays usable.
    type(w.structureFileName, QStringLiteral("auch-nicht.stf"));
    click(w.loadStructure);
    QCOMPARE(dialogs_->Messages.size(), 2);
}

void WindowTest::generationAppendsTheSlash() {
    writeExampleSite();
    QDir(dir_->path()).mkdir(QStringLiteral("aus"));
    openWindow();
    TfrmMaschenwart& w = *window_;
    type(w.structureFileName, QStringLiteral("kante.stf"));
    click(w.loadStructure);
    type(w.aimDirectory, QStringLiteral("aus"));
    type(w.siteCount, QStringLiteral("4"));
    click(w.createSelectedStructure);
    QCOMPARE(w.aimDirectory->text(), QStringLiteral("aus/"));
    QCOMPARE(QDir(dir_->path() + "/aus").entryList(QDir::Files),
             (QStringList{"0.html", "1.html", "2.html", "3.html"}));
    QCOMPARE(selectedRows(w.structureList), QStringList{"kante.stf"});

    type(w.siteCount, QStringLiteral("12 "));
    click(w.createSelectedStructure);
    QCOMPARE(dialogs_->Errors, QStringList{"'12 ' ist kein gültiger Integerwert"});
}

void WindowTest::pagesFillColumnsWhenThePanelResizes() {
    std::vector<std::string> links;
    for (int i = 1; i < 40; ++i) {
        links.push_back(std::to_string(i) + ".html");
        write(links.back(), Page({}));
    }
    write("0.html", Page(links));
    openWindow();
    TfrmMaschenwart& w = *window_;
    click(w.loadSites);
    QCOMPARE(w.filesInSite->model()->rowCount(), 40);
    QVERIFY(!w.filesInSite->isWrapping()); // the read does not recompute the columns

    window_->resize(700, 567);
    QTRY_COMPARE(w.filesInSite->width(), 340);
    // The widest entry as the list draws it, its padding included.
    int widest = 0;
    for (int i = 0; i < 40; ++i) {
        widest = std::max(
            widest, w.filesInSite->sizeHintForIndex(w.filesInSite->model()->index(i, 0)).width());
    }
    QVERIFY(widest > QFontMetrics(w.filesInSite->font()).horizontalAdvance("39.html (39)"));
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
        list->viewport()->installEventFilter(this);
    }
    std::vector<QStringList> Seen;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            QStringList statuses;
            const QAbstractItemModel* rows = list_->model();
            for (int i = 0; i < rows->rowCount(); ++i) {
                statuses.append(rows->index(i, 2).data().toString());
            }
            Seen.push_back(statuses);
        }
        return false;
    }

private:
    QTreeView* list_;
};

void WindowTest::statusIsPaintedBeforeEachSearch() {
    writeExampleSite();
    openWindow();
    TfrmMaschenwart& w = *window_;
    loadStructures({"pfad.stf", "lang.stf"});
    click(w.loadSites);
    QTest::qWait(50);
    PaintedStatuses painted(w.structureList);
    click(w.searchAllStructures);
    const std::vector<QStringList> expected = {{"wird getestet", ""},
                                               {"enthalten", "wird getestet"}};
    for (const QStringList& statuses : expected) {
        QVERIFY2(std::find(painted.Seen.begin(), painted.Seen.end(), statuses) !=
                     painted.Seen.end(),
                 qPrintable(statuses.join(QStringLiteral(", "))));
    }
}

void WindowTest::aNameThatIsNotUtf8LoadsFromTheList() {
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
    QTest::keyClick(w.structureFileName, Qt::Key_Down);
    QCOMPARE(w.structureFileName->currentText(), QStringLiteral("ähnlich.stf"));
    click(w.loadStructure);
    QCOMPARE(dialogs_->Messages.size(), 1);
    QCOMPARE(rowTexts(0), QStringList{"Ähnlich"});
    QCOMPARE(w.state().rows().at(0).FileName, "\xE4hnlich.stf");
}

void WindowTest::waitCursorDuringLongCommandsOnly() {
    writeExampleSite();
    write("punkt.stf", test::structureBytes(1, "Punkt", {0})); // occurs in every site
    openWindow();
    TfrmMaschenwart& w = *window_;
    loadStructures({"kante.stf", "punkt.stf"});
    click(w.loadSites);
    QCOMPARE(overrideShape(), -1);

    // Each search empties the clipboard when it begins and puts its trace there before it ends.
    std::vector<int> whileSearching;
    const QMetaObject::Connection watch =
        connect(QGuiApplication::clipboard(), &QClipboard::dataChanged,
                [&whileSearching] { whileSearching.push_back(overrideShape()); });
    click(w.searchAllStructures);
    disconnect(watch);
    QCOMPARE(whileSearching, std::vector<int>(4, Qt::WaitCursor));
    QCOMPARE(overrideShape(), -1);

    // The box of a generation waits for the user, with the arrow; then the pages are written.
    type(w.siteCount, QStringLiteral("4"));
    click(w.createSelectedStructure);
    QCOMPARE(dialogs_->Messages.size(), 1);
    QCOMPARE(dialogs_->BoxCursors, std::vector<int>{Qt::ArrowCursor});
    QCOMPARE(overrideShape(), -1);

    // A read that fails has its cursor back before the error box.
    type(w.startFileName, QStringLiteral("fehlt.html"));
    click(w.loadSites);
    QCOMPARE(dialogs_->Errors, QStringList{"Datei fehlt.html kann nicht geöffnet werden"});
    QCOMPARE(dialogs_->BoxCursors, (std::vector<int>{Qt::ArrowCursor, -1}));
    QCOMPARE(overrideShape(), -1);

    // Loading a structure is quick and shows no wait cursor, not even for its box.
    type(w.structureFileName, QStringLiteral("fehlt.stf"));
    click(w.loadStructure);
    QCOMPARE(dialogs_->BoxCursors, (std::vector<int>{Qt::ArrowCursor, -1, -1}));
}

QString accessibleName(QObject* object) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    return accessible == nullptr ? QStringLiteral("(none)") : accessible->text(QAccessible::Name);
}

void WindowTest::screenReaderNamesEveryList() {
    openWindow();
    TfrmMaschenwart& w = *window_;
    const std::vector<std::pair<QWidget*, QString>> named = {
        {w.structureList, QStringLiteral("Strukturverwaltung")},
        {w.filesInSite, QStringLiteral("Seiten innerhalb der Website:")},
        {w.linksInFile, QStringLiteral("Links auf der ausgewählten Seite::")},
        {w.Panel1, QStringLiteral("Strukturverwaltung")},
        {w.Panel2, QStringLiteral("Struktursuche")},
        {w.Panel3, QStringLiteral("Seitenerzeugung")},
        {w.loadStructure, QStringLiteral("laden")},
        {w.LinksAreNotOriented, QStringLiteral("Links als ungerichtet betrachten")},
    };
    for (const auto& [control, name] : named) {
        QCOMPARE(accessibleName(control), name);
    }
    // No control is known by its object name.
    for (QWidget* control : w.findChildren<QWidget*>()) {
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
    for (const QString typed : {"", "kante.stf", "x"}) {
        type(w.structureFileName, typed);
        QCOMPARE(combo->text(QAccessible::Name), QStringLiteral("Strukturdatei:"));
        QCOMPARE(combo->text(QAccessible::Value), typed);
    }
    QCOMPARE(accessibleName(w.structureFileName->lineEdit()), QStringLiteral("Strukturdatei:"));
    QVERIFY(combo->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::showMenuAction()));
}

void WindowTest::errorBoxIsTitledAsOne() {
    TDialogs dialogs;
    struct Seen {
        QString Title;
        QString Name;
        QString Button;
    };
    const auto showAndClose = [](const std::function<void()>& show) {
        Seen seen;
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
    QVERIFY(!message.Name.contains(QStringLiteral("Fehler")));
    QCOMPARE(error.Button, QStringLiteral("OK"));
}

void WindowTest::returnAndEnterPressTheFocusedButton() {
    writeExampleSite();
    openWindow();
    TfrmMaschenwart& w = *window_;
    type(w.structureFileName, QStringLiteral("kante.stf"));
    w.loadStructure->setFocus();
    QTest::keyClick(w.loadStructure, Qt::Key_Return);
    QCOMPARE(rowTexts(1), QStringList{"kante.stf"});
    w.deleteStructure->setFocus();
    QTest::keyClick(w.deleteStructure, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(rowTexts(1).isEmpty());
    w.loadSites->setFocus();
    QTest::keyClick(w.loadSites, Qt::Key_Enter);
    QCOMPARE(w.filesInSite->model()->rowCount(), 3);
    QVERIFY(dialogs_->Messages.isEmpty());
}

void WindowTest::arrowKeysStartAtTheFirstRow() {
    writeExampleSite();
    openWindow();
    TfrmMaschenwart& w = *window_;
    loadStructures({"pfad.stf", "lang.stf"});
    click(w.loadSites);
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
    write("start.html", Page({"a.html", "b.html", "c.html", "d.html", "unterordner/solo.html"}));
    for (const std::string name :
         {"a.html", "b.html", "c.html", "d.html", "unterordner/solo.html"}) {
        write(name, Page({}));
    }
    write("sub/leer.html", Page({}));
    openWindow();
    TfrmMaschenwart& w = *window_;
    type(w.startFileName, QStringLiteral("start.html"));
    click(w.loadSites);
    QCOMPARE(entries(w.filesInSite).last(), QStringLiteral("unterordner/solo.html (5)"));
    window_->resize(618, 567); // the panel changes size, which lays the pages out anew
    window_->resize(617, 567);
    QTRY_COMPARE(w.filesInSite->width(), 298);
    const int k = w.state().columnCount();
    QVERIFY(k >= 1);
    QVERIFY(w.filesInSite->isWrapping());
    const int column = w.filesInSite->gridSize().width();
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
    click(w.loadSites);
    click(w.searchAllStructures);
    const QModelIndex status = w.structureList->model()->index(0, 2);
    QCOMPARE(status.data().toString(), QStringLiteral("enthalten"));
    QCOMPARE(status.data(Qt::ToolTipRole).toString(), QStringLiteral("0 → 0.html, 1 → b.html"));
}

void WindowTest::openComboListShowsItsEntries() {
    write("gabel.stf", test::structureBytes(3, "Gabel", {0, 1, -1, 0, 2}));
    write("dreieck.stf", test::structureBytes(3, "Dreieck", {0, 1, 2, 0}));
    openWindow();
    TfrmMaschenwart& w = *window_;
    QAccessibleInterface* combo = QAccessible::queryAccessibleInterface(w.structureFileName);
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
    QTest::keyClick(w.structureFileName, Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(w.structureFileName->view()->isVisible());
    QAccessibleInterface* open = list();
    QVERIFY(open != nullptr);
    QVERIFY(!open->state().invisible);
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
    QTest::keyClick(w.structureFileName->view(), Qt::Key_Down);
    QAccessibleInterface* focused = open->focusChild();
    QVERIFY(focused != nullptr);
    QCOMPARE(focused->text(QAccessible::Name), QStringLiteral("gabel.stf"));
    QVERIFY(focused->state().focused);
    QTest::keyClick(w.structureFileName->view(), Qt::Key_Return);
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
    click(w.loadSites);
    click(w.searchAllStructures);
    QCOMPARE(rowTexts(2), (QStringList{"enthalten", "nicht enthalten"}));
    const QString tip = QStringLiteral("0 → 0.html, 1 → b.html");

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(w.structureList);
    QAccessibleTableInterface* table = list->tableInterface();
    QVERIFY(table != nullptr);
    QCOMPARE(table->cellAt(0, 2)->text(QAccessible::Name), QStringLiteral("enthalten"));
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
    QToolTip::hideText();
    w.loadStructure->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(!QToolTip::isVisible());
    w.structureList->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), tip);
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
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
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

} // namespace

void WindowTest::everyVisibleObjectIsNamed() {
    writeExampleSite();
    openWindow();
    TfrmMaschenwart& w = *window_;
    loadStructures({"kante.stf"});
    click(w.loadSites);
    click(w.searchAllStructures);
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window_.get());

    for (const bool listOpen : {false, true}) {
        if (listOpen) {
            w.structureFileName->showPopup();
            QTRY_VERIFY(w.structureFileName->view()->isVisible());
        }
        std::vector<TAccessibleRow> rows;
        QStringList wrongParents;
        visibleEntries(root, QString(), rows, wrongParents);
        QString table;
        QStringList unnamed;
        for (const TAccessibleRow& row : rows) {
            table += QStringLiteral("%1 %2 %3 \"%4\"\n")
                         .arg(row.Path, row.Class, QString::number(row.Role), row.Name);
            // An item may be empty, as a status cell before the first search.
            if (!row.Class.isEmpty() && row.Name.trimmed().isEmpty()) {
                unnamed.append(row.Path + QLatin1Char(' ') + row.Class);
            }
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ") + "\n" + table));
        QVERIFY2(wrongParents.isEmpty(), qPrintable(wrongParents.join(", ") + "\n" + table));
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
            w.structureFileName->hidePopup();
        }
    }
}

} // namespace kj

QTEST_MAIN(kj::WindowTest)
#include "window_test.moc"
