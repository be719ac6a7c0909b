/*
 * Drives the state behind the main window without opening a window: tests set the texts a user
 * would type, call the handlers of the buttons and check rows, page lists, messages and clipboard
 * texts. The fake services run each work inside startWork, so a command has ended, its callbacks
 * included, when the call that started it returns. Fixtures write structure files and small linked
 * pages into a temporary directory that is also the working directory, which lets tests use bare
 * file names. Two hooks, one before a work runs and one at each progress look, stand in for a user
 * who clicks meanwhile.
 */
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
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

namespace kj {
namespace {

using test::structureBytes;
using Names = std::vector<std::string>;

// Records what the window would show; never opens a box. Runs each work at once, on the calling
// thread, with a progress that tells at every look and a hook at each look.
class FakeServices : public TWindowServices, public TClipboard {
public:
    // Messages and errors go into separate lists, so a test can tell an expected refusal, such as
    // a structure that is already loaded, from a command that failed with an exception.
    void showMessage(const std::string& text) override { Messages.push_back(text); }
    void showError(const std::string& text) override { Errors.push_back(text); }
    TClipboard& clipboard() override { return *this; }
    void setText(TMemoryFile text) override {
        // The throw comes before the text is recorded, so ClipboardTexts holds just the texts that
        // were really put there.
        if (ClipboardFails) {
            throw errors::clipboard();
        }
        ClipboardTexts.push_back(text.bytes());
    }
    void releaseText() override { ++Releases; }
    void startWork(std::function<void(TProgress&)> run,
                   std::function<void(std::exception_ptr)> done) override {
        // The count rises before the hook runs, so a hook can ask which work it is in: with one
        // read behind it, the first search sees Works == 2.
        ++Works;
        // The hook runs outside the try block below: an exception it lets through would leave
        // startWork and would not be handed to done as a failure of the work. Handlers called from
        // the hook run nested inside the command that started this work.
        if (DuringWork) {
            DuringWork();
        }
        std::exception_ptr failure;
        // A failure must not leave startWork from here. It is carried to done as an exception_ptr,
        // which stays null when the work succeeds, and the state turns it into what the window
        // shows.
        try {
            TProgress progress(
                [this](const TProgress& watched) {
                    // The text is recorded before the hook, so the look at which a test cancels is
                    // still found in Progress.
                    Progress.push_back(progressText(watched));
                    if (AtLook) {
                        AtLook(watched);
                    }
                },
                TProgress::TClock::duration::zero());
            run(progress);
        } catch (...) {
            failure = std::current_exception();
        }
        // This runs on the same call stack as the command, which is why tests can check statuses
        // and lists right after the click, with no event loop to wait for.
        done(failure);
    }
    // Called directly, since the work already runs on the calling thread. Posting the call would
    // need an event loop, which these tests do not run.
    void callOnGuiThread(const std::function<void()>& call) override { call(); }
    void workChanged() override { ++WorkChanges; }
    void announce(const std::string& text) override { Announced.push_back(text); }
    // Every byte counts CharWidth pixels, so widths can be worked out by hand: ten ASCII
    // characters at 6 are 60. An umlaut in UTF-8 would count twice; the entries measured in these
    // tests are ASCII.
    std::int32_t textWidth(std::string_view text) override {
        return CharWidth * static_cast<std::int32_t>(text.size());
    }
    void editTextChanged(TEditText which) override { ChangedTexts.push_back(which); }

    Names Messages;
    Names Errors;
    Names ClipboardTexts;
    int Releases = 0;
    int Works = 0; // works started
    // Runs once at the start of each work, the read of a site included. Tests that mean the
    // searches set it after readSite.
    std::function<void()> DuringWork;
    // Runs at each look of a work, with the progress of that moment; an empty function switches it
    // off.
    std::function<void(const TProgress&)> AtLook;
    Names Progress; // what each look told
    Names Announced;
    int WorkChanges = 0;
    std::vector<TEditText> ChangedTexts;
    bool ClipboardFails = false;
    std::int32_t CharWidth = 6;
};

// Two headings with two sentences and one sentence below them, five lines in all, so that tests do
// not depend on a quotation file on disk.
TStringList quotationLines() {
    TStringList lines;
    lines.setText(" <B>Verfasser</B>, 1850<br>\nErster Satz.\nZweiter Satz.\n"
                  " <B>Andere</B><br>\nDritter Satz.\n");
    return lines;
}

// A page whose body links to the given names.
constexpr auto& Page = test::pageLinkingTo;

// The base fixture: an empty temporary directory, the fake services and a fresh state. It calls no
// handler itself, so a test that needs what FormCreate does has to run it.
class WindowState : public testing::Test {
protected:
    void write(const std::string& name, const std::string& bytes) { dir_.write(name, bytes); }
    // A structure of m vertices on one path 0, 1, ..., m - 1.
    void writeChain(const std::string& file, std::int32_t m, const std::string& name) {
        // For m = 3 the list is 0, 1, 2: a path over three vertices that visits each once, so a
        // site contains it only if it has at least three pages.
        std::vector<std::int32_t> vertices;
        for (std::int32_t v = 0; v < m; ++v) {
            vertices.push_back(v);
        }
        write(file, structureBytes(m, name, vertices));
    }
    // Goes through runCommand, as the window's clicks are meant to, because that is where an
    // exception of a handler becomes an error box. Calling the handler directly would let the
    // exception end the test.
    void run(void (TMaschenwartState::*handler)()) {
        state_.runCommand([&] { (state_.*handler)(); });
    }
    // Types the name and clicks, so the name stays in the edit afterwards. A later unload or load
    // without a new name would act on it.
    void load(const std::string& fileName) {
        state_.setStructureFileName(fileName);
        run(&TMaschenwartState::loadStructureClick);
    }
    // Unloading goes by the name in the edit and not by the selected row, so this works without
    // any selection.
    void unload(const std::string& fileName) {
        state_.setStructureFileName(fileName);
        run(&TMaschenwartState::deleteStructureClick);
    }
    // The start name also stays set, so a later loadSitesClick without a new name reads from the
    // same page.
    void readSite(const std::string& start = "0.html") {
        state_.setStartFileName(start);
        run(&TMaschenwartState::loadSitesClick);
    }
    Names fileNames() const {
        Names names;
        for (const TStructureRow& row : state_.rows()) {
            names.push_back(row.FileName);
        }
        return names;
    }
    Names statuses() const {
        Names names;
        for (const TStructureRow& row : state_.rows()) {
            names.push_back(row.Status);
        }
        return names;
    }
    // The trace that a search of this structure file leaves on the clipboard.
    std::string traceOf(const std::string& fileName) const {
        // The expected trace comes from a search of its own, over the site the state holds at this
        // moment. Call it while that site is still the one that was searched and the structure
        // file still lies in the working directory.
        TMemoryTrace trace;
        ContainsStructure(*readStructureFile(fileName), state_.sites(), TSearchMode::WalkThenDecide,
                          trace);
        return trace.text();
    }

    // The order of the members matters. The directory must exist before the working directory is
    // set to it, and the state takes the services and the quotations, so both are built before it.
    // Destruction runs the other way round.
    test::TempDir dir_;
    test::WorkingDirectory cwd_{dir_.path()};
    TQuotationSource quotations_{quotationLines(), 7};
    FakeServices services_;
    TMaschenwartState state_{services_, quotations_};
    // Every change of the models in every test is checked against the item-model rules.
    static constexpr auto Fatal = QAbstractItemModelTester::FailureReportingMode::Fatal;
    // The testers come after the state because they are attached to models it owns, and so are
    // destroyed before those models. In Fatal mode a broken model rule ends the test program
    // instead of just logging a line.
    QAbstractItemModelTester rowsTester_{&state_.structureRows(), Fatal};
    QAbstractItemModelTester pagesTester_{&state_.filesInSite(), Fatal};
    QAbstractItemModelTester linksTester_{&state_.linksInFile(), Fatal};
};

// The ending counts without regard to case but must match whole, so x.stfx stays out, as does the
// hidden file. A directory named like a structure file is offered all the same; loading it is
// refused later.
TEST_F(WindowState, OffersStructureFilesOfTheWorkingDirectoryInNameOrder) {
    write("b.stf", "");
    write("A.STF", "");
    write("c.Stf", "");
    write(".versteckt.stf", "");
    write("x.stfx", "");
    write("notiz.txt", "");
    std::filesystem::create_directory(dir_.file("ordner.stf"));
    std::filesystem::create_directory(dir_.file("ordner"));
    run(&TMaschenwartState::FormCreate);
    EXPECT_EQ(state_.structureFileNameList(), (Names{"A.STF", "b.stf", "c.Stf", "ordner.stf"}));
    EXPECT_EQ(state_.structureFileName(), "");
    EXPECT_EQ(state_.sites().Files, nullptr);
    EXPECT_TRUE(services_.Errors.empty());
}

TEST_F(WindowState, NoStructureFilesLeaveTheListEmpty) {
    run(&TMaschenwartState::FormCreate);
    EXPECT_TRUE(state_.structureFileNameList().empty());
    EXPECT_TRUE(services_.Errors.empty());
}

// A row keeps the name just as typed, whether bare, with a subdirectory or absolute. The hidden
// file, which the offered list leaves out, can still be loaded by typing its name.
TEST_F(WindowState, LoadingAppendsARowAsTypedWithoutSelectingIt) {
    write("pfad.stf", structureBytes(2, "Pfad", {0, 1}));
    write("unter/kreis.stf", structureBytes(2, "Kreis", {0, 1, 0}));
    // The dot at the front hides the file from the list of names but has no effect on loading.
    write(".versteckt.stf", structureBytes(1, "Punkt", {0}));
    load("pfad.stf");
    load("unter/kreis.stf");
    load(dir_.file(".versteckt.stf"));
    ASSERT_EQ(state_.rows().size(), 3U);
    EXPECT_EQ(fileNames(), (Names{"pfad.stf", "unter/kreis.stf", dir_.file(".versteckt.stf")}));
    EXPECT_EQ(state_.rows()[0].Caption, "Pfad");
    EXPECT_EQ(state_.rows()[1].Caption, "Kreis");
    EXPECT_EQ(state_.rows()[1].Structure->VertexCount, 2);
    EXPECT_EQ(statuses(), (Names{"", "", ""}));
    EXPECT_EQ(state_.selectedRow(), -1);
    EXPECT_EQ(state_.structureFileName(), dir_.file(".versteckt.stf"));
    EXPECT_TRUE(services_.Messages.empty());
}

// An absent file, an empty name and a directory all end in the same plain message, before any
// attempt to read that could raise an error.
TEST_F(WindowState, NoFileNoRow) {
    std::filesystem::create_directory(dir_.file("ordner.stf"));
    for (const std::string name : {"fehlt.stf", "", "ordner.stf", "."}) {
        SCOPED_TRACE(name);
        services_.Messages.clear();
        load(name);
        EXPECT_EQ(services_.Messages, Names{"Struktur nicht vorhanden"});
        EXPECT_TRUE(state_.rows().empty());
    }
    EXPECT_TRUE(services_.Errors.empty());
}

// Test.stf exists as a file of its own, so the message shows that the comparison with the loaded
// test.stf stopped it. The umlaut pairs differ in one byte outside A to Z, for instance C3 84 and
// C3 A4, and so count as different names in both encodings.
TEST_F(WindowState, SameFileNameFoldsOnlyAsciiCapitals) {
    write("test.stf", structureBytes(1, "T", {0}));
    write("Test.stf", structureBytes(1, "T", {0}));
    write("\xC3\x84.stf", structureBytes(1, "Gross", {0}));  // Ä in UTF-8
    write("\xC3\xA4.stf", structureBytes(1, "Klein", {0}));  // ä in UTF-8
    write("\xC4x.stf", structureBytes(1, "Gross1252", {0})); // Ä in code page 1252
    write("\xE4x.stf", structureBytes(1, "Klein1252", {0})); // ä in code page 1252
    load("test.stf");
    load("Test.stf");
    EXPECT_EQ(services_.Messages, Names{"Struktur schon in der Liste enthalten"});
    load("\xC3\x84.stf");
    load("\xC3\xA4.stf");
    load("\xC4x.stf");
    load("\xE4x.stf");
    // Still the one message from Test.stf: none of the four umlaut names was taken for another.
    EXPECT_EQ(services_.Messages.size(), 1U);
    EXPECT_EQ(fileNames(),
              (Names{"test.stf", "\xC3\x84.stf", "\xC3\xA4.stf", "\xC4x.stf", "\xE4x.stf"}));
}

TEST_F(WindowState, AFileThatFailsToLoadLeavesNoRow) {
    write("gut.stf", structureBytes(1, "Gut", {0}));
    // Cut to its first ten bytes, the file exists but ends too early, so the failure comes from
    // reading it and not from the check that it is there.
    write("kaputt.stf", structureBytes(3, "Kaputt", {0, 1, 2}).substr(0, 10));
    std::string expected;
    try {
        // Asking the reader for its own message keeps the test from repeating the wording; it
        // checks that the window passes the text on unchanged.
        readStructureFile("kaputt.stf");
    } catch (const TError& error) {
        expected = error.what();
    }
    // If the reader accepted the cut file, nothing would have been thrown and expected would be
    // empty; the comparison below would then mean nothing.
    ASSERT_FALSE(expected.empty());
    load("gut.stf");
    load("kaputt.stf");
    EXPECT_EQ(services_.Errors, Names{expected});
    EXPECT_EQ(fileNames(), Names{"gut.stf"});
    // The window goes on: the same name is not taken as already loaded.
    write("kaputt.stf", structureBytes(1, "Repariert", {0}));
    load("kaputt.stf");
    EXPECT_EQ(fileNames(), (Names{"gut.stf", "kaputt.stf"}));
    EXPECT_TRUE(services_.Messages.empty());
}

// Selecting a row writes its file name into the edit, and both loading and unloading then work on
// that text. Unloading b.stf drops the selection with its row, while the name stays in the edit,
// ready to load the structure again.
TEST_F(WindowState, SelectingARowNamesItsFileForLoadingAndUnloading) {
    for (const std::string name : {"a.stf", "b.stf", "c.stf"}) {
        write(name, structureBytes(1, name, {0}));
        load(name);
    }
    state_.setStructureFileName("etwas anderes");
    state_.runCommand([&] { state_.selectRow(1); });
    EXPECT_EQ(state_.structureFileName(), "b.stf");
    load(state_.structureFileName());
    EXPECT_EQ(services_.Messages, Names{"Struktur schon in der Liste enthalten"});
    run(&TMaschenwartState::deleteStructureClick);
    EXPECT_EQ(fileNames(), (Names{"a.stf", "c.stf"}));
    EXPECT_EQ(state_.selectedRow(), -1);
    EXPECT_EQ(state_.structureFileName(), "b.stf");
    // Loading it again gives a new row at the end.
    load("B.stf");
    EXPECT_EQ(services_.Messages.size(), 2U); // no file B.stf on this system
    load("b.stf");
    EXPECT_EQ(fileNames(), (Names{"a.stf", "c.stf", "b.stf"}));
    EXPECT_EQ(statuses(), (Names{"", "", ""}));
}

TEST_F(WindowState, UnloadingKeepsTheSelectionOnItsRow) {
    for (const std::string name : {"a.stf", "b.stf", "c.stf"}) {
        write(name, structureBytes(1, name, {0}));
        load(name);
    }
    state_.runCommand([&] { state_.selectRow(2); });
    unload("A.STF"); // the name comparison folds A to Z
    EXPECT_EQ(fileNames(), (Names{"b.stf", "c.stf"}));
    EXPECT_EQ(state_.selectedRow(), 1);
    EXPECT_EQ(state_.structureFileName(), "A.STF"); // a row that moves is not selected anew

    unload("fehlt.stf");
    EXPECT_EQ(fileNames(), (Names{"b.stf", "c.stf"}));
    EXPECT_TRUE(services_.Messages.empty());
    EXPECT_TRUE(services_.Errors.empty());

    // Losing the selection changes nothing.
    state_.setStructureFileName("x");
    state_.runCommand([&] { state_.selectRow(-1); });
    EXPECT_EQ(state_.structureFileName(), "x");
}

// Rows are told apart by their file names; the structure name inside the file may repeat.
TEST_F(WindowState, TwoFilesWithTheSameStructureNameGiveTwoRows) {
    write("eins.stf", structureBytes(1, "Gleich", {0}));
    write("zwei.stf", structureBytes(2, "Gleich", {0, 1}));
    load("eins.stf");
    load("zwei.stf");
    ASSERT_EQ(state_.rows().size(), 2U);
    EXPECT_EQ(state_.rows()[0].Caption, state_.rows()[1].Caption);
}

// Adds a site of three linked pages and four structures with known answers. SetUp just writes the
// files: each test loads the structures and reads the site itself, in the order it wants to
// examine.
class WindowSite : public WindowState {
protected:
    void SetUp() override {
        // 0 -> 1, 2; 1 -> 2; 2 -> 0; 3 is not linked and not found.
        write("0.html", Page({"b.html", "C.html"}));
        write("b.html", Page({"C.html"}));
        write("C.html", Page({"0.html"}));
        write("3.html", Page({}));
        writeChain("pfad.stf", 3, "Pfad");   // contained
        writeChain("lang.stf", 4, "Lang");   // not contained: three pages only
        writeChain("kante.stf", 2, "Kante"); // contained
        write("punkt.stf", structureBytes(1, "Punkt", {0}));
    }
};

// The second read starts from the same page and gives the same site, yet the statuses found before
// must go, because they were answers about the site that was replaced.
TEST_F(WindowSite, ReadingNumbersThePagesAndClearsEveryStatus) {
    load("pfad.stf");
    load("lang.stf");
    readSite();
    run(&TMaschenwartState::searchAllStructuresClick);
    EXPECT_EQ(statuses(), (Names{"enthalten", "nicht enthalten"}));
    load("kante.stf");
    readSite();
    EXPECT_EQ(state_.filesInSiteEntries(), (Names{"0.html (0)", "b.html (1)", "C.html (2)"}));
    EXPECT_EQ(state_.filesInSiteIndex(), -1);
    EXPECT_EQ(state_.sites().Count, 3);
    EXPECT_EQ(statuses(), (Names{"", "", ""}));
    EXPECT_TRUE(services_.Errors.empty());
}

// Byte order would give Ab.html, C.html, b.html, z.html, since capitals come before small letters.
// The expected order puts b.html before C.html.
TEST_F(WindowSite, LinksOfTheSelectedPageAreSortedWithoutRegardToCase) {
    write("start.html", Page({"z.html", "C.html", "b.html", "Ab.html"}));
    write("z.html", Page({}));
    write("Ab.html", Page({}));
    readSite("start.html");
    state_.setFilesInSiteIndex(0);
    run(&TMaschenwartState::filesInSiteClick);
    EXPECT_EQ(state_.linksInFileEntries(), (Names{"Ab.html", "b.html", "C.html", "z.html"}));

    // A new read keeps them until another page is selected.
    readSite("0.html");
    EXPECT_EQ(state_.linksInFileEntries(), (Names{"Ab.html", "b.html", "C.html", "z.html"}));
    // Page 2 of the new site is C.html, whose one link goes to 0.html, so the list must change
    // completely and cannot pass by chance with the old entries.
    state_.setFilesInSiteIndex(2);
    run(&TMaschenwartState::filesInSiteClick);
    EXPECT_EQ(state_.linksInFileEntries(), Names{"0.html"});
    EXPECT_TRUE(services_.Errors.empty());
}

TEST_F(WindowSite, APageWithoutLinks) {
    readSite("3.html");
    EXPECT_EQ(state_.filesInSiteEntries(), Names{"3.html (0)"});
    state_.setFilesInSiteIndex(0);
    run(&TMaschenwartState::filesInSiteClick);
    EXPECT_TRUE(state_.linksInFileEntries().empty());
}

TEST_F(WindowSite, UndirectedReadFollowsTheCheckBox) {
    // Set before the read, because the read builds the links. With links taken one way, b.html
    // would list C.html alone.
    state_.setLinksAreNotOriented(true);
    readSite("b.html");
    state_.setFilesInSiteIndex(0);
    run(&TMaschenwartState::filesInSiteClick);
    // b.html is linked from 0.html, which it reaches through C.html.
    EXPECT_EQ(state_.linksInFileEntries(), (Names{"0.html", "C.html"}));
}

// The failed read must also take away what the earlier good read left: pages, links of the
// selected page and statuses. Otherwise the window would show results for a site it no longer
// holds.
TEST_F(WindowSite, AFailedReadLeavesAnEmptySite) {
    load("pfad.stf");
    readSite();
    state_.setFilesInSiteIndex(0);
    run(&TMaschenwartState::filesInSiteClick);
    run(&TMaschenwartState::searchAllStructuresClick);
    // Makes sure there is a status to lose, so that the empty one checked after the failure proves
    // something.
    ASSERT_EQ(statuses(), Names{"enthalten"});

    readSite("fehlt.html");
    EXPECT_EQ(services_.Errors, Names{"Datei fehlt.html kann nicht geöffnet werden"});
    EXPECT_EQ(state_.sites().Files, nullptr);
    EXPECT_EQ(state_.sites().Count, 0);
    EXPECT_TRUE(state_.sites().Links.empty());
    EXPECT_TRUE(state_.filesInSiteEntries().empty());
    EXPECT_TRUE(state_.linksInFileEntries().empty());
    EXPECT_EQ(statuses(), Names{""});

    // The window goes on with the empty site.
    services_.ClipboardTexts.clear();
    run(&TMaschenwartState::searchSelectedStructureClick);
    EXPECT_EQ(statuses(), Names{"nicht enthalten"});
    // One empty text, not an empty list: a search over no pages still puts its trace on the
    // clipboard, and that trace has no content.
    EXPECT_EQ(services_.ClipboardTexts, Names{""});
    EXPECT_EQ(services_.Errors.size(), 1U);
}

// The window keeps the page limit of the matrix that it no longer holds: a site of one page too
// many is refused as before, and leaves an empty site.
TEST_F(WindowState, ASiteOfOnePageTooManyIsRefused) {
    test::writeChainSite(dir_, MaxPageCount + 1);
    readSite();
    EXPECT_EQ(services_.Errors, Names{"Integerüberlauf"});
    EXPECT_EQ(state_.sites().Files, nullptr);
    EXPECT_TRUE(state_.sites().Matrix.empty());
    EXPECT_TRUE(state_.filesInSiteEntries().empty());
}

// The memory the process has mapped, in bytes.
std::uint64_t addressSpaceInUse() {
    // Read word by word, the label VmSize: is followed by its figure in KiB; shifting by 10 bits
    // turns it into bytes. Without such a line the result is 0, which the caller must reject.
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmSize:") {
            std::uint64_t kibibytes = 0;
            status >> kibibytes;
            return kibibytes << 10U;
        }
    }
    return 0;
}

// The window reads the rows only: a site whose matrix alone would pass the address-space limit
// is read by a child process under that limit.
TEST_F(WindowState, AReadHoldsNoMatrix) {
    // The matrix would need 30000 × 30000 = 900,000,000 cells, well beyond the 512 MiB (about 537
    // million bytes) that the child may add. The page count itself stays below the window's limit,
    // so the read is not refused for that reason.
    constexpr std::int32_t Pages = 30000; // a matrix of 900 MB
    test::writeChainSite(dir_, Pages);
    // Taken just before the fork, because the child starts with the same mappings and its limit is
    // this figure plus the allowance.
    const std::uint64_t inUse = addressSpaceInUse();
    ASSERT_GT(inUse, 0U);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    // The limit is set in the child so that it does not stay in force for the remaining tests. The
    // child leaves with _exit, which skips destructors and exit handlers: the temporary directory
    // belongs to the parent, and the rest of the test program must not run twice.
    if (child == 0) {
        const rlimit limit{inUse + (std::uint64_t{512} << 20U),
                           inUse + (std::uint64_t{512} << 20U)};
        // The result is kept and becomes part of the exit status; without it, a limit that could
        // not be set would look like a read that kept within it.
        const bool limited = ::setrlimit(RLIMIT_AS, &limit) == 0;
        readSite();
        ::_exit(limited && state_.sites().Count == Pages && services_.Errors.empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Both parts are needed: a child ended by a signal has no exit status, and one that exited may
    // still report a failed read with 1.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The models as the views see them: three columns under their captions, the texts of the rows
// and entries, and the placement of a contained structure as the status cell's tooltip.
TEST_F(WindowSite, ModelsShowRowsEntriesAndThePlacement) {
    load("pfad.stf");
    load("lang.stf");
    readSite();
    run(&TMaschenwartState::searchAllStructuresClick);
    const QAbstractItemModel& rows = state_.structureRows();
    ASSERT_EQ(rows.rowCount(), 2);
    ASSERT_EQ(rows.columnCount(), 3);
    // Reads a cell the way a view does. A role without a value gives an invalid QVariant, whose
    // toString is empty, so the comparisons with "" accept both no value and an empty text.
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
    const QAbstractItemModel& pages = state_.filesInSite();
    ASSERT_EQ(pages.rowCount(), 3);
    EXPECT_EQ(pages.data(pages.index(2, 0)).toString().toStdString(), "C.html (2)");

    readSite(); // statuses and their tooltips go
    EXPECT_EQ(text(0, 2), "");
    EXPECT_EQ(text(0, 2, Qt::ToolTipRole), "");
    EXPECT_EQ(text(0, 2, Qt::AccessibleDescriptionRole), "");
}

// The search itself works, but its trace cannot be delivered. The result is then not kept as a
// status, and one error appears for two rows because the second is not searched.
TEST_F(WindowSite, ASearchThatFailsLeavesNoStatus) {
    load("pfad.stf");
    load("kante.stf");
    readSite();
    services_.ClipboardFails = true;
    run(&TMaschenwartState::searchAllStructuresClick);
    EXPECT_EQ(services_.Errors, Names{"Zwischenablage kann nicht geöffnet werden"});
    EXPECT_EQ(statuses(), (Names{"", ""})); // the command ends with the first row
}

TEST_F(WindowSite, CommandsTellTheWindowWhichEditTheyChanged) {
    load("pfad.stf");
    state_.runCommand([&] { state_.selectRow(0); });
    EXPECT_EQ(services_.ChangedTexts, std::vector<TEditText>{TEditText::StructureFileName});
    // Texts set from outside, as by typing, are not reported back. The list below grows by one
    // entry, for the slash the command adds, and not for these two setters.
    state_.setAimDirectory("aus");
    state_.setSiteCount("x");
    // The site count "x" ends the command with an error after the slash has been added, so no
    // pages are written and just the edit is left to check.
    run(&TMaschenwartState::createSelectedStructureClick);
    EXPECT_EQ(services_.ChangedTexts,
              (std::vector<TEditText>{TEditText::StructureFileName, TEditText::AimDirectory}));
    run(&TMaschenwartState::createSelectedStructureClick); // the slash is there already
    EXPECT_EQ(services_.ChangedTexts.size(), 2U);
}

// A single vertex is contained in any site with a page, so this structure shows that the search
// ran over no pages at all.
TEST_F(WindowSite, SearchingBeforeAnyReadFindsNothing) {
    load("punkt.stf");
    run(&TMaschenwartState::searchSelectedStructureClick);
    EXPECT_EQ(statuses(), Names{"nicht enthalten"});
    EXPECT_EQ(services_.ClipboardTexts, Names{""});
}

TEST_F(WindowSite, SearchingTheSelectedRowSelectsTheFirstWhenNoneIs) {
    load("lang.stf");
    load("pfad.stf");
    readSite();
    Names seen;
    // Set after the read, so that what it records is the list as the search begins, when the row
    // already says it is being tested.
    services_.DuringWork = [&] { seen = statuses(); };
    state_.setStructureFileName("");
    run(&TMaschenwartState::searchSelectedStructureClick);
    EXPECT_EQ(seen, (Names{"wird getestet", ""}));
    EXPECT_EQ(state_.selectedRow(), 0);
    EXPECT_EQ(state_.structureFileName(), "lang.stf");
    EXPECT_EQ(statuses(), (Names{"nicht enthalten", ""}));
    EXPECT_EQ(services_.ClipboardTexts, Names{traceOf("lang.stf")});

    state_.runCommand([&] { state_.selectRow(1); });
    // The second search leaves the status of row 0 alone: searching one row does not clear the
    // others.
    run(&TMaschenwartState::searchSelectedStructureClick);
    EXPECT_EQ(statuses(), (Names{"nicht enthalten", "enthalten"}));
    EXPECT_EQ(services_.Works, 3); // the read and the two searches
}

TEST_F(WindowSite, SearchingAllLeavesTheLastTraceOnTheClipboard) {
    load("pfad.stf");
    load("lang.stf");
    load("kante.stf");
    readSite();
    std::vector<Names> seen;
    // Each row is a work of its own, so one snapshot is taken for each of the three. They show the
    // statuses being filled from the top, one row after the other.
    services_.DuringWork = [&] { seen.push_back(statuses()); };
    run(&TMaschenwartState::searchAllStructuresClick);
    EXPECT_EQ(seen, (std::vector<Names>{{"wird getestet", "", ""},
                                        {"enthalten", "wird getestet", ""},
                                        {"enthalten", "nicht enthalten", "wird getestet"}}));
    EXPECT_EQ(statuses(), (Names{"enthalten", "nicht enthalten", "enthalten"}));
    EXPECT_EQ(state_.selectedRow(), -1);
    EXPECT_EQ(services_.ClipboardTexts,
              (Names{traceOf("pfad.stf"), traceOf("lang.stf"), traceOf("kante.stf")}));
    // If the last two traces were equal, the comparison above could not tell which of the two rows
    // had been searched last.
    EXPECT_NE(traceOf("lang.stf"), traceOf("kante.stf"));
}

TEST_F(WindowSite, CommandsOnAnEmptyStructureListDoNothing) {
    readSite();
    run(&TMaschenwartState::searchSelectedStructureClick);
    run(&TMaschenwartState::searchAllStructuresClick);
    run(&TMaschenwartState::createSelectedStructureClick);
    EXPECT_TRUE(services_.Messages.empty());
    EXPECT_TRUE(services_.Errors.empty());
    EXPECT_TRUE(services_.ClipboardTexts.empty());
    EXPECT_EQ(services_.Works, 1); // the read only
    // 1.html serves as the witness because the fixture does not write it; 0.html is already there
    // as part of the site.
    EXPECT_FALSE(std::filesystem::exists(dir_.file("1.html")));
}

// Handlers that run while a search works may unload rows.
TEST_F(WindowSite, RowsUnloadedWhileASearchWaitsAreNotSearched) {
    load("pfad.stf");
    load("lang.stf");
    load("kante.stf");
    readSite();
    // Unloading is allowed while a search runs. The list of rows to search must cope with a row
    // that has gone: lang.stf is skipped, and kante.stf is still found although its index fell
    // from 2 to 1.
    services_.DuringWork = [&] {
        if (services_.Works == 2) { // the first search, after the read
            unload("lang.stf");
        }
    };
    run(&TMaschenwartState::searchAllStructuresClick);
    EXPECT_EQ(fileNames(), (Names{"pfad.stf", "kante.stf"}));
    EXPECT_EQ(statuses(), (Names{"enthalten", "enthalten"}));
    EXPECT_EQ(services_.ClipboardTexts.size(), 2U);

    state_.runCommand([&] { state_.selectRow(1); });
    // Now the searched row itself goes before its search runs. There is no row left to take a
    // status, no third trace reaches the clipboard, and no error is shown.
    services_.DuringWork = [&] { unload("kante.stf"); };
    run(&TMaschenwartState::searchSelectedStructureClick);
    EXPECT_EQ(fileNames(), Names{"pfad.stf"});
    EXPECT_EQ(state_.selectedRow(), -1);
    EXPECT_EQ(services_.ClipboardTexts.size(), 2U);
    EXPECT_TRUE(services_.Errors.empty());
}

// The set of rows is fixed when the command begins, so the new row keeps its empty status although
// it was added before the first search ran.
TEST_F(WindowSite, RowsLoadedWhileASearchWaitsWaitForTheNextSearch) {
    load("pfad.stf");
    readSite();
    services_.DuringWork = [&] { load("kante.stf"); };
    run(&TMaschenwartState::searchAllStructuresClick);
    EXPECT_EQ(statuses(), (Names{"enthalten", ""}));
}

TEST_F(WindowSite, Panel2ResizeSplitsThePanel) {
    // The cases fit a list width of (panel − 20) / 2, rounded down, and a right-hand list that
    // starts 13 pixels after that width: 617 gives 597 / 2 = 298 and 298 + 13 = 311. Widths 20 and
    // 21 both give 0.
    for (const auto& [panel, list, left] : {std::tuple{617, 298, 311}, std::tuple{618, 299, 312},
                                            std::tuple{20, 0, 13}, std::tuple{21, 0, 13}}) {
        SCOPED_TRACE(panel);
        state_.setPanel2Width(panel);
        run(&TMaschenwartState::Panel2Resize);
        EXPECT_EQ(state_.filesInSiteWidth(), list);
        EXPECT_EQ(state_.linksInFileWidth(), list);
        EXPECT_EQ(state_.linksInFileLeft(), left);
        EXPECT_EQ(state_.label2Left(), left);
        EXPECT_EQ(state_.columnCount(), 0); // no entries
    }
}

TEST_F(WindowSite, ColumnCountFollowsTheWidestPageEntry) {
    readSite();
    EXPECT_EQ(state_.columnCount(), 0); // a read does not recompute it
    // The widest entry, "C.html (2)", is 10 characters of 6 pixels.
    state_.setPanel2Width(617);
    run(&TMaschenwartState::Panel2Resize);
    // Each column needs the widest entry plus 5 pixels: 10 × 6 + 5 = 65, which fits four times
    // into 298.
    EXPECT_EQ(state_.columnCount(), 298 / 65);
    // Two pixels are taken off before dividing: (298 − 2) / 4 = 74 and (298 − 2) / 1 = 296.
    EXPECT_EQ(TMaschenwartState::columnWidth(298, 4), 74);
    EXPECT_EQ(TMaschenwartState::columnWidth(298, 1), 296);

    services_.CharWidth = 30; // 300 + 5 is more than the list's 298
    run(&TMaschenwartState::Panel2Resize);
    EXPECT_EQ(state_.columnCount(), 0);
    services_.CharWidth = 1; // 10 + 5 into 298
    run(&TMaschenwartState::Panel2Resize);
    // 19 × 15 = 285 fits into 298, while 20 × 15 = 300 does not.
    EXPECT_EQ(state_.columnCount(), 19);
    // A panel of 2 pixels gives (2 − 20) / 2 = −9 for the list. The count must come out as 0 and
    // not as a negative number.
    state_.setPanel2Width(2); // a negative list width has no columns either
    run(&TMaschenwartState::Panel2Resize);
    EXPECT_EQ(state_.columnCount(), 0);
    EXPECT_TRUE(services_.Errors.empty());
}

// The link list shows the same name without its number, 24 characters wide. Measured by that
// entry, 144 + 5 = 149 would fit twice into 298, so a count of 2 would show that the wrong list
// was measured.
TEST_F(WindowSite, ColumnCountIgnoresTheLinkTargets) {
    write("lang-name-der-seite.html", Page({}));
    write("s.html", Page({"lang-name-der-seite.html"}));
    readSite("s.html");
    state_.setFilesInSiteIndex(0);
    run(&TMaschenwartState::filesInSiteClick);
    run(&TMaschenwartState::Panel2Resize);
    // "lang-name-der-seite.html (1)" is 28 characters: 168 + 5 into 298.
    EXPECT_EQ(state_.columnCount(), 1);
}

// Typed is what the user enters as the target directory and Shown what the edit holds after the
// command; Name labels the case in the test's name.
struct DirectoryCase {
    std::string Name;
    std::string Typed;
    std::string Shown;
};

class TargetDirectory : public WindowState, public testing::WithParamInterface<DirectoryCase> {};

TEST_P(TargetDirectory, GetsASlashWhenItLacksOne) {
    write("punkt.stf", structureBytes(1, "Punkt", {0}));
    load("punkt.stf");
    state_.setAimDirectory(GetParam().Typed);
    state_.setSiteCount("keine Zahl"); // ends the command after the slash, before any page
    run(&TMaschenwartState::createSelectedStructureClick);
    EXPECT_EQ(state_.aimDirectory(), GetParam().Shown);
    EXPECT_EQ(services_.Errors, Names{"'keine Zahl' ist kein gültiger Integerwert"});
    // The second run starts from the text the first one left and must not add another slash.
    run(&TMaschenwartState::createSelectedStructureClick);
    EXPECT_EQ(state_.aimDirectory(), GetParam().Shown);
}

// An empty directory stays empty, since a slash there would turn the working directory into the
// root. A backslash is an ordinary character of a name here and does not count as the separator,
// and a blank is a name like any other.
INSTANTIATE_TEST_SUITE_P(
    Generation, TargetDirectory,
    testing::Values(DirectoryCase{"Relative", "aus", "aus/"},
                    DirectoryCase{"WithSlash", "aus/", "aus/"}, DirectoryCase{"Empty", "", ""},
                    DirectoryCase{"Root", "/", "/"},
                    DirectoryCase{"BackslashIsAName", "C:\\aus\\", "C:\\aus\\/"},
                    DirectoryCase{"Blank", " ", " /"}),
    test::CaseName{});

struct CountCase {
    std::string Name;
    std::string Text;
    std::string Shown; // the message or the error
};

class PageCount : public WindowState, public testing::WithParamInterface<CountCase> {};

// With a structure of 40 vertices every count below 40 reaches the writer, which names n in its
// message and writes nothing.
TEST_P(PageCount, IsConvertedAsAnInteger) {
    // Forty vertices lie above every valid small count in the table, so the message that n is too
    // small shows the number the text was converted to, without any page being written.
    writeChain("gross.stf", 40, "Gross");
    load("gross.stf");
    state_.setSiteCount(GetParam().Text);
    run(&TMaschenwartState::createSelectedStructureClick);
    // Messages and errors are joined so that one comparison checks both: exactly one text may
    // appear, in whichever box it belongs.
    Names shown = services_.Messages;
    shown.insert(shown.end(), services_.Errors.begin(), services_.Errors.end());
    EXPECT_EQ(shown, Names{GetParam().Shown});
    EXPECT_FALSE(std::filesystem::exists(dir_.file("0.html")));
}

std::string tooSmall(const std::string& n) {
    return "Leider ist n (=" + n + ") kleiner als m (=40).";
}

std::string notAnInteger(const std::string& text) {
    return "'" + text + "' ist kein gültiger Integerwert";
}

// $1A and 0x1a are 1 × 16 + 10 = 26, and X1f is 16 + 15 = 31. A blank is accepted before the
// number but not after it. 46341 is a valid integer, but 46341 × 46341 = 2,147,488,281 passes the
// largest 32-bit value, 2,147,483,647, whereas 46340 × 46340 still fits.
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
        // The window keeps the page limit of reading, also where its graph holds no matrix.
        CountCase{"PastThePageLimit", "46341", "Integerüberlauf"},
        CountCase{"Largest", "2147483647", "Integerüberlauf"},
        CountCase{"Fraction", "1.5", notAnInteger("1.5")}),
    test::CaseName{});

class Generation : public WindowSite {
protected:
    std::vector<std::string> pagesIn(const std::string& directory) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.file(directory))) {
            names.push_back(entry.path().filename().string());
        }
        // A directory iterator promises no order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(Generation, WritesThePagesWithoutTouchingTheSite) {
    load("pfad.stf");
    load("kante.stf");
    readSite();
    run(&TMaschenwartState::searchAllStructuresClick);
    state_.setFilesInSiteIndex(0);
    run(&TMaschenwartState::filesInSiteClick);
    // Pages, links and statuses are all filled at this point, so finding them unchanged afterwards
    // shows that generating works on a graph of its own.
    const Names filesBefore = state_.filesInSiteEntries();
    const Names linksBefore = state_.linksInFileEntries();
    const Names statusBefore = statuses();
    // The target directory has to exist; the command does not create it and would fail at its
    // first page.
    std::filesystem::create_directory(dir_.file("aus"));

    state_.runCommand([&] { state_.selectRow(1); });
    state_.setAimDirectory("aus");
    state_.setSiteCount("5");
    state_.setDonotCreateOtherStructures(false);
    // The search above left its traces here. Cleared, the list shows whether the generation itself
    // searched for anything.
    services_.ClipboardTexts.clear();
    run(&TMaschenwartState::createSelectedStructureClick);

    EXPECT_TRUE(services_.Errors.empty());
    EXPECT_EQ(state_.aimDirectory(), "aus/");
    EXPECT_EQ(pagesIn("aus"), (Names{"0.html", "1.html", "2.html", "3.html", "4.html"}));
    EXPECT_EQ(state_.filesInSiteEntries(), filesBefore);
    EXPECT_EQ(state_.linksInFileEntries(), linksBefore);
    EXPECT_EQ(statuses(), statusBefore);
    EXPECT_EQ(state_.sites().Count, 3);
    EXPECT_TRUE(services_.ClipboardTexts.empty()); // nothing to avoid, nothing searched

    // The generated site reads back, and the window's site stays the old one until then.
    readSite("aus/0.html");
    ASSERT_FALSE(state_.filesInSiteEntries().empty());
    EXPECT_EQ(state_.filesInSiteEntries()[0], "aus/0.html (0)");
}

// The message names m = 2, the vertex count of kante.stf; had pfad.stf been used, it would say 3.
// The count of 1 stops the command before any page is written.
TEST_F(Generation, SelectsTheFirstRowWhenNoneIs) {
    load("kante.stf");
    load("pfad.stf");
    state_.setStructureFileName("");
    state_.setSiteCount("1"); // below the 2 vertices of the first row
    run(&TMaschenwartState::createSelectedStructureClick);
    EXPECT_EQ(state_.selectedRow(), 0);
    EXPECT_EQ(state_.structureFileName(), "kante.stf");
    EXPECT_EQ(services_.Messages, Names{"Leider ist n (=1) kleiner als m (=2)."});
}

TEST_F(Generation, AvoidsTheOtherRowsOnlyWhenTicked) {
    load("pfad.stf");
    state_.setSiteCount("6");
    state_.setAimDirectory(dir_.path());
    run(&TMaschenwartState::createSelectedStructureClick);
    EXPECT_TRUE(services_.ClipboardTexts.empty()); // a single row has nothing to avoid

    load("punkt.stf"); // contained in every graph with a page
    state_.setDonotCreateOtherStructures(false);
    run(&TMaschenwartState::createSelectedStructureClick);
    EXPECT_TRUE(services_.Messages.empty());
    EXPECT_TRUE(services_.ClipboardTexts.empty());

    // With the box ticked, the generated graphs are searched for punkt.stf, which leaves traces on
    // the clipboard. No graph can avoid a single vertex, so the command falls back to a graph that
    // holds just the wanted structure, and says so.
    state_.setDonotCreateOtherStructures(true);
    run(&TMaschenwartState::createSelectedStructureClick);
    EXPECT_FALSE(services_.ClipboardTexts.empty());
    ASSERT_EQ(services_.Messages.size(), 1U);
    EXPECT_EQ(services_.Messages[0],
              "Leider konnte kein Graph erzeugt werden, indem die angegebenen Strukturen nicht "
              "enthalten sind.\r\nAber es wurde einer mitder festgelegten Struktur erzeugt");
    EXPECT_TRUE(std::filesystem::exists(dir_.file("5.html")));
    EXPECT_TRUE(services_.Errors.empty());
}

TEST_F(Generation, AMissingTargetDirectoryFailsAtTheFirstPage) {
    load("pfad.stf");
    state_.setAimDirectory("fehlt");
    run(&TMaschenwartState::createSelectedStructureClick);
    EXPECT_EQ(services_.Errors, Names{"Datei fehlt/0.html kann nicht erstellt werden"});
}

// The number at the end of each text, which must rise from text to text.
std::vector<std::uint64_t> countsOf(const Names& texts, const std::string& prefix) {
    std::vector<std::uint64_t> counts;
    for (const std::string& text : texts) {
        if (text.starts_with(prefix)) {
            std::string digits;
            // Digits are collected across other characters, so the thousands dot disappears and
            // "1.200" becomes 1200. It also joins two numbers: "1 von 6" becomes 16. A text with
            // the prefix but no digit would make stoull throw.
            for (const char c : text.substr(prefix.size())) {
                if (c >= '0' && c <= '9') {
                    digits += c;
                }
            }
            counts.push_back(std::stoull(digits));
        }
    }
    return counts;
}

TEST_F(WindowState, WorkTellsItsProgressInTheCommandLinesTexts) {
    test::writeChainSite(dir_, 1200);
    writeChain("pfad.stf", 3, "Pfad");
    writeChain("kante.stf", 2, "Kante");
    load("pfad.stf");
    load("kante.stf");
    readSite();
    const std::vector<std::uint64_t> pages = countsOf(services_.Progress, "Seiten eingelesen: ");
    ASSERT_FALSE(pages.empty());
    // With less_equal as the comparison, two equal neighbours count as out of order. The page
    // counts must therefore rise strictly: 5, 6 passes and 5, 5 fails.
    EXPECT_TRUE(std::is_sorted(pages.begin(), pages.end(), std::less_equal<>()));
    EXPECT_EQ(services_.Progress.back(), "Seiten eingelesen: 1.200");

    services_.Progress.clear();
    run(&TMaschenwartState::searchAllStructuresClick);
    EXPECT_FALSE(countsOf(services_.Progress, "Suche nach Struktur 1 von 2: ").empty());
    EXPECT_FALSE(countsOf(services_.Progress, "Suche nach Struktur 2 von 2: ").empty());
    services_.Progress.clear();
    // A search of the one selected row uses the plain prefix; the numbering "1 von 2" belongs to
    // searching all rows.
    run(&TMaschenwartState::searchSelectedStructureClick);
    EXPECT_FALSE(countsOf(services_.Progress, "Suche: ").empty());

    services_.Progress.clear();
    state_.setSiteCount("6");
    run(&TMaschenwartState::createSelectedStructureClick);
    EXPECT_EQ(countsOf(services_.Progress, "Seiten geschrieben: "),
              (std::vector<std::uint64_t>{16, 26, 36, 46, 56, 66})); // "n von 6"
    EXPECT_EQ(services_.Announced.back(), "Seiten geschrieben: 6 von 6");
    EXPECT_TRUE(services_.Errors.empty());
}

// Each status a search shows is read out to a screen reader: the row, its status and, for a
// contained structure, the placement.
TEST_F(WindowSite, EveryNewStatusIsAnnounced) {
    load("pfad.stf");
    load("lang.stf");
    readSite();
    run(&TMaschenwartState::searchAllStructuresClick);
    EXPECT_EQ(services_.Announced,
              (Names{"Pfad: wird getestet", "Pfad: enthalten (0 → 0.html, 1 → b.html, 2 → C.html)",
                     "Lang: wird getestet", "Lang: nicht enthalten"}));
}

// While work runs, no other work starts; the state goes back to idle at its end, on every way.
TEST_F(WindowSite, WorkRunsAloneAndEnds) {
    load("pfad.stf");
    readSite();
    // Taken after the read, so the expected total is this value plus two: the search and the read
    // that fails.
    const std::int32_t worksBefore = services_.Works;
    std::vector<TBusy> seen;
    services_.DuringWork = [&] {
        seen.push_back(state_.busyWith());
        EXPECT_TRUE(state_.cancellable());
        // The name of an absent page makes a read that wrongly started visible, as it would add a
        // second error. One error is expected in the end, from the read made after the search.
        state_.setStartFileName("fehlt.html");
        run(&TMaschenwartState::loadSitesClick);
        run(&TMaschenwartState::searchAllStructuresClick);
        run(&TMaschenwartState::createSelectedStructureClick);
    };
    run(&TMaschenwartState::searchSelectedStructureClick);
    readSite("fehlt.html");
    EXPECT_EQ(seen, (std::vector<TBusy>{TBusy::Searching, TBusy::Reading}));
    EXPECT_EQ(services_.Works, worksBefore + 2);
    EXPECT_EQ(state_.busyWith(), TBusy::Idle);
    EXPECT_FALSE(state_.cancellable());
    EXPECT_EQ(services_.Errors, Names{"Datei fehlt.html kann nicht geöffnet werden"});
}

// A read cancelled at its first page leaves the window as a failed read does, without a box.
TEST_F(WindowSite, ACancelledReadLeavesNoSite) {
    load("pfad.stf");
    readSite();
    run(&TMaschenwartState::searchAllStructuresClick);
    state_.setFilesInSiteIndex(0);
    run(&TMaschenwartState::filesInSiteClick);
    services_.AtLook = [&](const TProgress&) { state_.cancelWorkClick(); };
    readSite();
    EXPECT_EQ(state_.sites().Files, nullptr);
    EXPECT_EQ(state_.sites().Count, 0);
    EXPECT_TRUE(state_.filesInSiteEntries().empty());
    EXPECT_TRUE(state_.linksInFileEntries().empty());
    EXPECT_EQ(statuses(), Names{""});
    EXPECT_TRUE(services_.Errors.empty());
    EXPECT_EQ(state_.busyWith(), TBusy::Idle);

    // The cancel belongs to the work it interrupted. It must not stay set, or this read would end
    // at once as well.
    services_.AtLook = nullptr; // the next read is not cancelled
    readSite();
    EXPECT_EQ(state_.sites().Count, 3);
}

// A search cancelled in its second row: the first keeps its new status and trace, the rows not
// finished have none, and the clipboard, emptied when the second search began, stays empty.
TEST_F(WindowSite, ACancelledSearchLeavesTheUnfinishedRowsWithoutStatus) {
    load("pfad.stf");
    load("lang.stf");
    load("kante.stf");
    readSite();
    run(&TMaschenwartState::searchAllStructuresClick);
    ASSERT_EQ(statuses(), (Names{"enthalten", "nicht enthalten", "enthalten"}));
    // The full search above has already left three traces and its own releases; both records start
    // afresh, so that what follows counts the cancelled search alone.
    services_.ClipboardTexts.clear();
    services_.Releases = 0;
    services_.AtLook = [&](const TProgress& progress) {
        // Items count from 1, so this cancels in the row of lang.stf, after pfad.stf has finished.
        if (progress.item() == 2) {
            state_.cancelWorkClick();
        }
    };
    run(&TMaschenwartState::searchAllStructuresClick);
    EXPECT_EQ(statuses(), (Names{"enthalten", "", ""}));
    EXPECT_EQ(services_.ClipboardTexts, Names{traceOf("pfad.stf")});
    // One release for each search that began: the first and the cancelled second. The third did
    // not begin.
    EXPECT_EQ(services_.Releases, 2);
    EXPECT_TRUE(services_.Errors.empty());
    EXPECT_EQ(state_.busyWith(), TBusy::Idle);
}

// A generation stops when cancelled while it builds its page graph, before any page; once it
// writes, a cancel is refused and every page is written.
TEST_F(Generation, CancelStopsItBeforeItsFirstPageOnly) {
    // At is the phase in which the cancel comes, followed by the pages and the announcements that
    // must be there once the command has ended.
    struct CancelCase {
        TProgress::TWork At;
        Names Pages;
        Names Announced;
    };
    const std::vector<CancelCase> cases = {
        {TProgress::TWork::Building, {}, {}},
        {TProgress::TWork::Writing,
         {"0.html", "1.html", "2.html", "3.html", "4.html", "5.html"},
         {"Seiten geschrieben: 6 von 6"}},
    };
    load("pfad.stf");
    load("lang.stf"); // to avoid: the page graph is searched for it
    state_.setSiteCount("6");
    for (const CancelCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.At));
        // Pages left by the round before would be counted for this one, so the directory is made
        // anew each time.
        std::filesystem::remove_all(dir_.file("aus"));
        std::filesystem::create_directory(dir_.file("aus"));
        state_.setAimDirectory("aus");
        services_.Announced.clear();
        bool refused = false;
        services_.AtLook = [&](const TProgress& progress) {
            if (progress.work() == c.At) {
                state_.cancelWorkClick();
                // Asked right after the cancel, while the work still runs; once it is idle the
                // state is not cancellable in any case, and the answer would say nothing about the
                // phase.
                refused = !state_.cancellable();
            }
        };
        run(&TMaschenwartState::createSelectedStructureClick);
        EXPECT_EQ(pagesIn("aus"), c.Pages);
        EXPECT_EQ(services_.Announced, c.Announced);
        // If the writing phase were not seen at any look, refused would stay false and this would
        // fail. For the building phase, a missed cancel shows in the pages, which must be absent.
        EXPECT_EQ(refused, c.At == TProgress::TWork::Writing);
        EXPECT_TRUE(services_.Errors.empty());
        EXPECT_EQ(state_.busyWith(), TBusy::Idle);
    }
}

TEST_F(WindowSite, FormDestroyReleasesSiteAndRows) {
    load("pfad.stf");
    readSite();
    run(&TMaschenwartState::FormDestroy);
    EXPECT_EQ(state_.sites().Files, nullptr);
    EXPECT_TRUE(state_.rows().empty());
}

// Covers a standard exception as well as one of the program's own. Neither may leave runCommand,
// and each arrives as a readable German text.
TEST_F(WindowState, AnyFailureOfACommandReachesTheErrorBox) {
    state_.runCommand([] { throw std::bad_alloc(); });
    state_.runCommand([] { throw errors::overflow(); });
    EXPECT_EQ(services_.Errors, (Names{"Zu wenig Arbeitsspeicher", "Integerüberlauf"}));
}

TEST(QtText, BytesBecomeTheTextThePersonSees) {
    // C4 opens a two-byte sequence in UTF-8, but the r after it is no continuation byte. The bytes
    // are therefore not valid UTF-8 and are read as code page 1252, where C4 is Ä. C3 84 in the
    // next line is a valid pair and stays one letter.
    EXPECT_EQ(toQString("\xC4rger"), QString::fromUtf8("Ärger"));     // code page 1252
    EXPECT_EQ(toQString("\xC3\x84rger"), QString::fromUtf8("Ärger")); // UTF-8
}

} // namespace
} // namespace kj
