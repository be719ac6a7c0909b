#include "decider/structure_decider.h"
#include "support/case_name.h"
#include "support/fixtures.h"
#include "tests/css/occurrence.h"
#include "tests/css/random_case.h"

#include <gtest/gtest.h>
#include <limits>
#include <set>
#include <string>

namespace kj {
namespace {

using TRows = std::vector<std::vector<std::int32_t>>;
using Ints = std::vector<std::int32_t>;

using test::siteOf;
using test::structureOf;

constexpr std::int32_t Huge = std::numeric_limits<std::int32_t>::max();

// Every link between distinct pages of n, none from a page to itself.
TRows complete(std::int32_t n) {
    TRows rows(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        for (std::int32_t j = 0; j < n; ++j) {
            if (i != j) {
                rows[static_cast<std::size_t>(i)].push_back(j);
            }
        }
    }
    return rows;
}

// n · (n-1) · … · (n-k+1)
TPlacementCount fallingFactorial(std::int32_t n, std::int32_t k) {
    TPlacementCount product = 1;
    for (std::int32_t i = 0; i < k; ++i) {
        product *= n - i;
    }
    return product;
}

// The placements listed, in the order listed.
std::vector<Ints> listed(const TStructure& structure, const TSites& sites) {
    std::vector<Ints> placements;
    listPlacements(structure, sites, [&](const Ints& placement) {
        placements.push_back(placement);
        return true;
    });
    return placements;
}

struct CountCase {
    std::string Name;
    TRows Rows;
    std::int32_t M;
    Ints MinOut;
    Ints MinIn;
    Ints Vertices;
    std::uint64_t Count;
};

class CountPlacements : public testing::TestWithParam<CountCase> {};

// Each count by hand, and the listing holds as many.
TEST_P(CountPlacements, CountsByHand) {
    const CountCase& c = GetParam();
    const auto structure = structureOf(c.M, c.MinOut, c.MinIn, c.Vertices);
    const TSites sites = siteOf(c.Rows);
    EXPECT_EQ(countPlacements(*structure, sites), c.Count);
    EXPECT_EQ(listed(*structure, sites).size(), c.Count);
}

// 0 -> 1, 0 -> 2, 1 -> 2, 2 -> 0, page 3 alone; in-degrees 1, 1, 2, 0.
const TRows RowsA = {{1, 2}, {2}, {0}, {}};

INSTANTIATE_TEST_SUITE_P(
    Cases, CountPlacements,
    testing::Values(
        // Any three distinct pages in any order: 4 · 3 · 2.
        CountCase{
            "TriangleInCompleteFourPages", complete(4), 3, {0, 0, 0}, {0, 0, 0}, {0, 1, 2, 0}, 24},
        CountCase{"FeedForwardInCompleteFourPages",
                  complete(4),
                  3,
                  {0, 0, 0},
                  {0, 0, 0},
                  {0, 1, 2, -1, 0, 2},
                  24},
        // Vertex 1 needs a self-linked page (1 or 2) and a link into it from vertex 0's page:
        // 0 -> 1 and 0 -> 2.
        CountCase{"PathWithASelfStep", {{1, 2}, {1}, {2, 0}}, 2, {0, 0}, {0, 0}, {0, 1, 1}, 2},
        // Vertex 2 is in no step: its minima exclude nothing and it takes no page.
        CountCase{"UnusedVertexIgnored", complete(3), 3, {0, 0, Huge}, {0, 0, Huge}, {0, 1}, 6},
        // Only page 2 has in-degree 2; pages 0 and 1 link to it.
        CountCase{"DegreeMinimaExcludePages", RowsA, 2, {0, 0}, {0, 2}, {0, 1}, 2},
        // The first step's vertex is free of its minima: every link counts.
        CountCase{"FirstStepExempt", RowsA, 2, {Huge, 0}, {Huge, 0}, {0, 1}, 4},
        // The exemption follows the first step, not vertex 0.
        CountCase{"ExemptionFollowsTheFirstStep", RowsA, 2, {Huge, 0}, {0, 0}, {1, 0}, 0},
        // A single step: every page; two steps of one vertex: the self-linked pages.
        CountCase{"OneStepCountsThePages", RowsA, 1, {Huge}, {Huge}, {0}, 4},
        CountCase{"OneSelfStepCountsSelfLinkedPages", {{0}, {}, {2}}, 1, {0}, {0}, {0, 0}, 2},
        CountCase{"EmptySiteCountsNothing", {}, 1, {0}, {0}, {0}, 0},
        // Three lone vertices: any three distinct pages of four; of two pages, none.
        CountCase{"LoneVertices", complete(4), 3, {0, 0, 0}, {0, 0, 0}, {0, -1, 1, -1, 2}, 24},
        CountCase{"LoneVerticesWithoutEnoughPages",
                  {{}, {}},
                  3,
                  {0, 0, 0},
                  {0, 0, 0},
                  {0, -1, 1, -1, 2},
                  0},
        // Undirected links (both ways in the rows): a path of three pages is met twice.
        CountCase{
            "PathOnUndirectedPath", {{1}, {0, 2}, {1}}, 3, {0, 0, 0}, {0, 0, 0}, {0, 1, 2}, 2},
        CountCase{"PathOnDirectedPath", {{1}, {2}, {}}, 3, {0, 0, 0}, {0, 0, 0}, {0, 1, 2}, 1},
        // Two leaves of vertex 0 need distinct targets of its page.
        CountCase{"FanNeedsDistinctTargets",
                  {{1, 2}, {0}, {0}},
                  3,
                  {0, 0, 0},
                  {0, 0, 0},
                  {0, 1, -1, 0, 2},
                  2}),
    test::CaseName{});

// Counts beyond 64 bits: twenty lone vertices on a hundred pages, and a star of a centre and
// twelve leaves in a complete site of forty pages.
TEST(CountPlacements, ExactBeyondSixtyFourBits) {
    Ints lone;
    for (std::int32_t v = 0; v < 20; ++v) {
        lone.insert(lone.end(), {v, -1});
    }
    const auto loneStructure = structureOf(20, lone);
    const TSites hundred = siteOf(TRows(100));
    EXPECT_EQ(countPlacements(*loneStructure, hundred), fallingFactorial(100, 20));
    EXPECT_GT(fallingFactorial(100, 20),
              TPlacementCount(std::numeric_limits<std::uint64_t>::max()));

    Ints star;
    for (std::int32_t v = 1; v <= 12; ++v) {
        star.insert(star.end(), {0, v, -1});
    }
    const auto starStructure = structureOf(13, star);
    EXPECT_EQ(countPlacements(*starStructure, siteOf(complete(40))), fallingFactorial(40, 13));
}

struct TRandomRun {
    int Checked = 0;
    int Counted = 0;   // inputs with at least one placement
    std::string First; // the first difference, with its seed
};

// On random sites of up to 8 pages, directed and undirected: the count is the brute force's;
// positive exactly when the decider finds the structure; the listing holds every placement once,
// each valid, in ascending order.
TRandomRun compareOnRandomInputs(int seeds) {
    TRandomRun run;
    for (int seed = 0; seed < seeds; ++seed) {
        for (const bool undirected : {false, true}) {
            const test::RandomCase c =
                test::randomCase(static_cast<std::uint32_t>(seed), 8, undirected);
            const std::uint64_t expected = test::countPlacementsByBruteForce(*c.Structure, c.Sites);
            const TPlacementCount counted = countPlacements(*c.Structure, c.Sites);
            Ints placement;
            const bool contained = decideStructure(*c.Structure, c.Sites, placement);
            const std::vector<Ints> all = listed(*c.Structure, c.Sites);
            std::string said;
            if (counted != expected) {
                said +=
                    "counted " + counted.str() + ", brute force " + std::to_string(expected) + "; ";
            }
            if ((counted > 0) != contained) {
                said += "the decider says " + std::string(contained ? "yes" : "no") + "; ";
            }
            if (all.size() != expected) {
                said += "listed " + std::to_string(all.size()) + "; ";
            }
            for (std::size_t i = 0; i < all.size(); ++i) {
                if (!test::isOccurrence(*c.Structure, c.Sites, all[i])) {
                    said += "listed a placement that is none; ";
                    break;
                }
                if (i > 0 && !(all[i - 1] < all[i])) {
                    said += "listed out of order or twice; ";
                    break;
                }
            }
            ++run.Checked;
            run.Counted += expected > 0 ? 1 : 0;
            if (!said.empty() && run.First.empty()) {
                run.First = "seed " + std::to_string(seed) + (undirected ? " undirected" : "") +
                            ": " + said;
            }
        }
    }
    return run;
}

TEST(CountPlacements, AgreesWithBruteForceOnRandomInputs) {
    const TRandomRun run = compareOnRandomInputs(1500);
    EXPECT_EQ(run.First, "");
    // The inputs must exercise both answers.
    EXPECT_GT(run.Counted, run.Checked / 5);
    EXPECT_LT(run.Counted, run.Checked * 4 / 5);
}

// Listing stops when asked, after the placements that come first.
TEST(ListPlacements, StopsWhenAsked) {
    const auto structure = structureOf(3, {0, 0, 0}, {0, 0, 0}, {0, 1, 2, 0});
    const TSites sites = siteOf(complete(4));
    std::vector<Ints> firstFive;
    listPlacements(*structure, sites, [&](const Ints& placement) {
        firstFive.push_back(placement);
        return firstFive.size() < 5;
    });
    const std::vector<Ints> every = listed(*structure, sites);
    ASSERT_EQ(firstFive.size(), 5U);
    EXPECT_EQ(firstFive, std::vector<Ints>(every.begin(), every.begin() + 5));
    EXPECT_EQ(firstFive.front(), (Ints{0, 1, 2}));
}

// The order goes by the structure's vertex numbers, not by the order of the steps.
TEST(ListPlacements, OrderFollowsVertexNumbers) {
    const auto structure = structureOf(3, {0, 0, 0}, {0, 0, 0}, {2, 0});
    const TSites sites = siteOf({{}, {0}, {0, 1}});
    EXPECT_EQ(listed(*structure, sites), (std::vector<Ints>{{0, -1, 1}, {0, -1, 2}, {1, -1, 2}}));
}

} // namespace
} // namespace kj
