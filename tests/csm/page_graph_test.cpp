/*
 * Checks how a structure of m vertices becomes a graph of n pages: copies of it are laid side by
 * side, a connector k -> m leads out of copy 0, later copies are chained in the same way, and
 * pages still without an incoming link are linked last. A table pins exact rows, in-degrees and
 * the number of containment tests, so a changed order of these steps shows. StampStructure, which
 * lays one copy, is also called alone. Random rounds recompute the stamped links and share
 * expectConsistent with the table.
 */
#include "csm/page_graph.h"
#include "support/case_name.h"
#include "support/fixtures.h"
#include "types/error.h"

#include <gtest/gtest.h>
#include <random>
#include <set>

namespace kj {
namespace {

using TRows = std::vector<std::vector<std::int32_t>>;
using test::structureOf;

// Counts the containment tests that ran.
class CountingTrace : public TTraceSink {
public:
    void beginSearch() override { ++Searches; }
    void append(std::string_view) override {}
    void endSearch() override {}
    int Searches = 0;
};

// The invariants every generated record keeps: one file name per page, no matrix, in-degrees in
// step with the rows, no page twice in a row, and, beyond a single copy, an incoming link for
// every page but page 0.
void expectConsistent(const TSites& sites, std::int32_t n, std::int32_t m) {
    // A failed ASSERT leaves this helper at once, so the count and size checks come first: the
    // indexing below relies on them.
    ASSERT_EQ(sites.Count, n);
    ASSERT_NE(sites.Files, nullptr);
    ASSERT_EQ(sites.Files->count(), n);
    ASSERT_EQ(sites.Links.size(), static_cast<std::size_t>(n));
    EXPECT_TRUE(sites.Matrix.empty());
    std::vector<std::int32_t> inDegree(static_cast<std::size_t>(n), 0);
    for (std::int32_t f = 0; f < n; ++f) {
        EXPECT_EQ((*sites.Files)[f], std::to_string(f) + ".html");
        std::set<std::int32_t> seen;
        for (const std::int32_t t : sites.Links[static_cast<std::size_t>(f)]) {
            ASSERT_GE(t, 0);
            ASSERT_LT(t, n);
            EXPECT_TRUE(seen.insert(t).second) << "page " << t << " twice in row " << f;
            ++inDegree[static_cast<std::size_t>(t)];
        }
    }
    EXPECT_EQ(sites.InDegree, inDegree);
    // With n == m the loop does not run: the path {0, 1} over three vertices leaves page 2 with
    // in-degree 0.
    for (std::int32_t j = 1; j < n && n > m; ++j) {
        EXPECT_GT(inDegree[static_cast<std::size_t>(j)], 0) << "page " << j;
    }
}

// M counts the vertices, used or not. In Vertices, -1 ends a path and the next number starts
// another, so {0, 1, -1, 0, 2} gives the links 0 -> 1 and 0 -> 2.
struct OtherStructure {
    std::int32_t M;
    std::vector<std::int32_t> Vertices;
};

struct GraphCase {
    std::string Name;
    std::int32_t M;
    std::vector<std::int32_t> Vertices;
    std::vector<OtherStructure> Others;
    std::int32_t N;
    // Targets in the order they were added, not sorted: stamped links, then connector or chain
    // link, then links for unreached pages. A row 0 of {1, 3, 2} reads as 1 stamped, 3 by the
    // connector, 2 added last.
    TRows Rows;
    std::vector<std::int32_t> InDegree;
    int Searches; // containment tests while building
};

class BuildPageGraphExamples : public testing::TestWithParam<GraphCase> {};

TEST_P(BuildPageGraphExamples, RowsInDegreesAndTests) {
    const GraphCase& c = GetParam();
    const auto structure = structureOf(c.M, c.Vertices);
    // The list passed on holds plain pointers, so owned must outlive the call. Growing the vector
    // moves only the unique_ptrs, not the structures.
    std::vector<std::unique_ptr<TStructure>> owned;
    TStructureList others;
    for (const OtherStructure& other : c.Others) {
        owned.push_back(structureOf(other.M, other.Vertices, "O"));
        others.push_back(owned.back().get());
    }
    TSites sites;
    CountingTrace trace;
    BuildPageGraph({*structure, others, "", c.N}, sites, TSearchMode::Walk, trace);
    EXPECT_EQ(sites.Links, c.Rows);
    EXPECT_EQ(sites.InDegree, c.InDegree);
    EXPECT_EQ(trace.Searches, c.Searches);
    expectConsistent(sites, c.N, c.M);
}

const std::vector<std::int32_t> Path3 = {0, 1, 2};
// A page with two links out. On Path3, stamped 0 -> 1 with connector 0 -> 3 forms it, and so does
// 1 -> 2 with 1 -> 3; page 2 has no stamped link, so 2 -> 3 passes.
const OtherStructure Fork = {3, {0, 1, -1, 0, 2}};
// The stamped copies of Path3 hold this link before a connector is tried, so no choice of k could
// keep it out.
const OtherStructure SingleLink = {2, {0, 1}};
const OtherStructure Path4 = {4, {0, 1, 2, 3}};

// Links for unreached pages start at the connector's source k and go on from page to page. In
// UnusedVertexIsChained k is 0 and pages 2 and 5 lack a link, giving 0 -> 2 and 2 -> 5. In
// ConnectorWithoutIncomingLinkLinksToItself k is 1 and pages 1 and 3 lack one, giving 1 -> 1 and 1
// -> 3. In ReachedPathStartIsNotLinked, joining the paths would add 1 -> 1 and 2 -> 2, so a start
// that some step reaches is left alone.
INSTANTIATE_TEST_SUITE_P(
    PageGraph, BuildPageGraphExamples,
    testing::Values(
        // Connector 0 -> 3, chain 3 -> 6; 6 -> 7 of the cut-short copy leaves the site.
        GraphCase{"PathOfSevenPages",
                  3,
                  Path3,
                  {},
                  7,
                  TRows{{1, 3}, {2}, {}, {4, 6}, {5}, {}, {}},
                  {0, 1, 1, 1, 1, 1, 1},
                  0},
        // Connector moved to 2 -> 3, so the chain link runs 5 -> 6.
        GraphCase{"ForkMovesTheConnectorUp",
                  3,
                  Path3,
                  {Fork},
                  7,
                  TRows{{1}, {2}, {3}, {4}, {5}, {6}, {}},
                  {0, 1, 1, 1, 1, 1, 1},
                  4},
        // The tiling already holds the link: one test, connector 0 -> 3.
        GraphCase{"TilingHoldsAnAvoidedStructure",
                  3,
                  Path3,
                  {SingleLink},
                  7,
                  TRows{{1, 3}, {2}, {}, {4, 6}, {5}, {}, {}},
                  {0, 1, 1, 1, 1, 1, 1},
                  1},
        // No source keeps a path of four out: the link (m-1) -> m stays.
        GraphCase{"NoConnectorHelpsTheLastStays",
                  3,
                  Path3,
                  {Path4},
                  7,
                  TRows{{1}, {2}, {3}, {4}, {5}, {6}, {}},
                  {0, 1, 1, 1, 1, 1, 1},
                  4},
        // Tests stop at the first structure that occurs; the fork is never tested after it.
        GraphCase{"OthersTestedInListOrder",
                  3,
                  Path3,
                  {SingleLink, Fork},
                  7,
                  TRows{{1, 3}, {2}, {}, {4, 6}, {5}, {}, {}},
                  {0, 1, 1, 1, 1, 1, 1},
                  1},
        GraphCase{"UnusedVertexIsChained",
                  3,
                  {0, 1},
                  {},
                  7,
                  TRows{{1, 3, 2}, {}, {5}, {4, 6}, {}, {}, {}},
                  {0, 1, 1, 1, 1, 1, 1},
                  0},
        GraphCase{"UnreachedPathStartIsLinkedFromPathEnd",
                  4,
                  {0, 1, -1, 2, 3},
                  {},
                  4,
                  TRows{{1}, {2}, {3}, {}},
                  {0, 1, 1, 1},
                  0},
        GraphCase{"ReachedPathStartIsNotLinked",
                  4,
                  {0, 1, -1, 1, 2, -1, 2, 3},
                  {},
                  4,
                  TRows{{1}, {2}, {3}, {}},
                  {0, 1, 1, 1},
                  0},
        // k = 0 lets 1 -> 0 -> 2 occur, k = 1 does not; page 1 then links to itself.
        GraphCase{"ConnectorWithoutIncomingLinkLinksToItself",
                  2,
                  {1, 0},
                  {{3, Path3}},
                  4,
                  TRows{{}, {0, 2, 1, 3}, {}, {2}},
                  {1, 1, 2, 1},
                  3},
        // One copy only: nothing joined, no page repaired, the others not consulted.
        GraphCase{
            "OneCopyWhenNEqualsM", 3, {0, 1}, {SingleLink}, 3, TRows{{1}, {}, {}}, {0, 1, 0}, 0},
        GraphCase{"OneWholeAndOneCutShortCopy",
                  3,
                  Path3,
                  {},
                  5,
                  TRows{{1, 3}, {2}, {}, {4}, {}},
                  {0, 1, 1, 1, 1},
                  0},
        GraphCase{"TwoWholeCopiesNeedNoChainLink",
                  3,
                  Path3,
                  {},
                  6,
                  TRows{{1, 3}, {2}, {}, {4}, {5}, {}},
                  {0, 1, 1, 1, 1, 1},
                  0},
        GraphCase{"SingleVertexStructure", 1, {0}, {}, 3, TRows{{1}, {2}, {}}, {0, 1, 1}, 0},
        GraphCase{"RepeatedStepsStampOnce",
                  2,
                  {0, 1, 0, 1, 0},
                  {},
                  5,
                  TRows{{1, 2}, {0}, {3, 4}, {2}, {}},
                  {1, 1, 2, 1, 1},
                  0}),
    test::CaseName());

// The window keeps the page limit of the matrix it once held; the command line has none.
TEST(PageGraph, LimitedCountPastTheWindowLimitIsAnOverflowBeforeAnythingIsBuilt) {
    const auto structure = structureOf(1, {0});
    // A matrix has n * n cells: 46341 squared is 2147488281, past the 32-bit maximum 2147483647,
    // and 65536 squared would wrap round to 0 in 32 bits.
    for (const std::int32_t n : {46341, 65536, 2147483647}) {
        TSites sites;
        CountingTrace trace;
        TGenerationRequest request{*structure, {}, "", n};
        request.LimitedPages = true;
        try {
            BuildPageGraph(request, sites, TSearchMode::Walk, trace);
            FAIL() << n;
        } catch (const TError& error) {
            EXPECT_STREQ(error.what(), "Integerüberlauf");
        }
        EXPECT_EQ(sites.Files, nullptr);
        EXPECT_TRUE(sites.Links.empty());
        EXPECT_EQ(sites.Count, 0);
    }
    for (const bool limited : {true, false}) {
        TSites sites;
        CountingTrace trace;
        TGenerationRequest request{*structure, {}, "", MaxPageCount + (limited ? 0 : 1)};
        request.LimitedPages = limited;
        BuildPageGraph(request, sites, TSearchMode::Walk, trace);
        EXPECT_EQ(sites.Count, request.N);
        EXPECT_TRUE(sites.Matrix.empty());
        EXPECT_EQ(sites.Links.back(), std::vector<std::int32_t>{}) << "the chain's last page";
        EXPECT_EQ(sites.Links.at(MaxPageCount - 2), std::vector<std::int32_t>{MaxPageCount - 1});
    }
}

TEST(PageGraph, StampStructureAddsOneCopyAndDropsPairsPastTheLastPage) {
    // Two paths 0 -> 1 and 2 -> 3; vertex 2 is not reached, so 1 -> 2 joins them. Steps in
    // descending order still give each row ascending targets.
    struct Case {
        std::int32_t M;
        std::vector<std::int32_t> Vertices;
        std::int32_t Offset;
        TRows Rows;
        std::vector<std::int32_t> InDegree;
    };
    // Pairs are shifted by Offset and dropped if an end is 5 or more. In the first case 0 -> 1 and
    // 1 -> 2 become 2 -> 3 and 3 -> 4, while 2 -> 3 becomes 4 -> 5 and is dropped. The last case
    // drops 3 -> 5 but keeps 3 -> 4 and 4 -> 3, so a dropped pair does not end the walk. Its
    // second path starts at 0, which the later step 1 -> 0 reaches, so 2 -> 0 is not added.
    for (const Case& c :
         {Case{4, {0, 1, -1, 2, 3}, 2, TRows{{}, {}, {3}, {4}, {}}, {0, 0, 0, 1, 1}},
          Case{4, {0, 1, -1, 2, 3}, 0, TRows{{1}, {2}, {3}, {}, {}}, {0, 1, 1, 1, 0}},
          Case{3, {0, 2, -1, 0, 1, 0}, 1, TRows{{}, {2, 3}, {1}, {}, {}}, {0, 1, 1, 1, 0}},
          Case{3, {0, 2, -1, 0, 1, 0}, 3, TRows{{}, {}, {}, {4}, {3}}, {0, 0, 0, 1, 1}}}) {
        const auto structure = structureOf(c.M, c.Vertices);
        TSites sites;
        sites.Links.resize(5);
        sites.InDegree.resize(5, 0);
        StampStructure(*structure, c.Offset, 5, sites);
        EXPECT_EQ(sites.Links, c.Rows) << c.Offset;
        EXPECT_EQ(sites.InDegree, c.InDegree) << c.Offset;
    }
}

// Random structures and counts: the invariants hold, every row begins with the stamped links
// in ascending order, and the connector lies in copy 0.
TEST(PageGraph, RandomStructuresKeepTheInvariants) {
    std::mt19937 random(20240611);
    for (int round = 0; round < 300; ++round) {
        const auto m = std::uniform_int_distribution<std::int32_t>(1, 5)(random);
        const auto steps = std::uniform_int_distribution<int>(1, 8)(random);
        std::vector<std::int32_t> vertices;
        for (int s = 0; s < steps; ++s) {
            // The -1 goes only between two vertices, so a list neither starts nor ends with it and
            // no path is empty.
            const bool newPath = s > 0 && std::uniform_int_distribution<int>(0, 3)(random) == 0;
            if (newPath) {
                vertices.push_back(-1);
            }
            vertices.push_back(std::uniform_int_distribution<std::int32_t>(0, m - 1)(random));
        }
        const auto structure = structureOf(m, vertices);
        std::vector<std::unique_ptr<TStructure>> owned;
        TStructureList others;
        if (round % 2 == 1) {
            owned.push_back(structureOf(3, {0, 1, -1, 0, 2}));
            owned.push_back(structureOf(3, {0, 1, 2, 0}));
            others = {owned[0].get(), owned[1].get()};
        }
        const auto n = std::uniform_int_distribution<std::int32_t>(m, 4 * m + 3)(random);

        TSites sites;
        CountingTrace trace;
        BuildPageGraph({*structure, others, "", n}, sites, TSearchMode::Walk, trace);
        SCOPED_TRACE("round " + std::to_string(round));
        expectConsistent(sites, n, m);

        // The stamped links of a matrix: every cell of a pair of some copy, read row by row.
        std::vector<std::set<std::int32_t>> stamped(static_cast<std::size_t>(n));
        for (std::int32_t offset = 0; offset < n; offset += m) {
            const TPathStep* s = structure->FirstStep;
            for (; s != nullptr && s->Next != nullptr; s = s->Next) {
                const TPathStep& t = *s->Next;
                const std::int32_t from = offset + s->Vertex;
                const std::int32_t to = offset + t.Vertex;
                // The start of a new path is joined to the end of the one before only if no step
                // reaches it. Pairs leaving the site are skipped; the set sorts the rest and drops
                // repeats.
                if (from < n && to < n && !(t.NewPath && structure->Reached.at(t.Vertex) != 0)) {
                    stamped.at(static_cast<std::size_t>(from)).insert(to);
                }
            }
        }
        for (std::int32_t f = 0; f < n; ++f) {
            const auto& prefix = stamped.at(static_cast<std::size_t>(f));
            const auto& row = sites.Links[static_cast<std::size_t>(f)];
            // Guards std::equal, which reads prefix.size() entries of the row. The row may be
            // longer, as connector, chain and added links follow the stamped ones.
            ASSERT_GE(row.size(), prefix.size());
            EXPECT_TRUE(std::equal(prefix.begin(), prefix.end(), row.begin())) << "row " << f;
        }
        if (n > m) {
            // Stamped links of copy 0 stay below m, and the connector already gives page m its
            // incoming link, so no later step adds one: an m in these rows can only be the
            // connector.
            std::int32_t sources = 0;
            for (std::int32_t f = 0; f < m; ++f) {
                const auto& row = sites.Links[static_cast<std::size_t>(f)];
                sources += static_cast<std::int32_t>(std::count(row.begin(), row.end(), m));
            }
            EXPECT_EQ(sources, 1) << "one connecting link into page m";
        }
        // One graph without a connector and one for each k from 0 to m - 1, each tested against
        // every avoided structure at most once: m = 5 with two of them allows 12. With none
        // avoided the bound is 0.
        EXPECT_LE(trace.Searches, static_cast<int>(others.size()) * (m + 1));
    }
}

} // namespace
} // namespace kj
