#include "css/structure_search.h"
#include "maschenwart_u/qt_text.h"
#include "maschenwart_u/window_state.h"
#include "platform/record_files.h"
#include "support/case_name.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "types/error.h"
#include "types/structure.h"

#include <QAbstractItemModelTester>

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <tuple>

namespace kj {
namespace {

using test::structureBytes;
using Names = std::vector<std::string>;

// Records what the window would show; never opens a box.
class FakeServices : public TWindowServices, public TClipboard {
public:
    void showMessage(const std::string& text) override { messages.push_back(text); }
    void showError(const std::string& text) override { errors.push_back(text); }
    TClipboard& clipboard() override { return *this; }
    void setText(TMemoryFile text) override {
        if (clipboardFails) {
            throw errors::clipboard();
        }
        clipboardTexts.push_back(text.bytes());
    }
    void processPendingMessages() override {
        ++processed;
        if (duringProcessing) {
            duringProcessing();
        }
    }
    std::int32_t textWidth(std::string_view text) override {
        return charWidth * static_cast<std::int32_t>(text.size());
    }
    void editTextChanged(TEditText which) override { changedTexts.push_back(which); }

    Names messages;
    Names errors;
    Names clipboardTexts;
    int processed = 0;
    std::function<void()> duringProcessing;
    std::vector<TEditText> changedTexts;
    bool clipboardFails = false;
    std::int32_t charWidth = 6;
};

TStringList quotationLines() {
    TStringList lines;
    lines.setText(" <B>Verfasser</B>, 1850<br>\nErster Satz.\nZweiter Satz.\n"
                  " <B>Andere</B><br>\nDritter Satz.\n");
    return lines;
}

// A page whose body links to the given names.
constexpr auto& page = test::pageLinkingTo;

class WindowState : public testing::Test {
protected:
    void write(const std::string& name, const std::string& bytes) { dir.write(name, bytes); }
    // A structure of m vertices on one path 0, 1, ..., m - 1.
    void writeChain(const std::string& file, std::int32_t m, const std::string& name) {
        std::vector<std::int32_t> vertices;
        for (std::int32_t v = 0; v < m; ++v) {
            vertices.push_back(v);
        }
        write(file, structureBytes(m, name, vertices));
    }
    void run(void (TMaschenwartState::*handler)()) {
        state.runCommand([&] { (state.*handler)(); });
    }
    void load(const std::string& fileName) {
        state.setStructureFileName(fileName);
        run(&TMaschenwartState::loadStructureClick);
    }
    void unload(const std::string& fileName) {
        state.setStructureFileName(fileName);
        run(&TMaschenwartState::deleteStructureClick);
    }
    void readSite(const std::string& start = "0.html") {
        state.setStartFileName(start);
        run(&TMaschenwartState::loadSitesClick);
    }
    Names fileNames() const {
        Names names;
        for (const TStructureRow& row : state.rows()) {
            names.push_back(row.FileName);
        }
        return names;
    }
    Names statuses() const {
        Names names;
        for (const TStructureRow& row : state.rows()) {
            names.push_back(row.Status);
        }
        return names;
    }
    // The trace that a search of this structure file leaves on the clipboard.
    std::string traceOf(const std::string& fileName) const {
        TMemoryTrace trace;
        ContainsStructure(*readStructureFile(fileName), state.sites(), trace);
        return trace.text();
    }

    test::TempDir dir;
    test::WorkingDirectory cwd{dir.path()};
    TQuotationSource quotations{quotationLines(), 7};
    FakeServices services;
    TMaschenwartState state{services, quotations};
    // Every change of the models in every test is checked against the item-model rules.
    static constexpr auto fatal = QAbstractItemModelTester::FailureReportingMode::Fatal;
    QAbstractItemModelTester rowsTester{&state.structureRows(), fatal};
    QAbstractItemModelTester pagesTester{&state.filesInSite(), fatal};
    QAbstractItemModelTester linksTester{&state.linksInFile(), fatal};
};

TEST_F(WindowState, OffersStructureFilesOfTheWorkingDirectoryInNameOrder) {
    write("b.stf", "");
    write("A.STF", "");
    write("c.Stf", "");
    write(".versteckt.stf", "");
    write("x.stfx", "");
    write("notiz.txt", "");
    std::filesystem::create_directory(dir.file("ordner.stf"));
    std::filesystem::create_directory(dir.file("ordner"));
    run(&TMaschenwartState::FormCreate);
    EXPECT_EQ(state.structureFileNameList(), (Names{"A.STF", "b.stf", "c.Stf", "ordner.stf"}));
    EXPECT_EQ(state.structureFileName(), "");
    EXPECT_EQ(state.sites().Files, nullptr);
    EXPECT_TRUE(services.errors.empty());
}

TEST_F(WindowState, NoStructureFilesLeaveTheListEmpty) {
    run(&TMaschenwartState::FormCreate);
    EXPECT_TRUE(state.structureFileNameList().empty());
    EXPECT_TRUE(services.errors.empty());
}

TEST_F(WindowState, LoadingAppendsARowAsTypedWithoutSelectingIt) {
    write("pfad.stf", structureBytes(2, "Pfad", {0, 1}));
    write("unter/kreis.stf", structureBytes(2, "Kreis", {0, 1, 0}));
    write(".versteckt.stf", structureBytes(1, "Punkt", {0}));
    load("pfad.stf");
    load("unter/kreis.stf");
    load(dir.file(".versteckt.stf"));
    ASSERT_EQ(state.rows().size(), 3U);
    EXPECT_EQ(fileNames(), (Names{"pfad.stf", "unter/kreis.stf", dir.file(".versteckt.stf")}));
    EXPECT_EQ(state.rows()[0].Caption, "Pfad");
    EXPECT_EQ(state.rows()[1].Caption, "Kreis");
    EXPECT_EQ(state.rows()[1].Structure->VertexCount, 2);
    EXPECT_EQ(statuses(), (Names{"", "", ""}));
    EXPECT_EQ(state.selectedRow(), -1);
    EXPECT_EQ(state.structureFileName(), dir.file(".versteckt.stf"));
    EXPECT_TRUE(services.messages.empty());
}

TEST_F(WindowState, NoFileNoRow) {
    std::filesystem::create_directory(dir.file("ordner.stf"));
    for (const std::string name : {"fehlt.stf", "", "ordner.stf", "."}) {
        SCOPED_TRACE(name);
        services.messages.clear();
        load(name);
        EXPECT_EQ(services.messages, Names{"Struktur nicht vorhanden"});
        EXPECT_TRUE(state.rows().empty());
    }
    EXPECT_TRUE(services.errors.empty());
}

TEST_F(WindowState, SameFileNameFoldsOnlyAsciiCapitals) {
    write("test.stf", structureBytes(1, "T", {0}));
    write("Test.stf", structureBytes(1, "T", {0}));
    write("\xC3\x84.stf", structureBytes(1, "Gross", {0}));  // Ä in UTF-8
    write("\xC3\xA4.stf", structureBytes(1, "Klein", {0}));  // ä in UTF-8
    write("\xC4x.stf", structureBytes(1, "Gross1252", {0})); // Ä in code page 1252
    write("\xE4x.stf", structureBytes(1, "Klein1252", {0})); // ä in code page 1252
    load("test.stf");
    load("Test.stf");
    EXPECT_EQ(services.messages, Names{"Struktur schon in der Liste enthalten"});
    load("\xC3\x84.stf");
    load("\xC3\xA4.stf");
    load("\xC4x.stf");
    load("\xE4x.stf");
    EXPECT_EQ(services.messages.size(), 1U);
    EXPECT_EQ(fileNames(),
              (Names{"test.stf", "\xC3\x84.stf", "\xC3\xA4.stf", "\xC4x.stf", "\xE4x.stf"}));
}

TEST_F(WindowState, AFileThatFailsToLoadLeavesNoRow) {
    write("gut.stf", structureBytes(1, "Gut", {0}));
    write("kaputt.stf", structureBytes(3, "Kaputt", {0, 1, 2}).substr(0, 10));
    std::string expected;
    try {
        readStructureFile("kaputt.stf");
    } catch (const TError& error) {
        expected = error.what();
    }
    ASSERT_FALSE(expected.empty());
    load("gut.stf");
    load("kaputt.stf");
    EXPECT_EQ(services.errors, Names{expected});
    EXPECT_EQ(fileNames(), Names{"gut.stf"});
    // The window goes on: the same name is not taken as already loaded.
    write("kaputt.stf", structureBytes(1, "Repariert", {0}));
    load("kaputt.stf");
    EXPECT_EQ(fileNames(), (Names{"gut.stf", "kaputt.stf"}));
    EXPECT_TRUE(services.messages.empty());
}

TEST_F(WindowState, SelectingARowNamesItsFileForLoadingAndUnloading) {
    for (const std::string name : {"a.stf", "b.stf", "c.stf"}) {
        write(name, structureBytes(1, name, {0}));
        load(name);
    }
    state.setStructureFileName("etwas anderes");
    state.runCommand([&] { state.selectRow(1); });
    EXPECT_EQ(state.structureFileName(), "b.stf");
    load(state.structureFileName());
    EXPECT_EQ(services.messages, Names{"Struktur schon in der Liste enthalten"});
    run(&TMaschenwartState::deleteStructureClick);
    EXPECT_EQ(fileNames(), (Names{"a.stf", "c.stf"}));
    EXPECT_EQ(state.selectedRow(), -1);
    EXPECT_EQ(state.structureFileName(), "b.stf");
    // Loading it again gives a new row at the end.
    load("B.stf");
    EXPECT_EQ(services.messages.size(), 2U); // no file B.stf on this system
    load("b.stf");
    EXPECT_EQ(fileNames(), (Names{"a.stf", "c.stf", "b.stf"}));
    EXPECT_EQ(statuses(), (Names{"", "", ""}));
}

TEST_F(WindowState, UnloadingKeepsTheSelectionOnItsRow) {
    for (const std::string name : {"a.stf", "b.stf", "c.stf"}) {
        write(name, structureBytes(1, name, {0}));
        load(name);
    }
    state.runCommand([&] { state.selectRow(2); });
    unload("A.STF"); // the name comparison folds A to Z
    EXPECT_EQ(fileNames(), (Names{"b.stf", "c.stf"}));
    EXPECT_EQ(state.selectedRow(), 1);
    EXPECT_EQ(state.structureFileName(), "A.STF"); // a row that moves is not selected anew

    unload("fehlt.stf");
    EXPECT_EQ(fileNames(), (Names{"b.stf", "c.stf"}));
    EXPECT_TRUE(services.messages.empty());
    EXPECT_TRUE(services.errors.empty());

    // Losing the selection changes nothing.
    state.setStructureFileName("x");
    state.runCommand([&] { state.selectRow(-1); });
    EXPECT_EQ(state.structureFileName(), "x");
}

TEST_F(WindowState, TwoFilesWithTheSameStructureNameGiveTwoRows) {
    write("eins.stf", structureBytes(1, "Gleich", {0}));
    write("zwei.stf", structureBytes(2, "Gleich", {0, 1}));
    load("eins.stf");
    load("zwei.stf");
    ASSERT_EQ(state.rows().size(), 2U);
    EXPECT_EQ(state.rows()[0].Caption, state.rows()[1].Caption);
}

class WindowSite : public WindowState {
protected:
    void SetUp() override {
        // 0 -> 1, 2; 1 -> 2; 2 -> 0; 3 is not linked and not found.
        write("0.html", page({"b.html", "C.html"}));
        write("b.html", page({"C.html"}));
        write("C.html", page({"0.html"}));
        write("3.html", page({}));
        writeChain("pfad.stf", 3, "Pfad");   // contained
        writeChain("lang.stf", 4, "Lang");   // not contained: three pages only
        writeChain("kante.stf", 2, "Kante"); // contained
        write("punkt.stf", structureBytes(1, "Punkt", {0}));
    }
};

TEST_F(WindowSite, ReadingNumbersThePagesAndClearsEveryStatus) {
    load("pfad.stf");
    load("lang.stf");
    readSite();
    run(&TMaschenwartState::searchAllStructuresClick);
    EXPECT_EQ(statuses(), (Names{"enthalten", "nicht enthalten"}));
    load("kante.stf");
    readSite();
    EXPECT_EQ(state.filesInSiteEntries(), (Names{"0.html (0)", "b.html (1)", "C.html (2)"}));
    EXPECT_EQ(state.filesInSiteIndex(), -1);
    EXPECT_EQ(state.sites().Count, 3);
    EXPECT_EQ(statuses(), (Names{"", "", ""}));
    EXPECT_TRUE(services.errors.empty());
}

TEST_F(WindowSite, LinksOfTheSelectedPageAreSortedWithoutRegardToCase) {
    write("start.html", page({"z.html", "C.html", "b.html", "Ab.html"}));
    write("z.html", page({}));
    write("Ab.html", page({}));
    readSite("start.html");
    state.setFilesInSiteIndex(0);
    run(&TMaschenwartState::filesInSiteClick);
    EXPECT_EQ(state.linksInFileEntries(), (Names{"Ab.html", "b.html", "C.html", "z.html"}));

    // A new read keeps them until another page is selected.
    readSite("0.html");
    EXPECT_EQ(state.linksInFileEntries(), (Names{"Ab.html", "b.html", "C.html", "z.html"}));
    state.setFilesInSiteIndex(2);
    run(&TMaschenwartState::filesInSiteClick);
    EXPECT_EQ(state.linksInFileEntries(), Names{"0.html"});
    EXPECT_TRUE(services.errors.empty());
}

TEST_F(WindowSite, APageWithoutLinks) {
    readSite("3.html");
    EXPECT_EQ(state.filesInSiteEntries(), Names{"3.html (0)"});
    state.setFilesInSiteIndex(0);
    run(&TMaschenwartState::filesInSiteClick);
    EXPECT_TRUE(state.linksInFileEntries().empty());
}

TEST_F(WindowSite, UndirectedReadFollowsTheCheckBox) {
    state.setLinksAreNotOriented(true);
    readSite("b.html");
    state.setFilesInSiteIndex(0);
    run(&TMaschenwartState::filesInSiteClick);
    // b.html is linked from 0.html, which it reaches through C.html.
    EXPECT_EQ(state.linksInFileEntries(), (Names{"0.html", "C.html"}));
}

TEST_F(WindowSite, AFailedReadLeavesAnEmptySite) {
    load("pfad.stf");
    readSite();
    state.setFilesInSiteIndex(0);
    run(&TMaschenwartState::filesInSiteClick);
    run(&TMaschenwartState::searchAllStructuresClick);
    ASSERT_EQ(statuses(), Names{"enthalten"});

    readSite("fehlt.html");
    EXPECT_EQ(services.errors, Names{"Datei fehlt.html kann nicht geöffnet werden"});
    EXPECT_EQ(state.sites().Files, nullptr);
    EXPECT_EQ(state.sites().Count, 0);
    EXPECT_TRUE(state.sites().Links.empty());
    EXPECT_TRUE(state.filesInSiteEntries().empty());
    EXPECT_TRUE(state.linksInFileEntries().empty());
    EXPECT_EQ(statuses(), Names{""});

    // The window goes on with the empty site.
    services.clipboardTexts.clear();
    run(&TMaschenwartState::searchSelectedStructureClick);
    EXPECT_EQ(statuses(), Names{"nicht enthalten"});
    EXPECT_EQ(services.clipboardTexts, Names{""});
    EXPECT_EQ(services.errors.size(), 1U);
}

// The models as the views see them: three columns under their captions, the texts of the rows
// and entries, and the placement of a contained structure as the status cell's tooltip.
TEST_F(WindowSite, ModelsShowRowsEntriesAndThePlacement) {
    load("pfad.stf");
    load("lang.stf");
    readSite();
    run(&TMaschenwartState::searchAllStructuresClick);
    const QAbstractItemModel& rows = state.structureRows();
    ASSERT_EQ(rows.rowCount(), 2);
    ASSERT_EQ(rows.columnCount(), 3);
    const auto text = [&](int row, int column, int role = Qt::DisplayRole) {
        return rows.data(rows.index(row, column), role).toString().toStdString();
    };
    EXPECT_EQ(rows.headerData(0, Qt::Horizontal).toString().toStdString(), "Strukturname");
    EXPECT_EQ(rows.headerData(1, Qt::Horizontal).toString().toStdString(), "Strukturdatei");
    EXPECT_EQ(rows.headerData(2, Qt::Horizontal).toString().toStdString(), "Status");
    EXPECT_EQ(text(0, 0), "Pfad");
    EXPECT_EQ(text(0, 1), "pfad.stf");
    EXPECT_EQ(text(0, 2), "enthalten");
    EXPECT_EQ(text(0, 2, Qt::ToolTipRole), "0 → 0.html, 1 → b.html, 2 → C.html");
    // What the mouse shows as the tip, a screen reader reads as the cell's description.
    EXPECT_EQ(text(0, 2, Qt::AccessibleDescriptionRole), text(0, 2, Qt::ToolTipRole));
    EXPECT_EQ(text(1, 2), "nicht enthalten");
    EXPECT_EQ(text(1, 2, Qt::ToolTipRole), "");
    EXPECT_EQ(text(1, 2, Qt::AccessibleDescriptionRole), "");
    EXPECT_EQ(text(0, 1, Qt::ToolTipRole), "");
    EXPECT_EQ(text(0, 1, Qt::AccessibleDescriptionRole), "");
    const QAbstractItemModel& pages = state.filesInSite();
    ASSERT_EQ(pages.rowCount(), 3);
    EXPECT_EQ(pages.data(pages.index(2, 0)).toString().toStdString(), "C.html (2)");

    readSite(); // statuses and their tooltips go
    EXPECT_EQ(text(0, 2), "");
    EXPECT_EQ(text(0, 2, Qt::ToolTipRole), "");
    EXPECT_EQ(text(0, 2, Qt::AccessibleDescriptionRole), "");
}

TEST_F(WindowSite, ASearchThatFailsLeavesNoStatus) {
    load("pfad.stf");
    load("kante.stf");
    readSite();
    services.clipboardFails = true;
    run(&TMaschenwartState::searchAllStructuresClick);
    EXPECT_EQ(services.errors, Names{"Zwischenablage kann nicht geöffnet werden"});
    EXPECT_EQ(statuses(), (Names{"", ""})); // the command ends with the first row
}

TEST_F(WindowSite, CommandsTellTheWindowWhichEditTheyChanged) {
    load("pfad.stf");
    state.runCommand([&] { state.selectRow(0); });
    EXPECT_EQ(services.changedTexts, std::vector<TEditText>{TEditText::structureFileName});
    state.setAimDirectory("aus");
    state.setSiteCount("x");
    run(&TMaschenwartState::createSelectedStructureClick);
    EXPECT_EQ(services.changedTexts,
              (std::vector<TEditText>{TEditText::structureFileName, TEditText::aimDirectory}));
    run(&TMaschenwartState::createSelectedStructureClick); // the slash is there already
    EXPECT_EQ(services.changedTexts.size(), 2U);
}

TEST_F(WindowSite, SearchingBeforeAnyReadFindsNothing) {
    load("punkt.stf");
    run(&TMaschenwartState::searchSelectedStructureClick);
    EXPECT_EQ(statuses(), Names{"nicht enthalten"});
    EXPECT_EQ(services.clipboardTexts, Names{""});
}

TEST_F(WindowSite, SearchingTheSelectedRowSelectsTheFirstWhenNoneIs) {
    load("lang.stf");
    load("pfad.stf");
    readSite();
    Names seen;
    services.duringProcessing = [&] { seen = statuses(); };
    state.setStructureFileName("");
    run(&TMaschenwartState::searchSelectedStructureClick);
    EXPECT_EQ(seen, (Names{"wird getestet", ""}));
    EXPECT_EQ(state.selectedRow(), 0);
    EXPECT_EQ(state.structureFileName(), "lang.stf");
    EXPECT_EQ(statuses(), (Names{"nicht enthalten", ""}));
    EXPECT_EQ(services.clipboardTexts, Names{traceOf("lang.stf")});

    state.runCommand([&] { state.selectRow(1); });
    run(&TMaschenwartState::searchSelectedStructureClick);
    EXPECT_EQ(statuses(), (Names{"nicht enthalten", "enthalten"}));
    EXPECT_EQ(services.processed, 2);
}

TEST_F(WindowSite, SearchingAllLeavesTheLastTraceOnTheClipboard) {
    load("pfad.stf");
    load("lang.stf");
    load("kante.stf");
    readSite();
    std::vector<Names> seen;
    services.duringProcessing = [&] { seen.push_back(statuses()); };
    run(&TMaschenwartState::searchAllStructuresClick);
    EXPECT_EQ(seen, (std::vector<Names>{{"wird getestet", "", ""},
                                        {"enthalten", "wird getestet", ""},
                                        {"enthalten", "nicht enthalten", "wird getestet"}}));
    EXPECT_EQ(statuses(), (Names{"enthalten", "nicht enthalten", "enthalten"}));
    EXPECT_EQ(state.selectedRow(), -1);
    EXPECT_EQ(services.clipboardTexts,
              (Names{traceOf("pfad.stf"), traceOf("lang.stf"), traceOf("kante.stf")}));
    EXPECT_NE(traceOf("lang.stf"), traceOf("kante.stf"));
}

TEST_F(WindowSite, CommandsOnAnEmptyStructureListDoNothing) {
    readSite();
    run(&TMaschenwartState::searchSelectedStructureClick);
    run(&TMaschenwartState::searchAllStructuresClick);
    run(&TMaschenwartState::createSelectedStructureClick);
    EXPECT_TRUE(services.messages.empty());
    EXPECT_TRUE(services.errors.empty());
    EXPECT_TRUE(services.clipboardTexts.empty());
    EXPECT_EQ(services.processed, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("1.html")));
}

// Handlers that run while a search lets pending messages through may unload rows.
TEST_F(WindowSite, RowsUnloadedWhileASearchWaitsAreNotSearched) {
    load("pfad.stf");
    load("lang.stf");
    load("kante.stf");
    readSite();
    services.duringProcessing = [&] {
        if (services.processed == 1) {
            unload("lang.stf");
        }
    };
    run(&TMaschenwartState::searchAllStructuresClick);
    EXPECT_EQ(fileNames(), (Names{"pfad.stf", "kante.stf"}));
    EXPECT_EQ(statuses(), (Names{"enthalten", "enthalten"}));
    EXPECT_EQ(services.clipboardTexts.size(), 2U);

    state.runCommand([&] { state.selectRow(1); });
    services.duringProcessing = [&] { unload("kante.stf"); };
    run(&TMaschenwartState::searchSelectedStructureClick);
    EXPECT_EQ(fileNames(), Names{"pfad.stf"});
    EXPECT_EQ(state.selectedRow(), -1);
    EXPECT_EQ(services.clipboardTexts.size(), 2U);
    EXPECT_TRUE(services.errors.empty());
}

TEST_F(WindowSite, RowsLoadedWhileASearchWaitsWaitForTheNextSearch) {
    load("pfad.stf");
    readSite();
    services.duringProcessing = [&] { load("kante.stf"); };
    run(&TMaschenwartState::searchAllStructuresClick);
    EXPECT_EQ(statuses(), (Names{"enthalten", ""}));
}

TEST_F(WindowSite, Panel2ResizeSplitsThePanel) {
    for (const auto& [panel, list, left] : {std::tuple{617, 298, 311}, std::tuple{618, 299, 312},
                                            std::tuple{20, 0, 13}, std::tuple{21, 0, 13}}) {
        SCOPED_TRACE(panel);
        state.setPanel2Width(panel);
        run(&TMaschenwartState::Panel2Resize);
        EXPECT_EQ(state.filesInSiteWidth(), list);
        EXPECT_EQ(state.linksInFileWidth(), list);
        EXPECT_EQ(state.linksInFileLeft(), left);
        EXPECT_EQ(state.label2Left(), left);
        EXPECT_EQ(state.columnCount(), 0); // no entries
    }
}

TEST_F(WindowSite, ColumnCountFollowsTheWidestPageEntry) {
    readSite();
    EXPECT_EQ(state.columnCount(), 0); // a read does not recompute it
    // The widest entry, "C.html (2)", is 10 characters of 6 pixels.
    state.setPanel2Width(617);
    run(&TMaschenwartState::Panel2Resize);
    EXPECT_EQ(state.columnCount(), 298 / 65);
    EXPECT_EQ(TMaschenwartState::columnWidth(298, 4), 74);
    EXPECT_EQ(TMaschenwartState::columnWidth(298, 1), 296);

    services.charWidth = 30; // 300 + 5 is more than the list's 298
    run(&TMaschenwartState::Panel2Resize);
    EXPECT_EQ(state.columnCount(), 0);
    services.charWidth = 1; // 10 + 5 into 298
    run(&TMaschenwartState::Panel2Resize);
    EXPECT_EQ(state.columnCount(), 19);
    state.setPanel2Width(2); // a negative list width has no columns either
    run(&TMaschenwartState::Panel2Resize);
    EXPECT_EQ(state.columnCount(), 0);
    EXPECT_TRUE(services.errors.empty());
}

TEST_F(WindowSite, ColumnCountIgnoresTheLinkTargets) {
    write("lang-name-der-seite.html", page({}));
    write("s.html", page({"lang-name-der-seite.html"}));
    readSite("s.html");
    state.setFilesInSiteIndex(0);
    run(&TMaschenwartState::filesInSiteClick);
    run(&TMaschenwartState::Panel2Resize);
    // "lang-name-der-seite.html (1)" is 28 characters: 168 + 5 into 298.
    EXPECT_EQ(state.columnCount(), 1);
}

struct DirectoryCase {
    std::string name;
    std::string typed;
    std::string shown;
};

class TargetDirectory : public WindowState, public testing::WithParamInterface<DirectoryCase> {};

TEST_P(TargetDirectory, GetsASlashWhenItLacksOne) {
    write("punkt.stf", structureBytes(1, "Punkt", {0}));
    load("punkt.stf");
    state.setAimDirectory(GetParam().typed);
    state.setSiteCount("keine Zahl"); // ends the command after the slash, before any page
    run(&TMaschenwartState::createSelectedStructureClick);
    EXPECT_EQ(state.aimDirectory(), GetParam().shown);
    EXPECT_EQ(services.errors, Names{"'keine Zahl' ist kein gültiger Integerwert"});
    run(&TMaschenwartState::createSelectedStructureClick);
    EXPECT_EQ(state.aimDirectory(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Generation, TargetDirectory,
    testing::Values(DirectoryCase{"Relative", "aus", "aus/"},
                    DirectoryCase{"WithSlash", "aus/", "aus/"}, DirectoryCase{"Empty", "", ""},
                    DirectoryCase{"Root", "/", "/"},
                    DirectoryCase{"BackslashIsAName", "C:\\aus\\", "C:\\aus\\/"},
                    DirectoryCase{"Blank", " ", " /"}),
    test::CaseName{});

struct CountCase {
    std::string name;
    std::string text;
    std::string shown; // the message or the error
};

class PageCount : public WindowState, public testing::WithParamInterface<CountCase> {};

// With a structure of 40 vertices every count below 40 reaches the writer, which names n in its
// message and writes nothing.
TEST_P(PageCount, IsConvertedAsAnInteger) {
    writeChain("gross.stf", 40, "Gross");
    load("gross.stf");
    state.setSiteCount(GetParam().text);
    run(&TMaschenwartState::createSelectedStructureClick);
    Names shown = services.messages;
    shown.insert(shown.end(), services.errors.begin(), services.errors.end());
    EXPECT_EQ(shown, Names{GetParam().shown});
    EXPECT_FALSE(std::filesystem::exists(dir.file("0.html")));
}

std::string tooSmall(const std::string& n) {
    return "Leider ist n (=" + n + ") kleiner als m (=40).";
}

std::string notAnInteger(const std::string& text) {
    return "'" + text + "' ist kein gültiger Integerwert";
}

INSTANTIATE_TEST_SUITE_P(
    Generation, PageCount,
    testing::Values(
        CountCase{"Empty", "", notAnInteger("")}, CountCase{"Letters", "abc", notAnInteger("abc")},
        CountCase{"Decimal", "12", tooSmall("12")}, CountCase{"DollarHex", "$1A", tooSmall("26")},
        CountCase{"ZeroXHex", "0x1a", tooSmall("26")}, CountCase{"XHex", "X1f", tooSmall("31")},
        CountCase{"LeadingBlank", " 12", tooSmall("12")},
        CountCase{"TrailingBlank", "12 ", notAnInteger("12 ")},
        CountCase{"Plus", "+7", tooSmall("7")}, CountCase{"Zero", "0", tooSmall("0")},
        CountCase{"Negative", "-5", tooSmall("-5")},
        CountCase{"Smallest", "-2147483648", tooSmall("-2147483648")},
        CountCase{"TooLarge", "2147483648", notAnInteger("2147483648")},
        CountCase{"Fraction", "1.5", notAnInteger("1.5")}),
    test::CaseName{});

class Generation : public WindowSite {
protected:
    std::vector<std::string> pagesIn(const std::string& directory) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.file(directory))) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(Generation, WritesThePagesWithoutTouchingTheSite) {
    load("pfad.stf");
    load("kante.stf");
    readSite();
    run(&TMaschenwartState::searchAllStructuresClick);
    state.setFilesInSiteIndex(0);
    run(&TMaschenwartState::filesInSiteClick);
    const Names filesBefore = state.filesInSiteEntries();
    const Names linksBefore = state.linksInFileEntries();
    const Names statusBefore = statuses();
    std::filesystem::create_directory(dir.file("aus"));

    state.runCommand([&] { state.selectRow(1); });
    state.setAimDirectory("aus");
    state.setSiteCount("5");
    state.setDonotCreateOtherStructures(false);
    services.clipboardTexts.clear();
    run(&TMaschenwartState::createSelectedStructureClick);

    EXPECT_TRUE(services.errors.empty());
    EXPECT_EQ(state.aimDirectory(), "aus/");
    EXPECT_EQ(pagesIn("aus"), (Names{"0.html", "1.html", "2.html", "3.html", "4.html"}));
    EXPECT_EQ(state.filesInSiteEntries(), filesBefore);
    EXPECT_EQ(state.linksInFileEntries(), linksBefore);
    EXPECT_EQ(statuses(), statusBefore);
    EXPECT_EQ(state.sites().Count, 3);
    EXPECT_TRUE(services.clipboardTexts.empty()); // nothing to avoid, nothing searched

    // The generated site reads back, and the window's site stays the old one until then.
    readSite("aus/0.html");
    ASSERT_FALSE(state.filesInSiteEntries().empty());
    EXPECT_EQ(state.filesInSiteEntries()[0], "aus/0.html (0)");
}

TEST_F(Generation, SelectsTheFirstRowWhenNoneIs) {
    load("kante.stf");
    load("pfad.stf");
    state.setStructureFileName("");
    state.setSiteCount("1"); // below the 2 vertices of the first row
    run(&TMaschenwartState::createSelectedStructureClick);
    EXPECT_EQ(state.selectedRow(), 0);
    EXPECT_EQ(state.structureFileName(), "kante.stf");
    EXPECT_EQ(services.messages, Names{"Leider ist n (=1) kleiner als m (=2)."});
}

TEST_F(Generation, AvoidsTheOtherRowsOnlyWhenTicked) {
    load("pfad.stf");
    state.setSiteCount("6");
    state.setAimDirectory(dir.path());
    run(&TMaschenwartState::createSelectedStructureClick);
    EXPECT_TRUE(services.clipboardTexts.empty()); // a single row has nothing to avoid

    load("punkt.stf"); // contained in every graph with a page
    state.setDonotCreateOtherStructures(false);
    run(&TMaschenwartState::createSelectedStructureClick);
    EXPECT_TRUE(services.messages.empty());
    EXPECT_TRUE(services.clipboardTexts.empty());

    state.setDonotCreateOtherStructures(true);
    run(&TMaschenwartState::createSelectedStructureClick);
    EXPECT_FALSE(services.clipboardTexts.empty());
    ASSERT_EQ(services.messages.size(), 1U);
    EXPECT_EQ(services.messages[0],
              "Leider konnte kein Graph erzeugt werden, indem die angegebenen Strukturen nicht "
              "enthalten sind.\r\nAber es wurde einer mitder festgelegten Struktur erzeugt");
    EXPECT_TRUE(std::filesystem::exists(dir.file("5.html")));
    EXPECT_TRUE(services.errors.empty());
}

TEST_F(Generation, AMissingTargetDirectoryFailsAtTheFirstPage) {
    load("pfad.stf");
    state.setAimDirectory("fehlt");
    run(&TMaschenwartState::createSelectedStructureClick);
    EXPECT_EQ(services.errors, Names{"Datei fehlt/0.html kann nicht erstellt werden"});
}

TEST_F(WindowSite, FormDestroyReleasesSiteAndRows) {
    load("pfad.stf");
    readSite();
    run(&TMaschenwartState::FormDestroy);
    EXPECT_EQ(state.sites().Files, nullptr);
    EXPECT_TRUE(state.rows().empty());
}

TEST_F(WindowState, AnyFailureOfACommandReachesTheErrorBox) {
    state.runCommand([] { throw std::bad_alloc(); });
    state.runCommand([] { throw errors::overflow(); });
    EXPECT_EQ(services.errors, (Names{"Zu wenig Arbeitsspeicher", "Integerüberlauf"}));
}

TEST(QtText, BytesBecomeTheTextThePersonSees) {
    EXPECT_EQ(toQString("\xC4rger"), QString::fromUtf8("Ärger"));     // code page 1252
    EXPECT_EQ(toQString("\xC3\x84rger"), QString::fromUtf8("Ärger")); // UTF-8
}

} // namespace
} // namespace kj
