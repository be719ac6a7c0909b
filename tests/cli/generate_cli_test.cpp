/*
 * Runs the generate command in fresh directories and checks what it leaves behind: exit code, both
 * output streams, the list of pages and the trace. A table of calls covers the options and their
 * errors, and separate tests pin the exact trace, the numbers drawn for a seed, and the link rows
 * that the read command gets back from a generated site. Most expectations are compared byte for
 * byte, so a changed line end in a message or trace fails here.
 */
#include "support/case_name.h"
#include "support/fixtures.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sstream>

namespace kj {
namespace {

using test::runCli;

// Standard error of a call that ends with exit code 3. The first sentence ends in CR LF and the
// second in a bare LF, and both are compared exactly.
const std::string AvoidedMessage =
    "Leider konnte kein Graph erzeugt werden, indem die angegebenen Strukturen nicht enthalten "
    "sind.\r\nAber es wurde einer mitder festgelegten Struktur erzeugt\n";

using GenerateDir = test::GenerationFolder;
using test::pagesNamed;

// One call and its outcome. Arguments follow the word generate, Err is compared only when ExitCode
// is not 2, and Pages is the complete list, so an empty one means that no page may be written.
struct CallCase {
    std::string Name;
    std::vector<std::string> Arguments;
    int ExitCode;
    std::string Err;
    std::vector<std::string> Pages;
};

class GenerateCall : public testing::TestWithParam<CallCase> {};

TEST_P(GenerateCall, ExitCodeMessagesAndPages) {
    const CallCase& c = GetParam();
    GenerateDir dir;
    // Made for each row, though only the rows with --dir out need it: generate does not create its
    // target, as the row with the directory "fehlt" shows.
    std::filesystem::create_directory(dir.file("out"));
    std::vector<std::string> arguments{"generate"};
    arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
    const auto result = runCli(arguments, dir.path());
    EXPECT_EQ(result.exitCode, c.ExitCode);
    // A wrong call prints the usage, of which only the heading is looked for here. The Err of such
    // rows stays empty and is not compared.
    if (c.ExitCode == 2) {
        EXPECT_TRUE(result.err.find("Aufruf:") != std::string::npos) << result.err;
    } else {
        EXPECT_EQ(result.err, c.Err);
    }
    EXPECT_EQ(result.out, "");
    // Compared for failing calls too: exit code 1 or 2 must leave no page, while exit code 3 still
    // comes with all seven.
    EXPECT_EQ(dir.pageFiles(), c.Pages);
}

// The structure pfad.stf has three vertices, so -n 3 is the smallest count that passes and -n 2
// fails. The count may have a leading blank and a hexadecimal prefix, so " 0x5" gives five pages,
// but the trailing blank in "7 " makes it invalid. "out" and "out/" must lead to the same page
// names.
INSTANTIATE_TEST_SUITE_P(
    Generate, GenerateCall,
    testing::Values(CallCase{"WrittenIsZero", {"-n", "7", "pfad.stf"}, 0, "", pagesNamed("", 7)},
                    CallCase{"DefaultCountIsTen", {"pfad.stf"}, 0, "", pagesNamed("", 10)},
                    CallCase{"AvoidedStructureKeptOutIsZero",
                             {"--avoid", "gabel.stf", "-n", "7", "pfad.stf"},
                             0,
                             "",
                             pagesNamed("", 7)},
                    CallCase{"AvoidedStructureThatOccursIsThree",
                             {"--avoid", "gabel.stf", "--avoid", "link.stf", "-n", "7", "pfad.stf"},
                             3,
                             AvoidedMessage,
                             pagesNamed("", 7)},
                    CallCase{"CountBelowVertexCountIsOne",
                             {"-n", "2", "--avoid", "link.stf", "pfad.stf"},
                             1,
                             "Leider ist n (=2) kleiner als m (=3).\n",
                             {}},
                    CallCase{"NegativeCountIsOne",
                             {"-n", "-1", "pfad.stf"},
                             1,
                             "Leider ist n (=-1) kleiner als m (=3).\n",
                             {}},
                    CallCase{"CountIsConvertedLikeTheWindowsEdit",
                             {"-n", " 0x5", "pfad.stf"},
                             0,
                             "",
                             pagesNamed("", 5)},
                    CallCase{"CountThatIsNoIntegerIsOne",
                             {"-n", "7 ", "pfad.stf"},
                             1,
                             "'7 ' ist kein gültiger Integerwert\n",
                             {}},
                    CallCase{"DirectoryGetsItsSlash",
                             {"--dir", "out", "-n", "3", "pfad.stf"},
                             0,
                             "",
                             pagesNamed("out/", 3)},
                    CallCase{"DirectoryWithSlashStays",
                             {"--dir=out/", "-n", "3", "pfad.stf"},
                             0,
                             "",
                             pagesNamed("out/", 3)},
                    CallCase{"MissingDirectoryIsOne",
                             {"--dir", "fehlt", "-n", "3", "pfad.stf"},
                             1,
                             "Datei fehlt/0.html kann nicht erstellt werden\n",
                             {}},
                    CallCase{"MissingQuotationFileIsOne",
                             {"--quotes", "keine.html", "pfad.stf"},
                             1,
                             "Datei keine.html kann nicht geöffnet werden\n",
                             {}},
                    CallCase{"MissingStructureIsOne",
                             {"--avoid", "fehlt.stf", "pfad.stf"},
                             1,
                             "Datei fehlt.stf kann nicht geöffnet werden\n",
                             {}},
                    CallCase{"NoStructureIsAWrongCall", {"-n", "3"}, 2, "", {}},
                    CallCase{"TwoStructuresAreAWrongCall", {"pfad.stf", "link.stf"}, 2, "", {}},
                    CallCase{
                        "SeedThatIsNoNumberIsAWrongCall", {"--seed", "-1", "pfad.stf"}, 2, "", {}}),
    test::CaseName());

// The calls share one directory, and their order matters: the second overwrites the t.txt of the
// first, and the third is compared with what the second left.
TEST(GenerateCli, TraceHoldsTheLastContainmentTestAndIsMadeOnlyWhenOneRan) {
    GenerateDir dir;
    // The final test finds the link at once on page 0 -> 1.
    EXPECT_EQ(runCli({"generate", "--avoid", "link.stf", "--trace", "t.txt", "-n", "7", "pfad.stf"},
                     dir.path())
                  .exitCode,
              3);
    // The line holds two numbers for link.stf, where the lines for gabel.stf further down hold
    // three.
    EXPECT_EQ(test::readBytes(dir.file("t.txt")), "\r\n0, -1 (0->1)\t");

    // With one copy only the final test runs; its trace replaces the earlier file.
    EXPECT_EQ(
        runCli({"generate", "--avoid", "gabel.stf", "--trace", "t.txt", "-n", "3", "lose.stf"},
               dir.path())
            .exitCode,
        0);
    EXPECT_EQ(test::readBytes(dir.file("t.txt")),
              "\r\n0, -1, -1 (0->1)\t\r\n0, 1, -1 (1->0)\t ( Neuer Weg)\r\n0, 1, -1 (0->2)\t"
              "\r\n1, -1, -1 (0->1)\t\r\n2, -1, -1 (0->1)\t");

    // "-" is standard output, holding the same trace and nothing else.
    const auto toOutput = runCli(
        {"generate", "--avoid", "gabel.stf", "--trace", "-", "-n", "3", "lose.stf"}, dir.path());
    EXPECT_EQ(toOutput.exitCode, 0) << toOutput.err;
    // The file is still that of the call before, which differs only in the trace target. Neither
    // call gives a seed, so the trace must also be the same from run to run.
    EXPECT_EQ(toOutput.out, test::readBytes(dir.file("t.txt")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("-")));

    // Neither call gets as far as a containment test: the first avoids nothing, and the second
    // fails because 2 pages are fewer than the 3 vertices. The exit codes, 0 and 1, are left to
    // the table above.
    for (const std::vector<std::string>& noTest :
         {std::vector<std::string>{"-n", "7", "pfad.stf"},
          std::vector<std::string>{"-n", "2", "--avoid", "link.stf", "pfad.stf"}}) {
        std::vector<std::string> arguments{"generate", "--trace", "keine.txt"};
        arguments.insert(arguments.end(), noTest.begin(), noTest.end());
        runCli(arguments, dir.path());
        EXPECT_FALSE(std::filesystem::exists(dir.file("keine.txt")));
        // Index 2 is the trace target, after "generate" and "--trace", so the new words must keep
        // that place.
        arguments.at(2) = "-";
        EXPECT_EQ(runCli(arguments, dir.path()).out, "");
    }
}

// Generates twice per seed and needs equal bytes, then repeats the draws with its own generator.
// This holds only while the program makes one draw per page, in page order, with the same engine
// and distribution. The standard leaves the algorithm of uniform_int_distribution open, so test
// and program must also use the same standard library.
TEST(GenerateCli, SeedFixesTheDrawsOfTheGenerator) {
    test::TempDir dir;
    // Twenty quotations without author: page i shows line r_i alone.
    std::string quotes;
    for (int i = 0; i < 20; ++i) {
        quotes += "Zitat " + std::to_string(i) + "\n";
    }
    dir.write("zitate.html", quotes);
    dir.write("pfad.stf", test::structureBytes(3, "Pfad", {0, 1, 2}));
    // The first and last seeds are the ends of the 32-bit range. They are strings because they
    // also name the directories, such as a12345 and b12345.
    for (const std::string seed : {"0", "12345", "4294967295"}) {
        std::filesystem::create_directory(dir.file("a" + seed));
        std::filesystem::create_directory(dir.file("b" + seed));
        for (const std::string& target : {"a" + seed, "b" + seed}) {
            ASSERT_EQ(runCli({"generate", "--seed", seed, "--dir", target, "-n", "12", "pfad.stf"},
                             dir.path())
                          .exitCode,
                      0);
        }
        // Created once per seed and not per page, so that page i is checked against draw i. The
        // largest seed does not fit a 32-bit int, hence stoul.
        std::mt19937 random(static_cast<std::uint32_t>(std::stoul(seed)));
        for (int i = 0; i < 12; ++i) {
            const std::string page = "/" + std::to_string(i) + ".html";
            const std::string bytes = test::readBytes(dir.file("a" + seed + page));
            EXPECT_EQ(bytes, test::readBytes(dir.file("b" + seed + page)));
            // The upper bound is inclusive and must stay one below the number of quotations
            // written above.
            const auto r = std::uniform_int_distribution<int>(0, 19)(random);
            // The line end before and the tag after make the match exact: "Zitat 1" is not found
            // in a page that shows "Zitat 12".
            EXPECT_NE(bytes.find("\r\nZitat " + std::to_string(r) + "<br>\r\n"), std::string::npos)
                << "seed " << seed << " page " << i;
        }
    }
}

// The rows of `knotenjagd read`, keyed by page name.
std::map<std::string, std::vector<std::string>> readRows(const std::string& listing) {
    // Works in two passes, because a row may point to a page that is listed further down: first
    // all names and rows are collected, then the numbers are turned into names.
    std::istringstream in(listing);
    std::string line;
    std::vector<std::string> names;
    std::vector<std::string> targets;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string number;
        std::string name;
        std::string inDegree;
        std::string row;
        std::getline(fields, number, '\t');
        std::getline(fields, name, '\t');
        std::getline(fields, inDegree, '\t');
        // The rest of the line holds the targets, separated by blanks. For a page without links it
        // is empty, and the second pass then gives an empty row.
        std::getline(fields, row);
        names.push_back(name);
        targets.push_back(row);
    }
    std::map<std::string, std::vector<std::string>> rows;
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::istringstream numbers(targets[i]);
        std::vector<std::string> row;
        for (std::size_t t = 0; numbers >> t;) {
            // The position of a line serves as its page number, so the listing must count from 0
            // without gaps. A target beyond the last line throws instead of passing unnoticed.
            row.push_back(names.at(t));
        }
        // Keyed by name, the result does not depend on the order in which read numbers the pages,
        // which need not be the numbers in the file names.
        rows[names[i]] = row;
    }
    return rows;
}

TEST(GenerateCli, GeneratedSitesReadBackAsTheirRows) {
    struct Case {
        std::vector<std::string> Arguments;
        std::vector<std::vector<int>> Rows;
    };
    // Row i lists the targets of page i in link order. For pfad.stf, pages 0 to 2 and 3 to 5 are
    // two copies, 0 -> 3 joins them, and 3 -> 6 attaches the page left over. With gabel.stf
    // avoided, the pages form one chain from 0 to 6. Each page must be reachable from page 0,
    // since read starts there and would otherwise not list it.
    const std::vector<Case> cases = {
        {{"-n", "7", "pfad.stf"}, {{1, 3}, {2}, {}, {4, 6}, {5}, {}, {}}},
        {{"--avoid", "gabel.stf", "-n", "7", "pfad.stf"}, {{1}, {2}, {3}, {4}, {5}, {6}, {}}},
        {{"-n", "7", "lose.stf"}, {{1, 3, 2}, {}, {5}, {4, 6}, {}, {}, {}}},
    };
    for (const Case& c : cases) {
        GenerateDir dir;
        std::vector<std::string> arguments{"generate", "--dir", "site"};
        arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
        std::filesystem::create_directory(dir.file("site"));
        ASSERT_EQ(runCli(arguments, dir.path()).exitCode, 0);
        const auto read = runCli({"read", "site/0.html"}, dir.path());
        ASSERT_EQ(read.exitCode, 0) << read.err;
        std::map<std::string, std::vector<std::string>> expected;
        for (std::size_t page = 0; page < c.Rows.size(); ++page) {
            std::vector<std::string> row;
            // The names carry the directory because read is started with site/0.html.
            for (const int t : c.Rows[page]) {
                row.push_back("site/" + std::to_string(t) + ".html");
            }
            expected["site/" + std::to_string(page) + ".html"] = row;
        }
        EXPECT_EQ(readRows(read.out), expected) << read.out;
    }
}

} // namespace
} // namespace kj
