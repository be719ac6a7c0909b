#include "css/structure_search.h"
#include "decider/decider_search.h"
#include "decider/page_set.h"
#include "decider/structure_decider.h"
#include "support/case_name.h"
#include "support/fixtures.h"
#include "tests/css/line_count.h"
#include "tests/css/occurrence.h"
#include "tests/css/random_case.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <set>
#include <stdexcept>

namespace kj::decider {
namespace {

using Rows = std::vector<std::vector<std::int32_t>>;
using Ints = std::vector<std::int32_t>;

// The pages of a set, in ascending order.
Ints pagesOf(std::span<const TWord> bits, std::int32_t pageCount) {
    Ints pages;
    for (std::int32_t p = 0; p < pageCount; ++p) {
        if (hasPage(bits, p)) {
            pages.push_back(p);
        }
    }
    return pages;
}

Ints rangeOf(std::int32_t first, std::int32_t last) {
    Ints pages;
    for (std::int32_t p = first; p < last; ++p) {
        pages.push_back(p);
    }
    return pages;
}

constexpr std::int32_t ScratchPages = 200; // four words, the last one partly used

TEST(ScratchSet, ListedPagesLeaveWithTheirUse) {
    TScratchSet scratch(wordsFor(ScratchPages));
    const Ints pages = {0, 5, 63, 64, 130, 199};
    {
        const TScratchSet::TListed listed = scratch.listed(pages);
        EXPECT_EQ(pagesOf(listed.bits(), ScratchPages), pages);
    }
    EXPECT_TRUE(scratch.empty());
}

TEST(ScratchSet, RangesHoldTheirPagesAndLeaveWithTheirUse) {
    TScratchSet scratch(wordsFor(ScratchPages));
    const std::pair<std::int32_t, std::int32_t> ranges[] = {
        {0, 0}, {7, 7}, {3, 64}, {0, 64}, {0, 128}, {64, 65}, {5, 130}, {63, 200}, {0, 200}};
    for (const auto& [first, last] : ranges) {
        SCOPED_TRACE(testing::Message() << first << ".." << last);
        {
            TScratchSet::TFill fill = scratch.fill();
            fill.addRange(first, last);
            EXPECT_EQ(pagesOf(fill.bits(), ScratchPages), rangeOf(first, last));
        }
        EXPECT_TRUE(scratch.empty());
    }
}

TEST(ScratchSet, EmptyAfterAnEarlyWayOut) {
    TScratchSet scratch(wordsFor(ScratchPages));
    try {
        TScratchSet::TFill fill = scratch.fill();
        fill.add(199);
        fill.words()[1] = ~TWord{0};
        throw std::runtime_error("way out");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(scratch.empty());
}

// The rows of a site are its links as page sets, and exist where they take no more words than
// the site has links, and where asked on every site of at most eight words a page set, padded to
// eight: pages across word boundaries, a site just dense enough and one link short of it, the
// largest site that is padded and the smallest that is not.
TEST(LinkRows, HoldEachPagesLinksWhereTheSiteIsDenseOrPaddedSmall) {
    struct TCase {
        std::int32_t Pages;
        std::int32_t LinksPerPage;
        bool PadSmall;
        bool Built;
        bool Padded;
    };
    const TCase cases[] = {
        {0, 0, true, false, false},   {3, 1, false, true, false},    {3, 0, false, false, false},
        {3, 0, true, true, true},     {130, 3, false, true, false},  {130, 2, false, false, false},
        {130, 2, true, true, true},   {512, 1, true, true, true},    {512, 8, false, true, false},
        {513, 1, true, false, false}, {600, 10, true, true, false},  {600, 9, true, false, false},
        {200, 4, false, true, false}, {200, 3, false, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Pages << " pages, " << c.LinksPerPage << " links"
                                        << (c.PadSmall ? ", padded if small" : ""));
        Rows links(static_cast<std::size_t>(c.Pages));
        std::size_t linkCount = 0;
        for (std::int32_t p = 0; p < c.Pages; ++p) {
            for (std::int32_t l = 0; l < c.LinksPerPage; ++l) {
                links.at(static_cast<std::size_t>(p)).push_back((p * 61 + l * 67) % c.Pages);
            }
            linkCount += links.at(static_cast<std::size_t>(p)).size();
        }
        const TLinkRows rows(c.Pages, linkCount, c.PadSmall,
                             [&links](std::int32_t p) -> const Ints& {
                                 return links.at(static_cast<std::size_t>(p));
                             });
        ASSERT_EQ(rows.built(), c.Built);
        ASSERT_EQ(rows.padded(), c.Padded);
        for (std::int32_t p = 0; p < c.Pages && c.Built; ++p) {
            Ints expected = links.at(static_cast<std::size_t>(p));
            std::sort(expected.begin(), expected.end());
            expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
            EXPECT_EQ(pagesOf(rows.of(p), c.Pages), expected) << p;
            if (c.Padded) {
                const auto padded = rows.paddedOf(p);
                EXPECT_EQ(pagesOf(padded, static_cast<std::int32_t>(padded.size() * WordBits)),
                          expected)
                    << p;
            }
        }
    }
}

// Sites of a few words of pages and patterns of a few vertices with links, so that several
// domains stay small enough to propagate and some vertices are twins.
struct TSearchCase {
    TSites Sites;
    std::unique_ptr<TStructure> Structure;
};

TSearchCase searchCase(std::uint32_t seed, int fewestPages = 65, int mostPages = 200) {
    std::mt19937 random(seed);
    auto draw = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const int n = draw(fewestPages, mostPages);
    const int degree = draw(1, 8);
    Rows rows(static_cast<std::size_t>(n));
    for (auto& row : rows) {
        std::set<int> seen;
        for (int l = 0; l < degree; ++l) {
            // Some pages draw many links, so that in-degree minima narrow.
            const int target = draw(0, 2) == 0 ? draw(0, 15) : draw(0, n - 1);
            if (seen.insert(target).second) {
                row.push_back(target);
            }
        }
    }
    const int m = draw(2, 7);
    Ints minOut(static_cast<std::size_t>(m), 0);
    Ints minIn(static_cast<std::size_t>(m), 0);
    for (int v = 0; v < m; ++v) {
        if (draw(0, 4) == 0) {
            minIn[static_cast<std::size_t>(v)] = draw(0, 12);
        }
    }
    Ints vertices;
    const int entries = draw(1, 16);
    for (int k = 0; k < entries; ++k) {
        vertices.push_back(draw(0, 5) == 0 ? -1 : draw(0, m - 1));
    }
    vertices.push_back(draw(0, m - 1));
    return TSearchCase{test::siteOf(rows), test::structureOf(m, minOut, minIn, vertices)};
}

// The answer and placement of a search with these parameters.
bool searchWith(const TSearchCase& c, const TDeciderParameters& parameters, Ints& placement) {
    const TPattern pattern(*c.Structure);
    const TReverse reverse(c.Sites);
    TDeciderSearch search(*c.Structure, c.Sites, pattern, reverse, parameters);
    TProgress progress;
    placement.clear();
    if (!search.solve(progress)) {
        return false;
    }
    placement.assign(static_cast<std::size_t>(c.Structure->VertexCount), -1);
    for (std::int32_t v = 0; v < pattern.size(); ++v) {
        placement.at(static_cast<std::size_t>(pattern.structureVertex(v))) = search.page(v);
    }
    return true;
}

// The parameters bound what the prunings may spend; none of them may change an answer.
TEST(DeciderParameters, ChangeNoAnswer) {
    TDeciderParameters none;
    none.PropagateLimit = 0;
    none.HallWords = 0;
    none.TwinVertices = 0;
    none.FilterWalks = false;
    TDeciderParameters unbounded;
    unbounded.PropagateLimit = std::numeric_limits<std::int32_t>::max();
    unbounded.ImageLinks = std::numeric_limits<std::uint32_t>::max();
    unbounded.PropagationLinks = std::numeric_limits<std::uint32_t>::max();
    unbounded.HallWords = std::numeric_limits<std::uint32_t>::max();
    TDeciderParameters cheap;
    cheap.PropagateLimit = 4;
    cheap.ImageWords = 0;
    cheap.ImageLinks = 8;
    cheap.PropagationWords = 1;
    cheap.PropagationLinks = 16;
    cheap.FreeRunNodes = 0;
    TDeciderParameters linkByLink;
    linkByLink.ImagesInRegisters = false;
    int contained = 0;
    const int seeds = 400;
    for (int seed = 0; seed < seeds; ++seed) {
        SCOPED_TRACE(seed);
        const TSearchCase c = searchCase(static_cast<std::uint32_t>(seed));
        Ints placement;
        const bool expected = searchWith(c, none, placement);
        EXPECT_TRUE(!expected || test::isOccurrence(*c.Structure, c.Sites, placement));
        for (const TDeciderParameters& parameters :
             {TDeciderParameters{}, unbounded, cheap, linkByLink}) {
            EXPECT_EQ(searchWith(c, parameters, placement), expected);
            EXPECT_TRUE(!expected || test::isOccurrence(*c.Structure, c.Sites, placement));
        }
        contained += expected ? 1 : 0;
        if (HasFailure()) {
            break;
        }
    }
    EXPECT_GT(contained, seeds / 5);
    EXPECT_LT(contained, seeds * 4 / 5);
}

// The same cases with every link also standing the other way, as a site read without directions
// has it.
TSearchCase symmetricCase(std::uint32_t seed) {
    TSearchCase c = searchCase(seed);
    Rows rows = c.Sites.Links;
    for (std::size_t p = 0; p < c.Sites.Links.size(); ++p) {
        for (const std::int32_t q : c.Sites.Links[p]) {
            auto& back = rows.at(static_cast<std::size_t>(q));
            if (std::find(back.begin(), back.end(), static_cast<std::int32_t>(p)) == back.end()) {
                back.push_back(static_cast<std::int32_t>(p));
            }
        }
    }
    c.Sites = test::siteOf(rows);
    return c;
}

TEST(DeciderModel, SymmetricSitesHaveEveryLinkBothWays) {
    EXPECT_TRUE(TReverse(test::siteOf({})).symmetric());
    EXPECT_TRUE(TReverse(test::siteOf({{1, 2}, {0}, {0, 2}})).symmetric());
    EXPECT_FALSE(TReverse(test::siteOf({{1, 2}, {0}, {2}})).symmetric());
    EXPECT_FALSE(TReverse(test::siteOf({{1}, {2}, {0}})).symmetric());
}

// Where every link stands both ways the pattern is read both ways, and the filters by the
// neighbours' degrees and by the paths of length two come in: with them and without, the search
// gives the same answer and the same count, and the filters take out pages.
TEST(DeciderParameters, FiltersOfSymmetricSitesChangeNoAnswerNorCount) {
    TDeciderParameters unfiltered;
    unfiltered.FilterDegrees = false;
    unfiltered.PathPages = 0;
    TDeciderStatistics pruned;
    int contained = 0;
    const int seeds = 200;
    for (int seed = 0; seed < seeds; ++seed) {
        SCOPED_TRACE(seed);
        const TSearchCase c = symmetricCase(static_cast<std::uint32_t>(seed));
        const TReverse reverse(c.Sites);
        ASSERT_TRUE(reverse.symmetric());
        const TPattern pattern(*c.Structure, true);
        TPlacementCount counts[2];
        bool answers[2] = {};
        for (const bool filtered : {false, true}) {
            const TDeciderParameters parameters = filtered ? TDeciderParameters{} : unfiltered;
            TDeciderSearch search(*c.Structure, c.Sites, pattern, reverse, parameters);
            TProgress progress;
            answers[filtered ? 1 : 0] = search.solve(progress);
            Ints placement(static_cast<std::size_t>(c.Structure->VertexCount), -1);
            for (std::int32_t v = 0; v < pattern.size() && search.page(0) != -1; ++v) {
                placement.at(static_cast<std::size_t>(pattern.structureVertex(v))) = search.page(v);
            }
            EXPECT_TRUE(!answers[filtered ? 1 : 0] ||
                        test::isOccurrence(*c.Structure, c.Sites, placement));
            TDeciderSearch counting(*c.Structure, c.Sites, pattern, reverse, parameters);
            counts[filtered ? 1 : 0] = counting.count(progress);
            if (filtered) {
                pruned.DegreePruned += search.statistics().DegreePruned;
                pruned.PathPruned += search.statistics().PathPruned;
            }
        }
        EXPECT_EQ(answers[1], answers[0]);
        EXPECT_EQ(counts[1], counts[0]);
        contained += answers[0] ? 1 : 0;
        if (HasFailure()) {
            break;
        }
    }
    EXPECT_GT(contained, seeds / 5);
    EXPECT_LT(contained, seeds * 4 / 5);
    EXPECT_GT(pruned.DegreePruned, 0U);
    EXPECT_GT(pruned.PathPruned, 0U);
}

// check(c, reverse, pattern) for the random cases of up to eight pages, with directions and
// without, whose pattern fits the site; up to the first failure.
template <typename TCheck> void forEachSmallCase(std::uint32_t seeds, TCheck check) {
    for (const bool undirected : {false, true}) {
        for (std::uint32_t seed = 0; seed < seeds; ++seed) {
            SCOPED_TRACE(::testing::Message() << seed << (undirected ? " undirected" : ""));
            const test::RandomCase c = test::randomCase(seed, 8, undirected);
            const TReverse reverse(c.Sites);
            const TPattern pattern(*c.Structure, reverse.symmetric());
            if (pattern.size() > c.Sites.Count) {
                continue;
            }
            check(c, reverse, pattern);
            if (::testing::Test::HasFailure()) {
                return;
            }
        }
    }
}

// Hall sets take their pages out of the other domains: with that and without the all-different
// test at all, the search gives the same answer, and the count is the brute force's, on sites
// with directions and without; the Hall sets do take out pages.
TEST(DeciderParameters, HallSetsChangeNoAnswerNorCount) {
    TDeciderParameters withoutHall;
    withoutHall.HallWords = 0;
    std::uint64_t hallPruned = 0;
    forEachSmallCase(
        1500, [&](const test::RandomCase& c, const TReverse& reverse, const TPattern& pattern) {
            TProgress progress;
            TDeciderSearch withHall(*c.Structure, c.Sites, pattern, reverse);
            TDeciderSearch unchecked(*c.Structure, c.Sites, pattern, reverse, withoutHall);
            EXPECT_EQ(withHall.solve(progress), unchecked.solve(progress));
            hallPruned += withHall.statistics().HallPruned;
            TDeciderSearch counting(*c.Structure, c.Sites, pattern, reverse);
            EXPECT_EQ(counting.count(progress),
                      test::countPlacementsByBruteForce(*c.Structure, c.Sites));
            hallPruned += counting.statistics().HallPruned;
        });
    EXPECT_GT(hallPruned, 0U);
}

// A domain's image is taken three ways: from padded rows in registers, from rows for the pages
// with many links and link by link for the others, or link by link alone. Each way, the count is
// the brute force's on sites of up to eight pages, with directions and without, and the count of
// the search without images on sites whose page sets fill all eight words of a padded row.
TEST(DeciderParameters, EveryWayOfImagingCountsRight) {
    TDeciderParameters linkByLink;
    linkByLink.ImagesInRegisters = false;
    std::uint64_t propagations = 0;
    forEachSmallCase(
        1000, [&](const test::RandomCase& c, const TReverse& reverse, const TPattern& pattern) {
            const std::uint64_t expected = test::countPlacementsByBruteForce(*c.Structure, c.Sites);
            for (const TDeciderParameters& parameters : {TDeciderParameters{}, linkByLink}) {
                TProgress progress;
                TDeciderSearch search(*c.Structure, c.Sites, pattern, reverse, parameters);
                EXPECT_EQ(search.count(progress), expected);
                propagations += search.statistics().Propagations;
            }
        });
    EXPECT_GT(propagations, 0U);
    propagations = 0;
    TDeciderParameters withoutImages;
    withoutImages.PropagateLimit = 0;
    for (std::uint32_t seed = 0; seed < 40; ++seed) {
        SCOPED_TRACE(::testing::Message() << seed << ", 449 to 512 pages");
        const TSearchCase c = searchCase(seed, 449, 512);
        const TReverse reverse(c.Sites);
        const TPattern pattern(*c.Structure);
        auto countWith = [&](const TDeciderParameters& parameters) {
            TProgress progress;
            TDeciderSearch search(*c.Structure, c.Sites, pattern, reverse, parameters);
            const TPlacementCount count = search.count(progress);
            propagations += search.statistics().Propagations;
            return count;
        };
        const TPlacementCount expected = countWith(withoutImages);
        EXPECT_EQ(countWith(TDeciderParameters{}), expected);
        EXPECT_EQ(countWith(linkByLink), expected);
    }
    EXPECT_GT(propagations, 0U);
}

// On sites of a few pages whose links all stand both ways the count is the brute force's.
TEST(DeciderParameters, SymmetricSitesCountLikeTheBruteForce) {
    int contained = 0;
    const int seeds = 3000;
    for (int seed = 0; seed < seeds; ++seed) {
        SCOPED_TRACE(seed);
        const test::RandomCase c = test::randomCase(static_cast<std::uint32_t>(seed), 7, true);
        const TPlacementCount count = countPlacements(*c.Structure, c.Sites);
        EXPECT_EQ(count, test::countPlacementsByBruteForce(*c.Structure, c.Sites));
        contained += count > 0 ? 1 : 0;
        if (HasFailure()) {
            break;
        }
    }
    EXPECT_GT(contained, seeds / 5);
}

// A path along a ring of pages that link to the next and the seventh next: the search never
// fails a placement, and after FreeRunNodes pages (here 100) it stops propagating, with the same
// pages tried.
TEST(DeciderParameters, PropagationRestsWhileNoPlacementFails) {
    const std::int32_t n = 3000;
    Rows rows(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        rows[static_cast<std::size_t>(i)] = {(i + 1) % n, (i + 7) % n};
    }
    const TSites sites = test::siteOf(rows);
    Ints path;
    for (std::int32_t v = 0; v < 2000; ++v) {
        path.push_back(v);
    }
    const auto structure = test::structureOf(2000, Ints(2000, 0), Ints(2000, 0), path);
    const TPattern pattern(*structure);
    const TReverse reverse(sites);
    auto statisticsWith = [&](std::uint64_t freeRunNodes) {
        TDeciderParameters parameters;
        parameters.FreeRunNodes = freeRunNodes;
        TDeciderSearch search(*structure, sites, pattern, reverse, parameters);
        TProgress progress;
        EXPECT_TRUE(search.solve(progress));
        return search.statistics();
    };
    const TDeciderStatistics resting = statisticsWith(100);
    const TDeciderStatistics throughout = statisticsWith(std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(resting.Failures, 0U);
    EXPECT_EQ(resting.Nodes, throughout.Nodes);
    EXPECT_LT(resting.Propagations * 3, throughout.Propagations);
}

TEST(DeciderStatistics, CountWhatTheSearchDid) {
    std::uint64_t failures = 0;
    std::uint64_t propagations = 0;
    for (int seed = 0; seed < 200; ++seed) {
        SCOPED_TRACE(seed);
        const TSearchCase c = searchCase(static_cast<std::uint32_t>(seed));
        Ints placement;
        TProgress progress;
        TDeciderStatistics statistics;
        const bool contained =
            decideStructure(*c.Structure, c.Sites, placement, &progress, statistics);
        EXPECT_EQ(statistics.Nodes, progress.done());
        EXPECT_LE(statistics.Failures, statistics.Nodes);
        if (contained) {
            // Every vertex in a step got a page by a placement that held.
            const TPattern pattern(*c.Structure);
            EXPECT_GE(statistics.Nodes - statistics.Failures,
                      static_cast<std::uint64_t>(pattern.size()));
        }
        failures += statistics.Failures;
        propagations += statistics.Propagations;
    }
    EXPECT_GT(failures, 0U);
    EXPECT_GT(propagations, 0U);
}

TEST(DeciderStatistics, FiltersAloneTryNoPage) {
    // The repeated vertex needs a page that links to itself; there is none.
    const auto structure = test::structureOf(2, {0, 0}, {0, 0}, {0, 0, 1});
    Ints placement;
    TDeciderStatistics statistics;
    statistics.Nodes = 99;
    statistics.Restarts = 99;
    EXPECT_FALSE(
        decideStructure(*structure, test::siteOf({{1}, {0}}), placement, nullptr, statistics));
    EXPECT_EQ(statistics.Nodes, 0U);
    EXPECT_EQ(statistics.Failures, 0U);
    EXPECT_EQ(statistics.Propagations, 0U);
    EXPECT_EQ(statistics.Restarts, 0U);
}

// For a pattern of at most a fifth of a symmetric site's pages, decideStructure searches first
// without the filters by the neighbours' degrees and by paths of length two, and starts over
// with them only after a long search; for a larger pattern they are there from the start. The
// answer is the unfiltered search's on the larger sites and the brute force's on the small ones.
TEST(DeciderStatistics, SmallPatternsOfSymmetricSitesWaitForTheNeighbourFilters) {
    auto unfilteredAnswer = [](const test::RandomCase& c) {
        TDeciderParameters unfiltered;
        unfiltered.FilterWalks = false;
        unfiltered.FilterDegrees = false;
        unfiltered.PathPages = 0;
        const TReverse reverse(c.Sites);
        const TPattern pattern(*c.Structure, reverse.symmetric());
        TDeciderSearch search(*c.Structure, c.Sites, pattern, reverse, unfiltered);
        TProgress progress;
        return search.solve(progress);
    };
    struct TShare {
        const char* Name;
        bool Small;
        test::RandomCase (*Make)(std::uint32_t);
    };
    const TShare shares[] = {
        {"a pattern of at most a fifth of the pages", true,
         [](std::uint32_t seed) {
             TSearchCase c = symmetricCase(seed);
             return test::RandomCase{std::move(c.Sites), std::move(c.Structure)};
         }},
        {"a pattern of up to all pages", false,
         [](std::uint32_t seed) { return test::randomCase(seed, 7, true); }},
    };
    for (const TShare& share : shares) {
        SCOPED_TRACE(share.Name);
        TDeciderStatistics total;
        for (std::uint32_t seed = 0; seed < 300; ++seed) {
            SCOPED_TRACE(seed);
            const test::RandomCase c = share.Make(seed);
            const bool small = std::int64_t{TPattern(*c.Structure, true).size()} * 5 <=
                               std::int64_t{c.Sites.Count};
            if (small != share.Small) {
                continue;
            }
            Ints placement;
            TDeciderStatistics statistics;
            const bool contained =
                decideStructure(*c.Structure, c.Sites, placement, nullptr, statistics);
            EXPECT_EQ(contained,
                      share.Small ? unfilteredAnswer(c)
                                  : test::countPlacementsByBruteForce(*c.Structure, c.Sites) > 0);
            EXPECT_TRUE(!contained || test::isOccurrence(*c.Structure, c.Sites, placement));
            if (share.Small && statistics.Restarts == 0) {
                EXPECT_EQ(statistics.DegreePruned + statistics.PathPruned, 0U);
            }
            total.DegreePruned += statistics.DegreePruned;
            total.PathPruned += statistics.PathPruned;
            if (HasFailure()) {
                return;
            }
        }
        if (!share.Small) {
            EXPECT_GT(total.DegreePruned + total.PathPruned, 0U);
        }
    }
    // Two vertices with three common neighbours, in a ring where every fourth page has a chord of
    // three: a long search that starts over, now with the neighbours' degrees (pages of two links
    // have a neighbour of two links).
    const std::int32_t n = 200;
    Rows rows(static_cast<std::size_t>(n));
    auto bothWays = [&](std::int32_t a, std::int32_t b) {
        rows[static_cast<std::size_t>(a)].push_back(b);
        rows[static_cast<std::size_t>(b)].push_back(a);
    };
    for (std::int32_t i = 0; i < n; ++i) {
        bothWays(i, (i + 1) % n);
        if (i % 4 == 0) {
            bothWays(i, (i + 3) % n);
        }
    }
    const auto twoThree =
        test::structureOf(5, {0, 2, -1, 0, 3, -1, 0, 4, -1, 1, 2, -1, 1, 3, -1, 1, 4, -1});
    Ints placement;
    TDeciderStatistics statistics;
    EXPECT_FALSE(decideStructure(*twoThree, test::siteOf(rows), placement, nullptr, statistics));
    EXPECT_EQ(statistics.Restarts, 1U);
    EXPECT_GT(statistics.DegreePruned, 0U);
}

// The filter by walk lengths pays for a long search only: decideStructure searches without it
// first, and starts over with it once the search has tried more pages than the filter costs.
TEST(DeciderStatistics, ALongSearchStartsOverWithTheWalkFilter) {
    // Every link goes from an even page to an odd one or back: no cycle of odd length.
    const std::int32_t n = 200;
    Rows rows(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        rows[static_cast<std::size_t>(i)] = {(i + 1) % n, (i + 3) % n, (i + 7) % n};
    }
    const TSites sites = test::siteOf(rows);
    Ints cycle = rangeOf(0, 9);
    cycle.push_back(0);
    Ints placement;
    TDeciderStatistics statistics;
    EXPECT_FALSE(
        decideStructure(*test::structureOf(9, cycle), sites, placement, nullptr, statistics));
    EXPECT_EQ(statistics.Restarts, 1U);
    // The first search gave up at its limit; the filtered one had nothing to try.
    EXPECT_EQ(statistics.Nodes, 64 + 3 * n / TDeciderParameters{}.WalkLinksPerNode);
    // A path has no cycle for the filter to check: one search, however long.
    EXPECT_TRUE(decideStructure(*test::structureOf(9, rangeOf(0, 9)), sites, placement, nullptr,
                                statistics));
    EXPECT_EQ(statistics.Restarts, 0U);
}

// The filter by the lengths of walks: where it prunes, the search tries fewer pages (none at all
// where it leaves a domain empty); where it must not, it tries as many. Either way the answer is
// the walk's.
struct TWalkCase {
    std::string Name;
    Rows Links;
    Ints Vertices;
    Ints MinOut; // empty: all 0
    bool Contained;
    bool Prunes;
};

class WalkFilter : public testing::TestWithParam<TWalkCase> {};

TEST_P(WalkFilter, PrunesOnlyWhatNoPlacementUses) {
    const TWalkCase& c = GetParam();
    const TSites sites = test::siteOf(c.Links);
    const auto m =
        static_cast<std::int32_t>(*std::max_element(c.Vertices.begin(), c.Vertices.end()) + 1);
    const Ints minOut = c.MinOut.empty() ? Ints(static_cast<std::size_t>(m), 0) : c.MinOut;
    const auto structure =
        test::structureOf(m, minOut, Ints(static_cast<std::size_t>(m), 0), c.Vertices);
    const TPattern pattern(*structure);
    const TReverse reverse(sites);
    std::uint64_t nodes[2] = {};
    for (const bool filter : {false, true}) {
        SCOPED_TRACE(filter);
        TDeciderParameters parameters;
        parameters.FilterWalks = filter;
        TDeciderSearch search(*structure, sites, pattern, reverse, parameters);
        TProgress progress;
        EXPECT_EQ(search.solve(progress), c.Contained);
        nodes[filter ? 1 : 0] = search.statistics().Nodes;
    }
    test::TLineCount lines;
    Ints walked;
    EXPECT_EQ(ContainsStructure(*structure, sites, TSearchMode::Walk, lines, walked), c.Contained);
    if (c.Prunes) {
        EXPECT_LT(nodes[1], nodes[0]);
    } else {
        EXPECT_EQ(nodes[1], nodes[0]);
    }
}

// 0 -> 1 -> 2 -> 3 -> 0: every cycle has length 4.
const Rows FourCycle = {{1}, {2}, {3}, {0}};
// Both ways, 0 - 1 - 2 - 3 - 0 and 3 - 4: every cycle has even length.
const Rows EvenBothWays = {{1, 3}, {0, 2}, {1, 3}, {2, 0, 4}, {3}};
// Six pages in three layers, each page linking to two in the next layer.
const Rows ThreeLayers = {{1, 4}, {2, 5}, {3, 0}, {4, 1}, {5, 2}, {0, 3}};

INSTANTIATE_TEST_SUITE_P(
    Cases, WalkFilter,
    testing::Values(
        TWalkCase{"TriangleOnAFourCycle", FourCycle, {0, 1, 2, 0}, {}, false, true},
        TWalkCase{"FourCycleOnAFourCycle", FourCycle, {0, 1, 2, 3, 0}, {}, true, false},
        // A vertex repeated closes a cycle of two: none in the site.
        TWalkCase{"RepeatedVertexClosesACycle", FourCycle, {0, 1, 0}, {}, false, true},
        TWalkCase{"RepeatedCycleOnAFourCycle", FourCycle, {0, 1, 2, 0, 1, 2, 0}, {}, false, true},
        // A new path needs no link into its step: 0 -> 1 -> 2 and then 0 alone is no cycle.
        TWalkCase{"NewPathClosesNoCycle", FourCycle, {0, 1, 2, -1, 0}, {}, true, false},
        // A self-step is a cycle of length 1, which a self-link gives the page's component: the
        // periods are 1 on both sides, or a site that counted no self-links would have 4.
        TWalkCase{
            "SelfStepOnASelfLink", {{1, 0}, {2}, {3}, {0}}, {0, 0, 1, 2, 3, 0}, {}, true, false},
        // The first step's vertex is free of its minima, not of its links.
        TWalkCase{"FirstStepOnACycleToo", FourCycle, {0, 1, 2, 0}, {99, 0, 0}, false, true},
        TWalkCase{
            "FirstStepExemptOnAFourCycle", FourCycle, {0, 1, 2, 3, 0}, {99, 0, 0, 0}, true, false},
        // Sites read without directions hold every link both ways: cycles of two everywhere,
        // and here no odd ones.
        TWalkCase{"TwoCycleBothWays", EvenBothWays, {0, 1, 0}, {}, true, false},
        TWalkCase{"TriangleBothWaysEven", EvenBothWays, {0, 1, 2, 0}, {}, false, true},
        TWalkCase{"FourCycleBothWays", EvenBothWays, {0, 1, 2, 3, 0}, {}, true, false},
        TWalkCase{"TriangleBothWaysOdd", {{1, 2}, {0, 2}, {0, 1}}, {0, 1, 2, 0}, {}, true, false},
        // No cycle, but two chains from 0 to 2 of lengths 2 and 1: the layers tell them apart.
        TWalkCase{"ChainsOfTwoLengths", ThreeLayers, {0, 1, 2, -1, 0, 2}, {}, false, true},
        TWalkCase{"ChainsOfOneLength", ThreeLayers, {0, 1, 2, -1, 0, 3, 2}, {}, true, false}),
    test::CaseName{});

} // namespace
} // namespace kj::decider
