#include "crawl/lexical_path.h"
#include "crawl/link_scan.h"
#include "crawl/site_crawl.h"
#include "decider/structure_decider.h"
#include "platform/file_reading.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "types/error.h"
#include "types/text.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kj {
namespace {

using namespace std::string_literals;

using Names = std::vector<std::string>;
using TRows = std::vector<std::vector<std::int32_t>>;
using Ints = std::vector<std::int32_t>;

using test::pageLinkingTo;

std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const TError& error) {
        return error.what();
    }
    return "no error";
}

// The worked example: S links to A and B, A to C, B to A and D.
class WorkedExample : public testing::Test {
protected:
    WorkedExample() {
        dir_.write("s.html", pageLinkingTo({"a.html", "b.html"}));
        dir_.write("a.html", pageLinkingTo({"c.html"}));
        dir_.write("b.html", pageLinkingTo({"a.html", "d.html"}));
        dir_.write("c.html", pageLinkingTo({}));
        dir_.write("d.html", pageLinkingTo({}));
    }
    test::TempDir dir_;
    test::WorkingDirectory cwd_{dir_.path()};
};

TEST_F(WorkedExample, Directed) {
    TSites sites;
    ReadSite("s.html", false, sites, TSiteForm::RowsAndMatrix);
    EXPECT_EQ(sites.Files->lines(), (Names{"s.html", "a.html", "b.html", "d.html", "c.html"}));
    EXPECT_EQ(sites.Links, (TRows{{1, 2}, {4}, {1, 3}, {}, {}}));
    EXPECT_EQ(sites.InDegree, (Ints{0, 2, 1, 1, 1}));
    EXPECT_EQ(sites.Count, 5);
    EXPECT_EQ(sites.Matrix.size(), 25U);
    EXPECT_TRUE(sites.linked(2, 3));
    EXPECT_FALSE(sites.linked(3, 2));
}

TEST_F(WorkedExample, Undirected) {
    TSites sites;
    ReadSite("s.html", true, sites, TSiteForm::RowsAndMatrix);
    EXPECT_EQ(sites.Files->lines(), (Names{"s.html", "a.html", "b.html", "d.html", "c.html"}));
    EXPECT_EQ(sites.Links, (TRows{{1, 2}, {0, 2, 4}, {0, 1, 3}, {2}, {1}}));
    EXPECT_EQ(sites.InDegree, (Ints{2, 3, 3, 1, 1}));
    EXPECT_TRUE(sites.linked(3, 2));
}

struct SmallSite {
    std::string Name;
    std::vector<std::pair<std::string, Names>> Pages; // the first is the start page
    Names Files;
    TRows Rows;
    Ints InDegree;
    TRows UndirectedRows;
    Ints UndirectedInDegree;
    // When the crawl reads the first page, the second file is deleted.
    std::pair<std::string, std::string> DeleteWhenRead = {};
};

TEST(ReadSite, SmallSitesInBothModes) {
    const std::vector<SmallSite> sites = {
        {"no links", {{"0.html", {}}}, {"0.html"}, {{}}, {0}, {{}}, {0}},
        {"self link", {{"0.html", {"0.html"}}}, {"0.html"}, {{0}}, {1}, {{0}}, {1}},
        {"mutual",
         {{"0.html", {"1.html"}}, {"1.html", {"0.html"}}},
         {"0.html", "1.html"},
         {{1}, {0}},
         {1, 1},
         {{1}, {0}},
         {1, 1}},
        // C is read before B and links to it; B keeps the number of its first finding.
        {"found twice before read",
         {{"a.html", {"b.html", "c.html"}}, {"b.html", {}}, {"c.html", {"b.html"}}},
         {"a.html", "b.html", "c.html"},
         {{1, 2}, {}, {1}},
         {0, 2, 1},
         {{1, 2}, {0, 2}, {0, 1}},
         {2, 2, 2}},
        // A is read, then deleted as B is read: B's link to the known page A names no file.
        {"page deleted during the crawl",
         {{"0.html", {"b.html", "a.html"}}, {"a.html", {}}, {"b.html", {"a.html"}}},
         {"0.html", "b.html", "a.html"},
         {{1, 2}, {}, {}},
         {0, 1, 1},
         {{1, 2}, {0}, {0}},
         {2, 1, 1},
         {"b.html", "a.html"}},
        // The system's calls would cut the name at the NUL and find x.html under it.
        {"name holding a NUL byte",
         {{"0.html", {"x.html"s + '\0' + "evil.html", "x.html"}}, {"x.html", {}}},
         {"0.html", "x.html"},
         {{1}, {}},
         {0, 1},
         {{1}, {0}},
         {1, 1}},
    };
    for (const SmallSite& site : sites) {
        for (const bool undirected : {false, true}) {
            for (const TSiteForm form :
                 {TSiteForm::Rows, TSiteForm::RowsAndMatrix, TSiteForm::LimitedRows}) {
                SCOPED_TRACE(site.Name + (undirected ? ", undirected" : ", directed") +
                             (form == TSiteForm::RowsAndMatrix ? ", matrix" : ", rows"));
                test::TempDir dir;
                const test::WorkingDirectory cwd(dir.path());
                for (const auto& [name, links] : site.Pages) {
                    dir.write(name, pageLinkingTo(links));
                }
                TSites read;
                ReadSite(site.Pages.front().first, undirected, read, form,
                         [&](const std::string& name) {
                             if (name == site.DeleteWhenRead.first) {
                                 std::filesystem::remove(site.DeleteWhenRead.second);
                             }
                             return ReadWholeFile(name);
                         });
                EXPECT_EQ(read.Files->lines(), site.Files);
                EXPECT_EQ(read.Count, static_cast<std::int32_t>(site.Files.size()));
                EXPECT_EQ(read.Links, undirected ? site.UndirectedRows : site.Rows);
                EXPECT_EQ(read.InDegree, undirected ? site.UndirectedInDegree : site.InDegree);
                const std::size_t cells =
                    form == TSiteForm::RowsAndMatrix ? site.Files.size() * site.Files.size() : 0;
                EXPECT_EQ(read.Matrix.size(), cells);
            }
        }
    }
}

TEST(ReadSite, AnotherSpellingOfAKnownFileIsTheSamePage) {
    test::TempDir dir;
    const test::WorkingDirectory cwd(dir.path());
    dir.write("0.html", pageLinkingTo({"sub/../1.html", "1.html"}));
    dir.write("1.html", pageLinkingTo({"2.html"}));
    dir.write("2.html", pageLinkingTo({}));
    std::filesystem::create_directory(dir.file("sub"));
    TSites sites;
    ReadSite("./0.html", false, sites, TSiteForm::Rows);
    EXPECT_EQ(sites.Files->lines(), (Names{"0.html", "1.html", "2.html"}));
    EXPECT_EQ(sites.Links, (TRows{{1}, {2}, {}}));
}

// A site as files in folders, each with its links; a folder may be a symbolic link. It is read
// from the working folder (the site's own folder where none is given) from the start name (the
// first page's where none is given).
struct TFolderSite {
    std::string Name;
    std::vector<std::pair<std::string, Names>> Pages;
    std::vector<std::pair<std::string, std::string>> SymbolicFolders{}; // name, target
    std::string WorkingFolder{};
    std::string Start{};
};

void writeSite(const test::TempDir& dir, const TFolderSite& site) {
    for (const auto& [name, links] : site.Pages) {
        dir.write(name, pageLinkingTo(links));
    }
    for (const auto& [name, target] : site.SymbolicFolders) {
        std::filesystem::create_directory_symlink(target, dir.file(name));
    }
}

// Sites across folders whose links spell their files with "../", "./" and "//", step through a
// symbolic folder, or leave the working folder and come back, against the same files in one
// folder linked by their plain names: the same number of pages, the same rows, the same answer
// for a cycle of three, each page once, by a name that opens its file; and where given, the
// pages' names.
TEST(ReadSite, SpellingsAcrossFoldersGiveThePagesOfOneFolder) {
    struct TCase {
        TFolderSite Folders;
        TFolderSite OneFolder;
        bool Cycle;
        Names Files{};
    };
    const std::vector<TCase> cases = {
        {{"a cycle through three folders",
          {{"a/x.html", {"../b/y.html"}},
           {"b/y.html", {"../c/z.html"}},
           {"c/z.html", {"../a/x.html"}}}},
         {"", {{"x.html", {"y.html"}}, {"y.html", {"z.html"}}, {"z.html", {"x.html"}}}},
         true},
        {{"dots and doubled slashes",
          {{"0.html", {"./sub//p.html", "sub/./q.html", "sub/../0.html"}},
           {"sub/p.html", {"..//0.html", "./q.html", ".//p.html"}},
           {"sub/q.html", {".//p.html", "../sub/../sub/q.html"}}}},
         {"",
          {{"0.html", {"p.html", "q.html", "0.html"}},
           {"p.html", {"0.html", "q.html", "p.html"}},
           {"q.html", {"p.html", "q.html"}}}},
         true},
        {{"a path down and up again, no cycle",
          {{"a/b/c.html", {"../../a/b/../d.html", "./../b//e.html"}},
           {"a/d.html", {"b/e.html", "./b/../b/e.html"}},
           {"a/b/e.html", {}}}},
         {"", {{"c.html", {"d.html", "e.html"}}, {"d.html", {"e.html"}}, {"e.html", {}}}},
         false},
        // "a/link/../y.html" is a/y.html, as a browser reads it, not t/y.html, where the system
        // would resolve it through the link; "a/link/../w.html" names only t/w.html: no page.
        {{"a symbolic folder",
          {{"a/x.html", {"link/../y.html", "link/z.html", "link/../w.html"}},
           {"a/y.html", {"link/z.html"}},
           {"t/y.html", {"sub/z.html"}},
           {"t/w.html", {}},
           {"t/sub/z.html", {"../../a/x.html", "../y.html"}}},
          {{"a/link", "../t/sub"}}},
         {"",
          {{"x.html", {"y.html", "z.html"}},
           {"y.html", {"z.html"}},
           {"z.html", {"x.html", "y.html"}}}},
         true},
        // Read from inside html/, whose name only the working directory's path knows.
        {{"back into the working folder by its own name",
          {{"html/x.html", {"../html/y.html"}},
           {"html/y.html", {"z.html"}},
           {"html/z.html", {"../html/x.html", "./x.html"}}},
          {},
          "html",
          "x.html"},
         {"", {{"x.html", {"y.html"}}, {"y.html", {"z.html"}}, {"z.html", {"x.html"}}}},
         true,
         {"x.html", "y.html", "z.html"}},
        {{"a cycle that leaves the working folder and comes back",
          {{"html/a.html", {"../other/b.html"}},
           {"other/b.html", {"c.html"}},
           {"other/c.html", {"../html/a.html"}}},
          {},
          "html",
          "a.html"},
         {"", {{"a.html", {"b.html"}}, {"b.html", {"c.html"}}, {"c.html", {"a.html"}}}},
         true,
         {"a.html", "../other/b.html", "../other/c.html"}},
        {{"out to a sibling folder, back by another spelling",
          {{"html/x.html", {"../y/p.html"}},
           {"y/p.html", {"./../html//q.html"}},
           {"html/q.html", {"../y/../html/x.html", "../y/p.html"}}},
          {},
          "html",
          "x.html"},
         {"", {{"x.html", {"p.html"}}, {"p.html", {"q.html"}}, {"q.html", {"x.html", "p.html"}}}},
         true,
         {"x.html", "../y/p.html", "q.html"}},
        {{"the start name given with ..",
          {{"html/s.html", {"t.html", "../html/s.html"}},
           {"html/t.html", {"../html/u.html"}},
           {"html/u.html", {"s.html"}}},
          {},
          "html",
          "../html/./s.html"},
         {"", {{"s.html", {"t.html", "s.html"}}, {"t.html", {"u.html"}}, {"u.html", {"s.html"}}}},
         true,
         {"s.html", "t.html", "u.html"}},
    };
    const auto cycle = test::structureOf(3, {0, 1, 2, 0});
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Folders.Name);
        std::vector<TSites> read(2);
        for (std::size_t k = 0; k < 2; ++k) {
            const TFolderSite& site = k == 0 ? c.Folders : c.OneFolder;
            test::TempDir dir;
            writeSite(dir, site);
            const test::WorkingDirectory cwd(dir.file(site.WorkingFolder));
            ReadSite(site.Start.empty() ? site.Pages.front().first : site.Start, false, read[k],
                     TSiteForm::Rows);
            std::set<std::pair<dev_t, ino_t>> files;
            for (const std::string& name : read[k].Files->lines()) {
                struct stat file {};
                ASSERT_EQ(::stat(name.c_str(), &file), 0) << name;
                files.emplace(file.st_dev, file.st_ino);
            }
            EXPECT_EQ(files.size(), static_cast<std::size_t>(read[k].Count));
        }
        EXPECT_EQ(read[0].Count, static_cast<std::int32_t>(c.OneFolder.Pages.size()));
        EXPECT_EQ(read[0].Count, read[1].Count);
        EXPECT_EQ(read[0].Links, read[1].Links);
        if (!c.Files.empty()) {
            EXPECT_EQ(read[0].Files->lines(), c.Files);
        }
        for (const TSites& sites : read) {
            std::vector<std::int32_t> placement;
            EXPECT_EQ(decideStructure(*cycle, sites, placement), c.Cycle);
        }
    }
}

TEST(ReadSite, PagesAreTheSameWithoutRegardToCase) {
    test::TempDir dir;
    const test::WorkingDirectory cwd(dir.path());
    // Both spellings exist as files, yet they are one page, whichever case the page was found by
    // (ä, Ö) and the link has (Ä, ö); a spelling without a file is no link.
    dir.write("0.html",
              pageLinkingTo({"b.html", "B.html", "C.HTML", "\xC3\xA4.html", "\xC3\x96.html"}));
    dir.write("b.html", pageLinkingTo({"B.html", "\xC3\x84.html", "\xC3\xB6.html"}));
    dir.write("B.html", pageLinkingTo({}));
    dir.write("c.html", pageLinkingTo({}));
    for (const std::string name : {"\xC3\xA4", "\xC3\x84", "\xC3\x96", "\xC3\xB6"}) {
        dir.write(name + ".html", pageLinkingTo({}));
    }
    TSites sites;
    ReadSite("0.html", false, sites, TSiteForm::Rows);
    EXPECT_EQ(sites.Files->lines(), (Names{"0.html", "b.html", "\xC3\xA4.html", "\xC3\x96.html"}));
    EXPECT_EQ(sites.Links, (TRows{{1, 2, 3}, {1, 2, 3}, {}, {}}));
}

// Once the directory answers from its listing, a known page spelt otherwise than its file is no
// link where no file has that spelling.
TEST(ReadSite, ListedDirectoryTellsSpellingsOfKnownPagesApart) {
    test::TempDir dir;
    const test::WorkingDirectory cwd(dir.path());
    // The start page asks enough names for a listing, a.html last, which the listing answers.
    Names links;
    for (int k = 1; k <= 70; ++k) {
        links.push_back(std::to_string(k) + ".html");
        dir.write(links.back(), pageLinkingTo({"A.html"}));
    }
    links.emplace_back("a.html");
    dir.write("0.html", pageLinkingTo(links));
    dir.write("a.html", pageLinkingTo({}));
    test::waitUntilQuiet(dir.path()); // a listing is taken of a quiet directory only
    TSites sites;
    ReadSite("0.html", false, sites, TSiteForm::Rows);
    ASSERT_EQ(sites.Files->count(), 72);
    for (std::int32_t page = 1; page < 72; ++page) {
        EXPECT_EQ(sites.Links.at(page), std::vector<std::int32_t>{}) << (*sites.Files)[page];
    }
}

TEST(ReadSite, MissingStartPageLeavesTheFailedState) {
    test::TempDir dir;
    const test::WorkingDirectory cwd(dir.path());
    TSites sites;
    EXPECT_EQ(errorOf([&] { ReadSite("fehlt.html", false, sites, TSiteForm::Rows); }),
              "Datei fehlt.html kann nicht geöffnet werden");
    ASSERT_NE(sites.Files, nullptr);
    EXPECT_EQ(sites.Files->lines(), (Names{"fehlt.html"}));
    EXPECT_EQ(sites.Count, 0);
    EXPECT_TRUE(sites.InDegree.empty());
    EXPECT_TRUE(sites.Matrix.empty());
}

TEST(ReadSite, PageThatCannotBeOpenedLaterLeavesTheFailedState) {
    test::TempDir dir;
    const test::WorkingDirectory cwd(dir.path());
    // A socket is a file that is not a directory, and no process can open it for reading.
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketName = dir.file("sock.html");
    ASSERT_LT(socketName.size(), sizeof address.sun_path);
    socketName.copy(address.sun_path, socketName.size());
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    dir.write("0.html", pageLinkingTo({"a.html", "sock.html", "b.html"}));
    dir.write("a.html", pageLinkingTo({}));
    dir.write("b.html", pageLinkingTo({"c.html"}));
    dir.write("c.html", pageLinkingTo({}));
    TSites sites;
    EXPECT_EQ(errorOf([&] { ReadSite("0.html", false, sites, TSiteForm::Rows); }),
              "Datei sock.html kann nicht geöffnet werden");
    ::close(socketFd);
    EXPECT_EQ(sites.Files->lines(), (Names{"0.html", "a.html", "sock.html", "b.html", "c.html"}));
    EXPECT_EQ(sites.Links, (TRows{{1, 2, 3}, {}, {}, {4}, {}})) << "rows of pages read are set";
    EXPECT_EQ(sites.Count, 0);
    EXPECT_TRUE(sites.InDegree.empty());
    EXPECT_TRUE(sites.Matrix.empty());
}

// A site of many pages, each linking to the next and to a few others, with one page that no
// process can read (a socket) near the start: the crawl that reads ahead raises the same error
// with the same pages found, having read by then only the pages that the crawl reading each page
// as the numbering comes to it reads before the error, and those that reading ahead
// breadth-first reads before it comes to that page: not every page of the site.
TEST(ReadSite, UnreadablePageStopsTheReadingAhead) {
    const int pageCount = 5000;
    test::TempDir dir;
    const test::WorkingDirectory cwd(dir.path());
    std::mt19937 random(7);
    auto nameOf = [](int page) { return std::to_string(page) + ".html"; };
    std::vector<std::vector<int>> targets(pageCount);
    for (int page = 0; page < pageCount; ++page) {
        targets[page] = {(page + 1) % pageCount};
        for (int k = 0; k < 6; ++k) {
            targets[page].push_back(std::uniform_int_distribution<int>(0, pageCount - 1)(random));
        }
        Names names;
        for (const int target : targets[page]) {
            names.push_back(nameOf(target));
        }
        dir.write(nameOf(page), pageLinkingTo(names));
    }
    // The pages read breadth-first from the start page before the page.
    auto breadthFirstBefore = [&](int unreadable) -> std::set<std::string> {
        std::vector<bool> seen(pageCount, false);
        std::vector<int> line{0};
        seen[0] = true;
        for (std::size_t next = 0; line.at(next) != unreadable; ++next) {
            for (const int target : targets[line.at(next)]) {
                if (!seen[target]) {
                    seen[target] = true;
                    line.push_back(target);
                }
            }
        }
        line.erase(std::find(line.begin(), line.end(), unreadable), line.end());
        std::set<std::string> names;
        for (const int page : line) {
            names.insert(nameOf(page));
        }
        return names;
    };
    // The start page's first and last link, pages a few links away, a page found late.
    for (const int unreadable : {1, targets[0].back(), 2, 5, 40}) {
        SCOPED_TRACE(unreadable);
        const std::string text = ReadWholeFile(nameOf(unreadable));
        std::filesystem::remove(dir.file(nameOf(unreadable)));
        const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string socketName = dir.file(nameOf(unreadable));
        ASSERT_LT(socketName.size(), sizeof address.sun_path);
        socketName.copy(address.sun_path, socketName.size());
        ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        TSites ahead;
        TProgress aheadRead;
        const std::string aheadError =
            errorOf([&] { ReadSite(nameOf(0), false, ahead, TSiteForm::Rows, &aheadRead); });
        TSites inTurn;
        std::set<std::string> read = breadthFirstBefore(unreadable);
        const TPageReader readInTurn = [&](const std::string& name) {
            std::string pageText = ReadWholeFile(name);
            read.insert(name);
            return pageText;
        };
        const std::string inTurnError =
            errorOf([&] { ReadSite(nameOf(0), false, inTurn, TSiteForm::Rows, readInTurn); });
        ::close(socketFd);
        std::filesystem::remove(dir.file(nameOf(unreadable)));
        dir.write(nameOf(unreadable), text);
        EXPECT_EQ(aheadError, "Datei " + nameOf(unreadable) + " kann nicht geöffnet werden");
        EXPECT_EQ(aheadError, inTurnError);
        EXPECT_EQ(ahead.Files->lines(), inTurn.Files->lines());
        EXPECT_EQ(aheadRead.done(), read.size());
    }
}

TEST(ReadSite, TooManyPagesEndBeforeAnyMatrixIsMade) {
    test::TempDir dir;
    const test::WorkingDirectory cwd(dir.path());
    Names targets;
    for (std::int32_t i = 1; i <= MaxPageCount + 5; ++i) {
        targets.push_back(std::to_string(i) + ".html");
        const int fd = ::open(targets.back().c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    dir.write("0.html", pageLinkingTo(targets));
    for (const TSiteForm form : {TSiteForm::RowsAndMatrix, TSiteForm::LimitedRows}) {
        TSites sites;
        EXPECT_EQ(errorOf([&] { ReadSite("0.html", false, sites, form); }), "Integerüberlauf");
        EXPECT_EQ(sites.Files->count(), MaxPageCount + 1);
        EXPECT_EQ(sites.Count, 0);
        EXPECT_TRUE(sites.Matrix.empty());
    }
}

// A random site on disk: the crawl keeps the link graph's invariants, and its undirected rows are
// those that rule B takes from the matrix.
TEST(ReadSite, RandomSitesKeepTheInvariants) {
    for (std::uint32_t seed = 0; seed < 20; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        test::TempDir dir;
        const test::WorkingDirectory cwd(dir.path());
        const int pageCount = 30;
        std::filesystem::create_directory(dir.file("sub"));
        for (int i = 0; i < pageCount; ++i) {
            Names targets;
            const int links = std::uniform_int_distribution<int>(0, 6)(random);
            for (int k = 0; k < links; ++k) {
                const int target = std::uniform_int_distribution<int>(0, pageCount)(random);
                targets.push_back((target % 7 == 0 ? "P" : "p") + std::to_string(target) +
                                  ".html"); // p30.html does not exist
            }
            dir.write("p" + std::to_string(i) + ".html", pageLinkingTo(targets));
        }
        for (const bool undirected : {false, true}) {
            TSites sites;
            ReadSite("p0.html", undirected, sites, TSiteForm::RowsAndMatrix);
            const auto count = static_cast<std::size_t>(sites.Count);
            ASSERT_EQ(sites.Files->lines().size(), count);
            ASSERT_EQ(sites.Links.size(), count);
            ASSERT_EQ(sites.Matrix.size(), count * count);
            Ints columnCounts(count, 0);
            for (std::size_t i = 0; i < count; ++i) {
                std::set<std::int32_t> row(sites.Links[i].begin(), sites.Links[i].end());
                EXPECT_EQ(row.size(), sites.Links[i].size()) << "no page twice in a row";
                for (std::size_t j = 0; j < count; ++j) {
                    const bool set = sites.Matrix[i * count + j] != 0;
                    EXPECT_EQ(set, row.contains(static_cast<std::int32_t>(j)));
                    columnCounts[j] += set ? 1 : 0;
                }
            }
            EXPECT_EQ(sites.InDegree, columnCounts);
            if (undirected) {
                TSites fromMatrix;
                fromMatrix.Matrix = sites.Matrix;
                fromMatrix.Count = sites.Count;
                rowsFromMatrix(fromMatrix, false);
                EXPECT_EQ(sites.Links, fromMatrix.Links);
            }
        }
    }
}

// The crawl as its rules say it, slowly: each page read as it is numbered, its links collected
// by their lexical spellings with a case-blind search of its list and a file-system call per name,
// each link's page found by a case-blind search of all pages. The error of a page that cannot be
// read is returned, with the pages found so far in sites.
std::string readSiteSlowly(const std::string& startFileName, TSites& sites) {
    sites.Files = std::make_unique<TStringList>();
    sites.Files->add(lexicalPath(startFileName));
    sites.Links.assign(1, {});
    std::vector<std::int32_t> pending{0};
    while (!pending.empty()) {
        const std::int32_t page = pending.back();
        pending.pop_back();
        // Each link's name spelt lexically, listed once, tested for a file by that spelling.
        TStringList found;
        const std::string& fileName = (*sites.Files)[page];
        try {
            const std::string text = ReadWholeFile(fileName);
            for (const std::string_view value : linkValues(text)) {
                const std::string name =
                    lexicalPath(std::string(directoryPart(fileName)) + std::string(value));
                if (found.indexOf(name) == -1 && isExistingFile(name)) {
                    found.add(name);
                }
            }
        } catch (const TError& error) {
            return error.what();
        }
        for (const std::string& name : found.lines()) {
            std::int32_t linked = sites.Files->indexOf(name);
            if (linked == -1) {
                linked = sites.Files->count();
                sites.Files->add(name);
                sites.Links.emplace_back();
                pending.push_back(linked);
            }
            sites.Links.at(static_cast<std::size_t>(page)).push_back(linked);
        }
    }
    return "no error";
}

// A page group of the random sites below: its folder, the first letter of its names, how many.
struct TPageGroup {
    std::string Folder;
    char Letter;
    int Count;
};

// Random sites with links down into a folder and up out of it (to pages that link only beside
// them, so that names stay short), names spelt in both cases (some as two files), names without
// a file and, on some, a page that cannot be read: the crawl, reading ahead and in turn, numbers
// the pages, sets their rows and meets the error as the rules say.
TEST(ReadSite, NumbersPagesAsTheRulesSay) {
    const std::vector<TPageGroup> groups = {{"a/", 'p', 30}, {"a/b/", 'q', 30}, {"a/", 'l', 10}};
    // Of each group, the groups its pages link to, and the way there.
    const std::vector<std::vector<std::pair<std::size_t, std::string>>> linksOf = {
        {{0, ""}, {1, "b/"}, {2, ""}}, {{1, ""}, {2, "../"}}, {{2, ""}}};
    for (std::uint32_t seed = 0; seed < 30; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        test::TempDir dir;
        const test::WorkingDirectory cwd(dir.path());
        std::filesystem::create_directories(dir.file("a/b"));
        auto pick = [&](int below) {
            return std::uniform_int_distribution<int>(0, below - 1)(random);
        };
        auto nameIn = [&](const TPageGroup& group, int page, bool capital) {
            return std::string(1, capital ? static_cast<char>(group.Letter - 'a' + 'A')
                                          : group.Letter) +
                   std::to_string(page) + ".html";
        };
        int socketFd = -1;
        if (seed % 3 == 0) {
            socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::string("a/b/q13.html").copy(address.sun_path, sizeof address.sun_path - 1);
            ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        }
        for (std::size_t from = 0; from < groups.size(); ++from) {
            const TPageGroup& group = groups.at(from);
            for (int page = 0; page < group.Count; ++page) {
                for (const bool capital : {false, true}) {
                    // P1.html, P5.html … are files besides p1.html, p5.html …
                    const std::string name = group.Folder + nameIn(group, page, capital);
                    if ((capital && page % 4 != 1) || std::filesystem::exists(name)) {
                        continue;
                    }
                    Names targets{nameIn(group, (page + 1) % group.Count, false)};
                    for (int k = pick(8); k > 0; --k) {
                        const auto& [to, way] = linksOf.at(from).at(static_cast<std::size_t>(
                            pick(static_cast<int>(linksOf.at(from).size()))));
                        std::string target =
                            way +
                            nameIn(groups.at(to), pick(groups.at(to).Count + 3), pick(4) == 0);
                        if (pick(6) == 0) {
                            target = target.substr(0, target.size() - 4) + "HTML";
                        }
                        targets.push_back(target);
                    }
                    dir.write(name, pageLinkingTo(targets));
                }
            }
        }
        TSites expected;
        const std::string expectedError = readSiteSlowly("a/p0.html", expected);
        TSites ahead;
        EXPECT_EQ(errorOf([&] { ReadSite("a/p0.html", false, ahead, TSiteForm::Rows); }),
                  expectedError);
        TSites inTurn;
        EXPECT_EQ(
            errorOf([&] { ReadSite("a/p0.html", false, inTurn, TSiteForm::Rows, ReadWholeFile); }),
            expectedError);
        if (socketFd == -1) {
            ASSERT_EQ(expected.Files->count(), 70) << "each page once, also by the way up";
        }
        for (const TSites* sites : {&ahead, &inTurn}) {
            EXPECT_EQ(sites->Files->lines(), expected.Files->lines());
            EXPECT_EQ(sites->Links, expected.Links);
        }
        if (socketFd != -1) {
            ::close(socketFd);
        }
    }
}

// A site of every kind of page and link the read-ahead treats apart, read with it and in turn
// (each text read by the crawl as it comes to it): the same pages, rows and in-degrees. The
// pages are many more than the read-ahead looks at, stand in a folder with a short name (so
// that the crawl's names move in memory while a page is scanned), are spelt in both cases,
// and include an empty one, one larger than a read-ahead slot, a folder, a FIFO and names
// without a file.
TEST(ReadSite, ReadingAheadGivesWhatReadingInTurnGives) {
    test::TempDir dir;
    const test::WorkingDirectory cwd(dir.path());
    std::filesystem::create_directory(dir.file("d"));
    std::filesystem::create_directory(dir.file("d/folder.html"));
    ASSERT_EQ(::mkfifo(dir.file("d/fifo.html").c_str(), 0644), 0);
    const int pageCount = 1500;
    auto nameOf = [](int page) {
        return (page % 5 == 0 ? "P" : "p") + std::to_string(page) + ".html";
    };
    for (std::uint32_t seed = 0; seed < 3; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        for (int page = 0; page < pageCount; ++page) {
            Names targets{nameOf((page + 1) % pageCount)};
            const int links = std::uniform_int_distribution<int>(0, 12)(random);
            for (int k = 0; k < links; ++k) {
                const int target = std::uniform_int_distribution<int>(0, pageCount + 20)(random);
                targets.push_back(target % 11 == 0 ? lowerAscii(nameOf(target)) : nameOf(target));
            }
            targets.insert(targets.end(),
                           {"folder.html", "fifo.html", "../d/empty.html", "empty.html"});
            std::string text = pageLinkingTo(targets);
            if (page == 7) {
                text.append(std::size_t{100} * 1024, ' '); // more than a slot holds
            }
            dir.write("d/" + nameOf(page), text);
        }
        dir.write("d/empty.html", "");
        for (const bool undirected : {false, true}) {
            TSites ahead;
            ReadSite("d/" + nameOf(0), undirected, ahead, TSiteForm::Rows);
            TSites inTurn;
            ReadSite("d/" + nameOf(0), undirected, inTurn, TSiteForm::Rows, ReadWholeFile);
            ASSERT_GT(ahead.Count, 1000);
            EXPECT_EQ(ahead.Files->lines(), inTurn.Files->lines());
            EXPECT_EQ(ahead.Links, inTurn.Links);
            EXPECT_EQ(ahead.InDegree, inTurn.InDegree);
        }
    }
}

} // namespace
} // namespace kj
