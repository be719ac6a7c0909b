#include "crawl/site_crawl.h"
#include "css/structure_search.h"
#include "css/trace_sink.h"
#include "support/case_name.h"
#include "support/fixtures.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"
#include "types/error.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace kj {
namespace {

using Names = std::vector<std::string>;
using Ints = std::vector<std::int32_t>;

using test::pageLinkingTo;
using test::runCli;

// The command line reads a site without its matrix; the window, and these tests, with it.
struct MatrixFreeCase {
    std::string Name;
    std::vector<std::pair<std::string, Names>> Pages; // the first is the start page
};

// Structures that ask the walk whether a page links to another: a path, a cycle of two and of
// three, a page linking to itself, and two paths that meet again.
const std::vector<std::pair<std::int32_t, Ints>> Structures = {
    {3, {0, 1, 2}}, {2, {0, 1, 0}}, {3, {0, 1, 2, 0}}, {1, {0, 0}}, {3, {0, 1, -1, 2, 1, 0}}};

// The command's read output, made from a record.
std::string readOutputOf(const TSites& sites) {
    std::string out;
    for (std::int32_t i = 0; i < sites.Count; ++i) {
        out += std::to_string(i) + "\t" + (*sites.Files)[i] + "\t" +
               std::to_string(sites.InDegree.at(static_cast<std::size_t>(i))) + "\t";
        const char* separator = "";
        for (const std::int32_t target : sites.Links.at(static_cast<std::size_t>(i))) {
            out += separator + std::to_string(target);
            separator = " ";
        }
        out += "\n";
    }
    return out;
}

class MatrixFree : public testing::TestWithParam<MatrixFreeCase> {};

// Read and searched with the trace, the command line without the matrix gives the bytes that the
// walk gives on the same site with its matrix: the rows, the in-degrees, every trace line and
// the placement.
TEST_P(MatrixFree, OutputsAreThoseOfTheSiteWithItsMatrix) {
    const MatrixFreeCase& c = GetParam();
    test::TempDir dir;
    const test::WorkingDirectory cwd(dir.path());
    for (const auto& [name, links] : c.Pages) {
        dir.write(name, pageLinkingTo(links));
    }
    const std::string& start = c.Pages.front().first;
    for (const bool undirected : {false, true}) {
        SCOPED_TRACE(undirected ? "undirected" : "directed");
        TSites withMatrix;
        ReadSite(start, undirected, withMatrix, TSiteForm::RowsAndMatrix);
        ASSERT_FALSE(withMatrix.Matrix.empty());
        TSites rowsOnly;
        ReadSite(start, undirected, rowsOnly, TSiteForm::Rows);
        EXPECT_TRUE(rowsOnly.Matrix.empty());
        Names options;
        if (undirected) {
            options.push_back("--undirected");
        }

        Names read = {"read"};
        read.insert(read.end(), options.begin(), options.end());
        read.push_back(start);
        const auto readRun = runCli(read, dir.path());
        EXPECT_EQ(readRun.exitCode, 0) << readRun.err;
        EXPECT_EQ(readRun.out, readOutputOf(withMatrix));

        for (const auto& [m, vertices] : Structures) {
            SCOPED_TRACE(testing::PrintToString(vertices));
            dir.write("s.stf", test::structureBytes(m, "S", vertices));
            const auto structure = test::structureOf(m, vertices);
            TMemoryTrace expectedTrace;
            Ints placement;
            const bool contained = ContainsStructure(*structure, withMatrix, TSearchMode::Walk,
                                                     expectedTrace, placement);
            TMemoryTrace rowsTrace;
            Ints rowsPlacement;
            EXPECT_EQ(ContainsStructure(*structure, rowsOnly, TSearchMode::Walk, rowsTrace,
                                        rowsPlacement),
                      contained);
            EXPECT_EQ(rowsTrace.text(), expectedTrace.text());
            EXPECT_EQ(rowsPlacement, placement);

            Names search = {"search", "--trace", "t.txt", "--placement"};
            search.insert(search.end(), options.begin(), options.end());
            search.insert(search.end(), {start, "s.stf"});
            const auto searchRun = runCli(search, dir.path());
            EXPECT_EQ(searchRun.exitCode, 0) << searchRun.err;
            std::string line =
                std::string("s.stf\tS\t") + (contained ? "enthalten" : "nicht enthalten");
            for (const std::int32_t page : contained ? placement : Ints{}) {
                line += "\t" + (page == -1 ? "-" : (*withMatrix.Files)[page]);
            }
            EXPECT_EQ(searchRun.out, line + "\n");
            EXPECT_EQ(test::readBytes(dir.file("t.txt")), expectedTrace.text());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sites, MatrixFree,
    testing::Values(MatrixFreeCase{"Triangle",
                                   {{"0.html", {"1.html", "2.html"}},
                                    {"1.html", {"2.html"}},
                                    {"2.html", {"0.html"}}}},
                    MatrixFreeCase{"SelfLinks",
                                   {{"0.html", {"0.html", "1.html"}},
                                    {"1.html", {"1.html", "0.html", "2.html"}},
                                    {"2.html", {}}}},
                    // Rows in link order, not ascending: the walk must not take them for sorted.
                    MatrixFreeCase{"RepeatedLinksOutOfOrder",
                                   {{"0.html", {"3.html", "1.html", "3.html", "2.html", "1.html"}},
                                    {"1.html", {"0.html", "0.html", "3.html"}},
                                    {"2.html", {"3.html", "2.html"}},
                                    {"3.html", {"2.html", "1.html"}}}},
                    // A.html is a.html to the page list: one page, under the spelling found first.
                    MatrixFreeCase{"CaseBlindNames",
                                   {{"0.html", {"a.html", "b.html"}},
                                    {"a.html", {"B.html", "0.html"}},
                                    {"b.html", {"A.html", "a.html", "c.html"}},
                                    {"B.html", {"c.html"}},
                                    {"c.html", {"0.html", "b.html"}}}}),
    test::CaseName());

// Large sites live in memory where the system has a memory file system: creating and removing
// a hundred thousand files costs there a fraction of what it costs on a disk.
std::string largeSiteRoot() {
    return std::filesystem::is_directory("/dev/shm")
               ? "/dev/shm"
               : std::filesystem::temp_directory_path().string();
}

// One page more than the window's limit: the command line reads it, the window's read (the
// crawl with the matrix) refuses it as before.
TEST(LargeSite, OnePageBeyondTheWindowLimitIsReadWithoutTheMatrix) {
    const test::TempDir dir(largeSiteRoot());
    test::writeChainSite(dir, MaxPageCount + 1);
    const auto read = runCli({"read", "0.html"}, dir.path());
    ASSERT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(std::count(read.out.begin(), read.out.end(), '\n'), MaxPageCount + 1);
    EXPECT_TRUE(read.out.starts_with("0\t0.html\t2\t1 0\n1\t1.html\t3\t2 0\n"))
        << read.out.substr(0, 80);
    EXPECT_TRUE(read.out.ends_with("\n46340\t46340.html\t1\t23170\n"));

    const test::WorkingDirectory cwd(dir.path());
    TSites sites;
    try {
        ReadSite("0.html", false, sites, TSiteForm::RowsAndMatrix);
        ADD_FAILURE() << "read with a matrix";
    } catch (const TError& error) {
        EXPECT_STREQ(error.what(), "Integerüberlauf");
    }
    EXPECT_TRUE(sites.Matrix.empty());
}

// A site of 100,000 pages read and searched within an address space in which the matrix
// (10¹⁰ bytes) could never be made: the program maps about 40 MiB of its own (libraries, stack)
// and takes about 30 MiB for this site; the limit leaves it less than twice that.
TEST(LargeSite, ReadAndSearchFitInTheirMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves terabytes of address space";
#endif
    constexpr std::int32_t Pages = 100000;
    const test::TempDir dir(largeSiteRoot());
    test::writeChainSite(dir, Pages);
    // A path of ten pages, which the chain holds; a page linked from nine, which it does not.
    dir.write("pfad.stf", test::structureBytes(10, "Pfad", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    dir.write("nie.stf", test::structureBytes(2, {0, 0}, {0, 9}, "Nie", {0, 1}));
    test::CliSetup setup;
    setup.cwd = dir.path();
    setup.addressSpaceLimit = rlim_t{128} << 20U;

    const auto read = runCli({"read", "0.html"}, setup);
    ASSERT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(std::count(read.out.begin(), read.out.end(), '\n'), Pages);
    const auto search = runCli({"search", "0.html", "pfad.stf", "nie.stf"}, setup);
    ASSERT_EQ(search.exitCode, 0) << search.err;
    EXPECT_EQ(search.out, "pfad.stf\tPfad\tenthalten\nnie.stf\tNie\tnicht enthalten\n");
}

// One page more than the window's limit, generated within an address space that the matrix of
// its graph (46,341² bytes, 2 GiB) would burst sixteen times over: the structure is a path, the
// fork to avoid moves the connector to its last vertex, so the pages form one path, which the
// site read back shows.
TEST(LargeSite, GenerationBeyondTheWindowLimitFitsInItsMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves terabytes of address space";
#endif
    constexpr std::int32_t Pages = MaxPageCount + 1;
    const test::TempDir dir(largeSiteRoot());
    dir.write("zitate.html", " <B>Verfasser</B> (1800-1850)<br>\r\nEins.<br>\r\n");
    dir.write("pfad.stf", test::structureBytes(3, "Pfad", {0, 1, 2}));
    dir.write("gabel.stf", test::structureBytes(3, "Gabel", {0, 1, -1, 0, 2}));
    test::CliSetup setup;
    setup.cwd = dir.path();
    setup.addressSpaceLimit = rlim_t{128} << 20U;

    const auto generate = runCli(
        {"generate", "--avoid", "gabel.stf", "-n", std::to_string(Pages), "pfad.stf"}, setup);
    ASSERT_EQ(generate.exitCode, 0) << generate.err;
    EXPECT_EQ(generate.err, "");
    const auto read = runCli({"read", "0.html"}, setup);
    ASSERT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(std::count(read.out.begin(), read.out.end(), '\n'), Pages);
    EXPECT_TRUE(read.out.starts_with("0\t0.html\t0\t1\n1\t1.html\t1\t2\n2\t2.html\t1\t3\n"))
        << read.out.substr(0, 80);
    EXPECT_TRUE(read.out.ends_with("\n46339\t46339.html\t1\t46340\n46340\t46340.html\t1\t\n"))
        << read.out.substr(read.out.size() - 80);
}

} // namespace
} // namespace kj
