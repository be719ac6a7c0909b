#include "css/structure_search.h"
#include "decider/structure_decider.h"
#include "support/case_name.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "tests/css/line_count.h"
#include "tests/css/occurrence.h"
#include "tests/css/random_case.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kj {
namespace {

using TRows = std::vector<std::vector<std::int32_t>>;
using Ints = std::vector<std::int32_t>;

using test::randomCase;
using test::RandomCase;
using test::siteOf;
using test::structureOf;

// A decider as the comparison sees it: the answer, and the placement when there is one.
using TDecider = std::function<bool(const TStructure&, const TSites&, Ints&)>;

const TDecider TheDecider = [](const TStructure& structure, const TSites& sites, Ints& placement) {
    return decideStructure(structure, sites, placement);
};

struct TComparison {
    bool Walk = false;        // the walk's answer
    std::string Disagreement; // empty when the decider agrees with the walk
};

// Holds a decider against the walk on one input. The walk runs to its end (its trace counted,
// not kept) and must have made a line whenever it had a step to enter; the two answers must be
// the same, and each placement must be an occurrence when the answer is yes and empty when it
// is no.
TComparison compareWithTheWalk(const TDecider& decide, const TStructure& structure,
                               const TSites& sites) {
    TComparison comparison;
    test::TLineCount lines;
    Ints walked;
    comparison.Walk = ContainsStructure(structure, sites, TSearchMode::Walk, lines, walked);
    const bool hasSteps = sites.Count > 0 && structure.FirstStep->Next != nullptr;
    Ints decided;
    const bool decision = decide(structure, sites, decided);
    std::string& said = comparison.Disagreement;
    if ((lines.lines() > 0) != hasSteps) {
        said += "the walk made " + std::to_string(lines.lines()) + " lines; ";
    }
    if (comparison.Walk ? !test::isOccurrence(structure, sites, walked) : !walked.empty()) {
        said += "the walk's placement is wrong; ";
    }
    if (decision != comparison.Walk) {
        said += std::string("the walk says ") + (comparison.Walk ? "yes" : "no") +
                ", the decider " + (decision ? "yes" : "no") + "; ";
    }
    if (decision ? !test::isOccurrence(structure, sites, decided) : !decided.empty()) {
        said += "the decider's placement is wrong; ";
    }
    return comparison;
}

// Checks the decider against the expected answer and the walk.
void expectDecides(const TStructure& structure, const TSites& sites, bool contained) {
    Ints placement;
    EXPECT_EQ(decideStructure(structure, sites, placement), contained);
    const TComparison comparison = compareWithTheWalk(TheDecider, structure, sites);
    EXPECT_EQ(comparison.Disagreement, "");
    EXPECT_EQ(comparison.Walk, contained);
}

constexpr std::int32_t Huge = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t Tiny = std::numeric_limits<std::int32_t>::min();

struct DecideCase {
    std::string Name;
    TRows Rows;
    std::int32_t M;
    Ints MinOut;
    Ints MinIn;
    Ints Vertices;
    bool Contained;
};

class Decide : public testing::TestWithParam<DecideCase> {};

TEST_P(Decide, AnswersLikeTheWalk) {
    const DecideCase& c = GetParam();
    expectDecides(*structureOf(c.M, c.MinOut, c.MinIn, c.Vertices), siteOf(c.Rows), c.Contained);
}

// 0 -> 1, 0 -> 2, 1 -> 2, 2 -> 0, page 3 alone.
const TRows RowsA = {{1, 2}, {2}, {0}, {}};

INSTANTIATE_TEST_SUITE_P(
    Cases, Decide,
    testing::Values(
        DecideCase{"FirstStepIgnoresItsMinima", RowsA, 2, {Huge, 0}, {Huge, 0}, {0, 1}, true},
        DecideCase{"LaterStepsKeepTheirMinima", RowsA, 2, {0, 3}, {0, 0}, {0, 1}, false},
        // The exemption belongs to the first step's vertex, not to vertex 0.
        DecideCase{"ExemptionFollowsTheFirstStep", RowsA, 2, {Huge, 0}, {0, 0}, {1, 0}, false},
        DecideCase{"ExemptionHoldsWhenTheVertexReturns",
                   {{1}, {0}},
                   2,
                   {Huge, 0},
                   {Huge, 0},
                   {0, 1, 0},
                   true},
        DecideCase{"TinyMinimaRuleOutNothing", RowsA, 2, {Tiny, Tiny}, {Tiny, -1}, {0, 1}, true},
        DecideCase{"LoopNeedsALinkToItself", {{1}, {0}}, 2, {0, 0}, {0, 0}, {0, 0, 1}, false},
        DecideCase{"LoopOnASelfLinkedPage", {{1}, {1, 0}}, 2, {0, 0}, {0, 0}, {0, 1, 1}, true},
        DecideCase{"CycleOnOneLink", {{1}, {}}, 2, {0, 0}, {0, 0}, {0, 1, 0}, false},
        DecideCase{"CycleOnMutualLinks", {{1}, {0}}, 2, {0, 0}, {0, 0}, {0, 1, 0}, true},
        // A path that begins on a vertex with a page needs no link into it ...
        DecideCase{"NewPathOntoAPlacedVertex", {{1}, {}}, 2, {0, 0}, {0, 0}, {0, 1, -1, 0}, true},
        // ... but the steps behind it do.
        DecideCase{
            "StepsAfterANewPathNeedLinks", {{1}, {}}, 2, {0, 0}, {0, 0}, {0, 1, -1, 1, 0}, false},
        DecideCase{"NewPathRepeatingTheVertex", {{}}, 1, {0}, {0}, {0, -1, 0}, true},
        // A vertex in no step needs no page, whatever its minima.
        DecideCase{"UnusedVertexIgnored", {{1}, {}}, 3, {0, Huge, 0}, {0, Huge, 0}, {0, 2}, true},
        DecideCase{"DistinctPagesForLoneVertices",
                   {{}, {}},
                   3,
                   {0, 0, 0},
                   {0, 0, 0},
                   {0, -1, 1, -1, 2},
                   false},
        DecideCase{"TwoLoneVerticesOnTwoPages", {{}, {}}, 2, {0, 0}, {0, 0}, {0, -1, 1}, true},
        DecideCase{"OneStepInAnySite", {{}}, 1, {Huge}, {Huge}, {0}, true},
        DecideCase{"EmptySiteHoldsNoStep", {}, 1, {0}, {0}, {0}, false},
        DecideCase{"EmptySiteHoldsNoPath", {}, 2, {0, 0}, {0, 0}, {0, 1}, false},
        // Page 1 fails the in-degree minimum of vertex 1; page 2 takes it.
        DecideCase{"TwoPathsOnSiteA", RowsA, 3, {1, 0, 1}, {0, 2, 0}, {0, 1, -1, 2, 1}, true}),
    test::CaseName{});

struct TRandomRun {
    int Contained = 0;     // inputs the walk finds the structure in
    int Disagreements = 0; // inputs on which the decider and the walk disagree
    std::string First;     // the first disagreement, with its seed
};

TRandomRun compareOnRandomInputs(const TDecider& decide, int seeds) {
    TRandomRun run;
    for (int seed = 0; seed < seeds; ++seed) {
        const RandomCase c = randomCase(static_cast<std::uint32_t>(seed));
        const TComparison comparison = compareWithTheWalk(decide, *c.Structure, c.Sites);
        run.Contained += comparison.Walk ? 1 : 0;
        if (!comparison.Disagreement.empty()) {
            if (run.Disagreements++ == 0) {
                run.First = "seed " + std::to_string(seed) + ": " + comparison.Disagreement;
            }
        }
    }
    return run;
}

TEST(Decide, AgreesWithTheWalkOnRandomInputs) {
    const int seeds = 4000;
    const TRandomRun run = compareOnRandomInputs(TheDecider, seeds);
    EXPECT_EQ(run.Disagreements, 0) << run.First;
    // Both answers are common, so the comparison tells something.
    EXPECT_GT(run.Contained, seeds / 5);
    EXPECT_LT(run.Contained, seeds * 4 / 5);
}

// The comparison can fail: deciders that are wrong everywhere, only in their placement, or only
// now and then are each caught on the random inputs.
TEST(Decide, TheComparisonCatchesAWrongDecider) {
    struct TWrong {
        std::string Name;
        TDecider Decide;
        int AtLeast; // disagreements out of the seeds
    };
    const int seeds = 1000;
    const std::vector<TWrong> wrongs = {
        {"Negated",
         [](const TStructure& structure, const TSites& sites, Ints& placement) {
             const bool contained = decideStructure(structure, sites, placement);
             placement.clear();
             return !contained;
         },
         seeds},
        // The right answer, but the first step's vertex left without a page.
        {"PlacementMissesAVertex",
         [](const TStructure& structure, const TSites& sites, Ints& placement) {
             const bool contained = decideStructure(structure, sites, placement);
             if (contained) {
                 placement.at(static_cast<std::size_t>(structure.FirstStep->Vertex)) = -1;
             }
             return contained;
         },
         seeds / 5},
        // Wrong only on sites of seven pages.
        {"WrongOnSevenPages",
         [](const TStructure& structure, const TSites& sites, Ints& placement) {
             const bool contained = decideStructure(structure, sites, placement);
             if (sites.Count != 7) {
                 return contained;
             }
             placement.clear();
             return !contained;
         },
         seeds / 50},
    };
    for (const TWrong& wrong : wrongs) {
        SCOPED_TRACE(wrong.Name);
        EXPECT_GE(compareOnRandomInputs(wrong.Decide, seeds).Disagreements, wrong.AtLeast);
    }
}

// The walk's trace cut to a bound: the whole lines that fit, then the cut mark if any is left out.
std::string cutTrace(const std::string& whole, std::size_t bound) {
    if (whole.size() <= bound) {
        return whole;
    }
    std::size_t end = 0;
    for (std::size_t next = whole.find("\r\n", 1); next != std::string::npos && next <= bound;
         next = whole.find("\r\n", next + 1)) {
        end = next;
    }
    return whole.substr(0, end) + std::string(TMemoryTrace::CutMark);
}

TEST(Decide, BoundedTraceKeepsItsBytesAndTheAnswer) {
    for (int seed = 0; seed < 1500; ++seed) {
        SCOPED_TRACE(seed);
        const RandomCase c = randomCase(static_cast<std::uint32_t>(seed));
        TMemoryTrace whole;
        Ints walked;
        const bool contained =
            ContainsStructure(*c.Structure, c.Sites, TSearchMode::Walk, whole, walked);
        const auto bound = static_cast<std::size_t>(seed % 120);
        TMemoryTrace bounded(bound);
        Ints placement;
        EXPECT_EQ(ContainsStructure(*c.Structure, c.Sites, TSearchMode::WalkThenDecide, bounded,
                                    placement),
                  contained);
        EXPECT_EQ(bounded.text(), cutTrace(whole.text(), bound));
        // The placement is the walk's when the trace took every line, the decider's otherwise.
        Ints decided;
        decideStructure(*c.Structure, c.Sites, decided);
        EXPECT_EQ(placement, bounded.truncated() ? decided : walked);
        if (contained) {
            EXPECT_TRUE(test::isOccurrence(*c.Structure, c.Sites, placement));
        }
        if (HasFailure()) {
            break;
        }
    }
}

TEST(Decide, ChainOfAMillionStepsOverTwoVertices) {
    const TSites sites = siteOf({{1}, {0}});
    Ints cycle;
    for (std::size_t k = 0; k < 1'000'000; ++k) {
        cycle.push_back(static_cast<std::int32_t>(k % 2));
    }
    expectDecides(*structureOf(2, {0, 0}, {0, 0}, cycle), sites, true);
    cycle.push_back(1);
    cycle.push_back(1);
    expectDecides(*structureOf(2, {0, 0}, {0, 0}, cycle), sites, false);
}

TEST(Decide, ManyVerticesFewOfThemInSteps) {
    const TSites sites = siteOf({{1}, {2}, {}});
    const std::int32_t m = 100'000;
    const auto structure = structureOf(m, Ints(m, 0), Ints(m, 0), {m - 1, 7, 0});
    expectDecides(*structure, sites, true);
}

// A path of thousands of vertices through a site of a few more pages; and one vertex more than
// the site has pages.
TEST(Decide, PathOfThousandsOfVertices) {
    const std::int32_t n = 3000;
    TRows rows(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        rows[static_cast<std::size_t>(i)] = {(i + 1) % n, (i + 7) % n};
    }
    const TSites sites = siteOf(rows);
    auto pathOf = [](std::int32_t length) {
        Ints path;
        for (std::int32_t v = 0; v < length; ++v) {
            path.push_back(v);
        }
        return structureOf(length, Ints(length, 0), Ints(length, 0), path);
    };
    Ints placement;
    const auto path = pathOf(2000);
    EXPECT_TRUE(decideStructure(*path, sites, placement));
    EXPECT_TRUE(test::isOccurrence(*path, sites, placement));
    EXPECT_FALSE(decideStructure(*pathOf(n + 1), sites, placement));
}

// The trail grows with what the narrowings change, not with the pattern's size at every level:
// a path of 20,000 vertices along a chain of as many pages is decided within 1 GiB of address
// space, in a child whose limit cannot hurt the test runner. The site has rows only, as the
// decider needs. Not under AddressSanitizer, whose shadow memory alone passes any such limit.
TEST(Decide, LongPathOnAChainOfAsManyPagesFitsInAGibibyte) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "an address-space limit and AddressSanitizer exclude each other";
#else
    const std::int32_t n = 20'000;
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        const rlimit limit{rlim_t{1} << 30, rlim_t{1} << 30};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) {
            ::_exit(3);
        }
        int code = 2;
        try {
            TSites sites;
            sites.Files = std::make_unique<TStringList>();
            sites.Count = n;
            sites.Links.resize(static_cast<std::size_t>(n));
            sites.InDegree.assign(static_cast<std::size_t>(n), 1);
            sites.InDegree.front() = 0;
            Ints path;
            for (std::int32_t i = 0; i < n; ++i) {
                sites.Files->add("p" + std::to_string(i) + ".html");
                if (i + 1 < n) {
                    sites.Links[static_cast<std::size_t>(i)].push_back(i + 1);
                }
                path.push_back(i);
            }
            const auto structure = structureOf(n, Ints(n, 0), Ints(n, 0), path);
            Ints placement;
            // The one occurrence: vertex i on page i.
            code = decideStructure(*structure, sites, placement) && placement == path ? 0 : 1;
        } catch (...) {
            code = 2; // out of memory, among others
        }
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: wrong answer, 2: failed, 3: no limit set";
#endif
}

} // namespace
} // namespace kj
