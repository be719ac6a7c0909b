#pragma once

// The decider's backtracking search over the domains of the pattern's vertices.

#include "decider/decider_domains.h"
#include "decider/decider_model.h"
#include "decider/decider_parameters.h"
#include "decider/decider_paths.h"
#include "decider/decider_statistics.h"
#include "decider/page_set.h"
#include "decider/placement_count.h"
#include "platform/progress.h"
#include "types/sites.h"
#include "types/structure.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace kj::decider {

class TWalkFilter;

// A constraint search that places the pattern's vertices on distinct pages, one vertex a level:
// - Each vertex has a domain, the pages it may still take. The static filters fill it: degree
//   minima (not for the first step's vertex), at least as many links as the vertex has pattern
//   links, a link to itself where a step repeats the vertex, the lengths of walks
//   (decider/decider_walks.h), and for a pattern read both ways the degrees of the neighbours
//   (decider/decider_degrees.h).
// - Fail-first: the vertex with the smallest domain goes next, the one with more pattern links
//   on a tie; its free pages are tried in ascending order.
// - Forward checking: placing a vertex on a page takes the page out of every domain
//   (all-different) and narrows the domains of its pattern neighbours to the page's links; for
//   a pattern read both ways, which the site then holds too, once per neighbour, and also the
//   domains of the vertices it has paths of length two to (decider/decider_paths.h).
//   On a site dense enough that a page has more links than a page set has words, and on every
//   site of at most 512 pages, the links of every page are also kept as a page set (TLinkRows),
//   and narrowing to them is a pass of words.
// - Arc consistency, bounded: a domain that shrank to few pages narrows its neighbours' domains
//   to its own pages' links, and so on, the smallest domains first, as far as the budgets allow.
// - Hall's condition for all-different, by counting: the unplaced vertices must have enough
//   free pages between them, else the branch is cut; vertices that have exactly enough (a Hall
//   set) keep their pages to themselves.
// - Symmetry breaking: interchangeable vertices (twins) take ascending pages, so that of the
//   placements that differ only by swapping twins, one is searched.
//
// The same machinery counts and lists every placement. The prunings are sound, so the free pages
// of a domain always include every page the vertex takes in a placement that extends the current
// one; once all pattern neighbours of a vertex are placed, forward checking has also taken out
// every page that does not fit them, and its free pages are exactly the pages it can take.
// Counting keeps the twins: swapping the pages of two twins maps placements to placements, so
// each placement with a class of c twins in ascending order stands for c! placements, and the
// count of the ordered ones is multiplied by that. Listing needs every placement itself, so it is
// given parameters without twins.
class TDeciderSearch {
public:
    TDeciderSearch(const TStructure& structure, const TSites& sites, const TPattern& pattern,
                   const TReverse& reverse, const TDeciderParameters& parameters = {});

    // Whether every pattern vertex can be placed; on success page(v) holds the placement. Each
    // page tried for a vertex is a step of progress.
    bool solve(TProgress& progress);
    // Whether solve() gave up at the node limit, its answer then being no answer.
    bool stopped() const { return stopped_; }

    // The number of placements of every pattern vertex. Each placement counted is a unit of
    // progress.
    TPlacementCount count(TProgress& progress);

    // Every placement once, in the order of listingOrder: by the page of the first vertex of
    // that order, on a tie by the page of the second, and so on (pages by their numbers). For
    // each, found() may read page(v); listing stops when it returns false. Each placement is a
    // unit of progress. The parameters must switch the twins off (TwinVertices below 1), or only
    // one order of each class's pages would be listed.
    void list(const std::vector<std::int32_t>& listingOrder, TProgress& progress,
              const std::function<bool()>& found);

    std::int32_t page(std::int32_t v) const { return at(page_, v); }
    const TDeciderStatistics& statistics() const { return statistics_; }

private:
    // A level of the search: the vertex it places and the page tried last.
    struct TLevel {
        std::int32_t Vertex;
        std::int32_t Page; // -1 before the first
        TDomains::TMark Mark;
    };

    // The level loop, one level per pattern vertex, shared by solve, count and list; the goal
    // (TFindFirst, TCountAll, TListAll) says which vertex a level places, what a page tried and a
    // page left cost, and what happens where the search arrives after a placement. Returns
    // whether the goal ended the search before it ran out of pages.
    struct TFindFirst;
    struct TCountAll;
    struct TListAll;
    template <typename TGoal> bool descend(TGoal& goal);

    // Search.
    bool prepare();
    bool place(std::int32_t v, std::int32_t p);
    void undo(const TLevel& level);
    std::int32_t chooseVertex() const;

    // Narrowing one domain; false when it has no free page left. A domain that shrank to
    // PropagateLimit pages or fewer is queued to narrow its neighbours in turn.
    bool narrowTo(std::int32_t v, std::span<const TWord> keep);
    // The pages that p links to (forward) or that link to p, as a list and, on a dense or small
    // site, as rows.
    std::span<const std::int32_t> linksOf(std::int32_t p, bool forward) const;
    const TLinkRows& rows(bool forward);
    // v keeps only the pages that p links to (forward) or that link to p.
    bool narrowToLinks(std::int32_t v, std::int32_t p, bool forward);
    bool narrowToRange(std::int32_t v, std::int32_t first, std::int32_t last);
    bool narrowByPaths(std::int32_t v, std::int32_t p);
    // visit(q) for every free page q of v's domain, in ascending order.
    template <typename TVisit> void forEachFree(std::int32_t v, TVisit visit) const {
        const std::span<const TWord> bits = domains_.of(v);
        const std::span<const TWord> taken = domains_.taken();
        for (std::size_t i = 0; i < words_; ++i) {
            TWord word = bits[i] & ~taken[i];
            while (word != 0) {
                visit(static_cast<std::int32_t>(i * WordBits +
                                                static_cast<std::size_t>(std::countr_zero(word))));
                word &= word - 1;
            }
        }
    }

    // Arc consistency from the queued domains.
    bool propagate();
    bool narrowNeighbours(std::int32_t u, bool forward);
    bool imageOf(std::int32_t u, bool forward, TScratchSet::TFill& image);
    template <typename TImage, typename TStep>
    std::optional<TImage> foldImage(std::int32_t u, bool forward, TImage image, TStep step);
    static void addLinks(TScratchSet::TFill& image, std::span<const std::int32_t> links);
    void clearQueue();

    bool allDifferentHolds();
    // No placement refuted after FreeRunNodes pages tried: the search finds its way by forward
    // checking alone, and the prunings that only refute are skipped.
    bool inFreeRun() const {
        return statistics_.Failures == 0 && statistics_.Nodes > parameters_.FreeRunNodes;
    }
    bool narrowOutsideHall(std::int32_t w, std::span<const TWord> outside);

    // Counting: the placements left when no pattern link joins two unplaced vertices, added to
    // the goal's sum; false when the unplaced vertices are too many for a closed count and the
    // search must place one more.
    bool countRest(TCountAll& goal);
    // Of the orders of the unplaced twins' pages, how many count as one; 0 when twins of one
    // class have different free pages and the closed count does not apply.
    std::uint64_t twinOrders() const;
    // The injective maps of the unplaced vertices into their free pages, by inclusion and
    // exclusion, for at most four of them.
    TPlacementCount injectiveMaps() const;
    std::uint64_t commonFreePages(std::uint32_t subset) const;
    std::size_t openLinksOf(std::int32_t v) const;
    bool sameFreePages(std::int32_t u, std::int32_t w) const;

    // Building: the static filters and the twins.
    void fillDomains(const TStructure& structure, const TWalkFilter& walks);
    void findTwins();
    bool twins(std::int32_t u, std::int32_t w) const;

    const TSites& sites_;
    const TPattern& pattern_;
    const TReverse& reverse_;
    const TDeciderParameters parameters_;
    std::int32_t k_; // pattern vertices
    std::int32_t n_; // pages
    std::size_t words_;
    TDomains domains_;
    TScratchSet scratch_;            // a narrowing's pages
    TScratchSet union_;              // Hall's test: the free pages of the vertices counted so far
    TScratchSet outsideHall_;        // and the pages outside the Hall sets found
    std::vector<std::int32_t> page_; // page of each vertex, -1 while it has none
    std::int32_t placed_ = 0;
    std::vector<std::vector<std::int32_t>> twins_; // the other vertices of each one's twin class
    std::vector<std::int32_t> queue_;              // domains that shrank to few pages
    std::vector<std::uint8_t> queued_;
    std::size_t work_ = 0; // what the current propagation may still spend, in words and links
    std::vector<std::int32_t> order_; // Hall's test: the unplaced vertices
    std::vector<std::int32_t> rest_;  // counting: the unplaced vertices
    const TTwoPaths paths_;
    std::optional<TLinkRows> rowsFrom_; // on a dense or small site, the pages each page links to
    std::optional<TLinkRows> rowsTo_;   // and those linking to it, for a pattern not both ways
    TDeciderStatistics statistics_;
    bool stopped_ = false;
};

} // namespace kj::decider
