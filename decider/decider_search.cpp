#include "decider/decider_search.h"

#include "decider/decider_degrees.h"
#include "decider/decider_paths.h"
#include "decider/decider_walks.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <map>
#include <optional>
#include <tuple>
#include <variant>

namespace kj::decider {

// The helpers of the innermost steps (undo, the narrowings to links and ranges, the image, the
// queue's clearing) are marked inline: each runs once per search step or narrowing from one or
// two places, and as calls they cost the benchmark's cliques two percent more instructions.

TDeciderSearch::TDeciderSearch(const TStructure& structure, const TSites& sites,
                               const TPattern& pattern, const TReverse& reverse,
                               const TDeciderParameters& parameters)
    : sites_(sites), pattern_(pattern), reverse_(reverse), parameters_(parameters),
      k_(pattern.size()), n_(count32(sites.Links)), words_(wordsFor(n_)), domains_(k_, n_),
      scratch_(words_), union_(words_), outsideHall_(words_),
      page_(static_cast<std::size_t>(k_), -1), queued_(static_cast<std::size_t>(k_), 0),
      paths_(pattern, sites, reverse, parameters) {
    fillDomains(structure, TWalkFilter(pattern, sites, reverse, parameters.FilterWalks));
    findTwins();
}

namespace {

// What a goal may answer where the search arrives, besides the vertex of the next level.
constexpr std::int32_t Backtrack = -1; // this branch is done: the level goes on to its next page
constexpr std::int32_t Finish = -2;    // the search is done

// Whether list a without x is list b without y, element by element. Asked for pairs of vertices
// of every pattern before its search, so without copying either.
bool sameWithout(std::span<const std::int32_t> a, std::int32_t x, std::span<const std::int32_t> b,
                 std::int32_t y) {
    auto i = a.begin();
    auto j = b.begin();
    for (;; ++i, ++j) {
        i = std::find_if(i, a.end(), [x](std::int32_t z) { return z != x; });
        j = std::find_if(j, b.end(), [y](std::int32_t z) { return z != y; });
        if (i == a.end() || j == b.end()) {
            return i == a.end() && j == b.end();
        }
        if (*i != *j) {
            return false;
        }
    }
}

std::uint64_t saturated(const TPlacementCount& count) {
    return count > std::numeric_limits<std::uint64_t>::max()
               ? std::numeric_limits<std::uint64_t>::max()
               : count.convert_to<std::uint64_t>();
}

} // namespace

// The main loop. One level per pattern vertex, on a stack of its own: a pattern may have many
// vertices. A level tries the free pages of its vertex in ascending order, each after undoing
// what the page before it changed; a level out of pages gives way to the level before it.
template <typename TGoal> bool TDeciderSearch::descend(TGoal& goal) {
    std::vector<TLevel> levels;
    auto arrive = [&] {
        const std::int32_t next = goal.arrive();
        if (next >= 0) {
            levels.push_back(TLevel{next, -1, domains_.mark()});
        }
        return next != Finish;
    };
    if (!arrive()) {
        return true;
    }
    while (!levels.empty()) {
        TLevel& level = levels.back();
        goal.leave(level);
        undo(level);
        level.Page = domains_.nextFree(level.Vertex, level.Page);
        if (level.Page == -1) {
            levels.pop_back();
            continue;
        }
        if (!goal.enter(level)) {
            return true;
        }
        ++statistics_.Nodes;
        if (!place(level.Vertex, level.Page)) {
            ++statistics_.Failures;
            continue;
        }
        if (!arrive()) {
            return true;
        }
    }
    return false;
}

// The decision: the first placement of every vertex ends the search, and so does the node limit.
// Each page tried is a step of progress.
struct TDeciderSearch::TFindFirst {
    TDeciderSearch& Search;
    TProgress& Progress;

    std::int32_t arrive() const {
        return Search.placed_ == Search.k_ ? Finish : Search.chooseVertex();
    }
    bool enter(const TLevel& /*level*/) {
        if (Search.statistics_.Nodes == Search.parameters_.NodeLimit) {
            Search.stopped_ = true;
            return false;
        }
        Progress.step();
        return true;
    }
    void leave(const TLevel& /*level*/) const {}
};

bool TDeciderSearch::solve(TProgress& progress) {
    if (!prepare()) {
        return false;
    }
    TFindFirst goal{*this, progress};
    return descend(goal) && !stopped_;
}

// Before any placement: every domain must have a page, and every small domain narrows its
// neighbours.
bool TDeciderSearch::prepare() {
    for (std::int32_t v = 0; v < k_; ++v) {
        if (domains_.size(v) == 0) {
            return false;
        }
    }
    for (std::int32_t v = 0; v < k_; ++v) {
        if (domains_.size(v) <= parameters_.PropagateLimit) {
            at(queued_, v) = 1;
            queue_.push_back(v);
        }
    }
    return propagate() && allDifferentHolds();
}

// Counting goes down to every placement; but once no pattern link joins two unplaced vertices,
// the placements below are counted at once where countRest can.
struct TDeciderSearch::TCountAll {
    TDeciderSearch& Search;
    TProgress& Progress;
    std::size_t OpenLinks;  // pattern links between unplaced vertices
    TPlacementCount Sum;    // the placements counted
    std::uint64_t SmallSum; // most counts are small: big arithmetic only when it overflows

    std::int32_t arrive() {
        return OpenLinks == 0 && Search.countRest(*this) ? Backtrack : Search.chooseVertex();
    }
    bool enter(const TLevel& level) {
        OpenLinks -= Search.openLinksOf(level.Vertex);
        return true;
    }
    void leave(const TLevel& level) {
        if (level.Page != -1) {
            OpenLinks += Search.openLinksOf(level.Vertex);
        }
    }

    // Each placement counted is a unit of progress.
    void addSmall(std::uint64_t placements) {
        if (SmallSum > std::numeric_limits<std::uint64_t>::max() - placements) {
            Sum += SmallSum;
            SmallSum = 0;
        }
        SmallSum += placements;
        Progress.step(placements);
    }
    void addBig(const TPlacementCount& placements) {
        Sum += placements;
        Progress.step(saturated(placements));
    }
};

TPlacementCount TDeciderSearch::count(TProgress& progress) {
    if (!prepare()) {
        return 0;
    }
    TCountAll goal{*this, progress, 0, 0, 0};
    for (std::int32_t v = 0; v < k_; ++v) {
        goal.OpenLinks += pattern_.successors(v).size();
    }
    descend(goal);
    TPlacementCount sum = goal.Sum + goal.SmallSum;
    // Each class of twins was placed in one order of its pages.
    for (std::int32_t v = 0; v < k_; ++v) {
        const auto& others = at(twins_, v);
        if (!others.empty() && v < *std::min_element(others.begin(), others.end())) {
            for (std::size_t c = 2; c <= others.size() + 1; ++c) {
                sum *= c;
            }
        }
    }
    return sum;
}

// Listing places the vertices in the listing order and stops where found() asks to.
struct TDeciderSearch::TListAll {
    TDeciderSearch& Search;
    const std::vector<std::int32_t>& Order;
    TProgress& Progress;
    const std::function<bool()>& Found;

    std::int32_t arrive() {
        if (Search.placed_ < Search.k_) {
            return at(Order, Search.placed_);
        }
        Progress.step();
        return Found() ? Backtrack : Finish;
    }
    bool enter(const TLevel& /*level*/) const { return true; }
    void leave(const TLevel& /*level*/) const {}
};

void TDeciderSearch::list(const std::vector<std::int32_t>& listingOrder, TProgress& progress,
                          const std::function<bool()>& found) {
    if (!prepare()) {
        return;
    }
    TListAll goal{*this, listingOrder, progress, found};
    descend(goal);
}

// Puts v on page p and prunes what that rules out; false when some unplaced vertex is left
// without a page. The changes stay on the trail either way, for undo() to take back.
bool TDeciderSearch::place(std::int32_t v, std::int32_t p) {
    at(page_, v) = p;
    domains_.take(p);
    ++placed_;
    bool alive = true;
    // All-different, checked forward: the page is no longer free in any domain. Every domain
    // that holds it counts one page less, whether or not one runs empty, so that undo() can give
    // the page back to exactly these domains.
    for (std::int32_t w = 0; w < k_; ++w) {
        if (at(page_, w) == -1 && domains_.contains(w, p)) {
            domains_.leaveFree(w);
            alive = alive && domains_.size(w) > 0;
        }
    }
    // Symmetry breaking: twins numbered above v take pages above p, those below take pages
    // below it.
    for (const std::int32_t w : at(twins_, v)) {
        if (alive && at(page_, w) == -1) {
            alive = w > v ? narrowToRange(w, p + 1, n_) : narrowToRange(w, 0, p);
        }
    }
    // The links, checked forward: v's pattern neighbours need pages that p links to or that
    // link to p.
    for (const std::int32_t w : pattern_.successors(v)) {
        if (!alive) {
            break;
        }
        if (at(page_, w) == -1) {
            alive = narrowToLinks(w, p, true);
        }
    }
    // Where the pattern holds every link both ways, so does the site: the predecessors are the
    // successors, and the pages linking to p are those p links to.
    for (const std::int32_t w : pattern_.predecessors(v)) {
        if (!alive || pattern_.bothWays()) {
            break;
        }
        if (at(page_, w) == -1) {
            alive = narrowToLinks(w, p, false);
        }
    }
    alive = alive && narrowByPaths(v, p);
    if (!alive) {
        clearQueue();
        return false;
    }
    return propagate() && allDifferentHolds();
}

// The paths of length two, checked forward: the unplaced vertices that v has paths to need pages
// that p has as many paths to. The counts are made only where the pattern holds every link both
// ways, and so its paths: those into v are the same.
bool TDeciderSearch::narrowByPaths(std::int32_t v, std::int32_t p) {
    if (!paths_.enabled()) {
        return true;
    }
    for (const TTwoPaths::TNeed& need : paths_.from(v)) {
        const std::int32_t w = need.Vertex;
        if (at(page_, w) != -1) {
            continue;
        }
        TScratchSet::TFill keep = scratch_.fill();
        forEachFree(w, [&](std::int32_t q) {
            if (paths_.paths(p, q) >= need.Paths) {
                keep.add(q);
            }
        });
        const std::int32_t before = domains_.size(w);
        if (!narrowTo(w, keep.bits())) {
            return false;
        }
        statistics_.PathPruned += static_cast<std::uint64_t>(before - domains_.size(w));
    }
    return true;
}

// Back to the state before the level's vertex got its current page. The restored domains are
// those place() found, so the page re-enters the free pages of the same unplaced vertices.
inline void TDeciderSearch::undo(const TLevel& level) {
    domains_.restore(level.Mark);
    if (level.Page != -1) {
        for (std::int32_t w = 0; w < k_; ++w) {
            if (at(page_, w) == -1 && domains_.contains(w, level.Page)) {
                domains_.reenterFree(w);
            }
        }
        domains_.release(level.Page);
        at(page_, level.Vertex) = -1;
        --placed_;
    }
}

// Fail-first: the unplaced vertex with the smallest domain, on a tie the one with more pattern
// links, which narrows more domains when placed.
std::int32_t TDeciderSearch::chooseVertex() const {
    std::int32_t best = -1;
    for (std::int32_t w = 0; w < k_; ++w) {
        if (at(page_, w) != -1) {
            continue;
        }
        if (best == -1 || domains_.size(w) < domains_.size(best) ||
            (domains_.size(w) == domains_.size(best) &&
             pattern_.degree(w) > pattern_.degree(best))) {
            best = w;
        }
    }
    return best;
}

bool TDeciderSearch::narrowTo(std::int32_t v, std::span<const TWord> keep) {
    if (!domains_.keepOnly(v, keep)) {
        return true;
    }
    const std::int32_t size = domains_.freeCount(v);
    domains_.setSize(v, size);
    if (size > 0 && size <= parameters_.PropagateLimit && at(queued_, v) == 0) {
        at(queued_, v) = 1;
        queue_.push_back(v);
    }
    return size > 0;
}

inline std::span<const std::int32_t> TDeciderSearch::linksOf(std::int32_t p, bool forward) const {
    return forward ? std::span<const std::int32_t>(at(sites_.Links, p)) : reverse_.of(p);
}

// Made when first asked for: many decisions end in the filters, before any narrowing by links.
inline const TLinkRows& TDeciderSearch::rows(bool forward) {
    std::optional<TLinkRows>& made = forward ? rowsFrom_ : rowsTo_;
    if (!made) {
        made = TLinkRows(n_, reverse_.linkCount(), parameters_.ImagesInRegisters,
                         [this, forward](std::int32_t p) { return linksOf(p, forward); });
    }
    return *made;
}

inline bool TDeciderSearch::narrowToLinks(std::int32_t v, std::int32_t p, bool forward) {
    const TLinkRows& rowsIn = rows(forward);
    if (rowsIn.built()) {
        return narrowTo(v, rowsIn.of(p));
    }
    const TScratchSet::TListed keep = scratch_.listed(linksOf(p, forward));
    return narrowTo(v, keep.bits());
}

// v keeps only the pages from first to before last.
inline bool TDeciderSearch::narrowToRange(std::int32_t v, std::int32_t first, std::int32_t last) {
    TScratchSet::TFill keep = scratch_.fill();
    keep.addRange(first, last);
    return narrowTo(v, keep.bits());
}

// Arc consistency, as far as the budget goes: every queued domain narrows the domains of its
// unplaced pattern neighbours to its image, until the queue is empty or the budget spent; false
// as soon as a domain runs empty. Whatever is left in the queue is dropped.
bool TDeciderSearch::propagate() {
    if (inFreeRun()) {
        clearQueue();
        return true;
    }
    work_ = parameters_.PropagationWords * words_ +
            std::min(parameters_.PropagationLinks,
                     parameters_.PropagationLinksPerLink * reverse_.linkCount());
    bool alive = true;
    while (alive && !queue_.empty() && work_ > words_) {
        // The smallest domain first: its image is the cheapest and narrows the most, and large
        // images would spend the budget before it (twice the nodes and five times the time on
        // the benchmark's random structures). Only the latest entries are compared, so that a
        // queue of thousands at the root costs no more than its images.
        const auto window = std::min<std::ptrdiff_t>(std::ssize(queue_), 64);
        const auto smallest = std::min_element(
            queue_.end() - window, queue_.end(),
            [this](std::int32_t a, std::int32_t b) { return domains_.size(a) < domains_.size(b); });
        const std::int32_t u = *smallest;
        *smallest = queue_.back();
        queue_.pop_back();
        at(queued_, u) = 0;
        if (at(page_, u) == -1) {
            alive =
                narrowNeighbours(u, true) && (pattern_.bothWays() || narrowNeighbours(u, false));
        }
    }
    clearQueue();
    return alive;
}

// The successors (forward) or predecessors of u keep only the pages in u's image; a narrowing
// is charged a pass over the words.
bool TDeciderSearch::narrowNeighbours(std::int32_t u, bool forward) {
    const std::vector<std::int32_t>& neighbours =
        forward ? pattern_.successors(u) : pattern_.predecessors(u);
    bool open = false;
    for (const std::int32_t w : neighbours) {
        open = open || at(page_, w) == -1;
    }
    if (!open) {
        return true;
    }
    TScratchSet::TFill image = scratch_.fill();
    const bool complete = imageOf(u, forward, image);
    if (!complete) {
        return true;
    }
    ++statistics_.Propagations;
    bool alive = true;
    for (const std::int32_t w : neighbours) {
        if (alive && at(page_, w) == -1) {
            alive = narrowTo(w, image.bits());
            work_ -= std::min(work_, words_);
        }
    }
    return alive;
}

// step(image, q, links) folded over the free pages q of u's domain and their links forward or
// backward, as long as the links visited stay within the image's budget; nothing when they would
// not. The budget counts links also where a row stands in for them, so that the rows change the
// time and not the search. The image is passed on by value, so that an image of a few words can
// stay in registers throughout.
template <typename TImage, typename TStep>
inline std::optional<TImage> TDeciderSearch::foldImage(std::int32_t u, bool forward, TImage image,
                                                       TStep step) {
    const std::span<const TWord> bits = domains_.of(u);
    const std::span<const TWord> taken = domains_.taken();
    const std::size_t budget =
        std::min(parameters_.ImageWords * words_ + parameters_.ImageLinks, work_);
    const std::size_t wordCount = words_; // see imageOf()
    std::size_t visited = 0;
    for (std::size_t i = 0; i < wordCount; ++i) {
        TWord word = bits[i] & ~taken[i];
        while (word != 0) {
            const auto q = static_cast<std::int32_t>(
                i * WordBits + static_cast<std::size_t>(std::countr_zero(word)));
            word &= word - 1;
            const std::span<const std::int32_t> links = linksOf(q, forward);
            visited += links.size();
            if (visited > budget) {
                return std::nullopt;
            }
            image = step(image, q, links);
        }
    }
    work_ -= visited;
    return image;
}

// image := the pages linked from (forward) or linking to some free page of u's domain; false,
// with the image incomplete, when that would visit more links than the narrowing can be worth.
// On a padded site the union of rows is taken in registers; on a site with rows, a page with more
// links than a row has words adds its row; without, the loop is the links' alone, which the small
// searches feel.
inline bool TDeciderSearch::imageOf(std::int32_t u, bool forward, TScratchSet::TFill& image) {
    const TLinkRows& rowsIn = rows(forward);
    if (rowsIn.padded()) {
        using TRow = std::array<TWord, TLinkRows::RegisterWords>;
        const std::optional<TRow> pages =
            foldImage(u, forward, TRow{}, [&rowsIn](TRow united, std::int32_t q, auto) {
                const std::span<const TWord, TLinkRows::RegisterWords> row = rowsIn.paddedOf(q);
                for (std::size_t j = 0; j < united.size(); ++j) {
                    united.at(j) |= row[j];
                }
                return united;
            });
        if (!pages) {
            return false;
        }
        std::copy_n(pages->begin(), words_, image.words().begin());
        return true;
    }
    // The other ways set the image's bits in place: the fold carries nothing.
    using TNothing = std::monostate;
    if (rowsIn.built()) {
        // Held in a local: the image's words are of the type of the sizes, so that the compiler
        // would read the member again after every word it stores.
        const std::size_t wordCount = words_;
        const std::span<TWord> words = image.words();
        return foldImage(u, forward, TNothing{},
                         [&](TNothing, std::int32_t q, std::span<const std::int32_t> links) {
                             if (links.size() <= wordCount) {
                                 addLinks(image, links);
                                 return TNothing{};
                             }
                             const std::span<const TWord> row = rowsIn.of(q);
                             for (std::size_t j = 0; j < wordCount; ++j) {
                                 words[j] |= row[j];
                             }
                             return TNothing{};
                         })
            .has_value();
    }
    return foldImage(u, forward, TNothing{},
                     [&](TNothing, std::int32_t, std::span<const std::int32_t> links) {
                         addLinks(image, links);
                         return TNothing{};
                     })
        .has_value();
}

inline void TDeciderSearch::addLinks(TScratchSet::TFill& image,
                                     std::span<const std::int32_t> links) {
    for (const std::int32_t t : links) {
        image.add(t);
    }
}

inline void TDeciderSearch::clearQueue() {
    for (const std::int32_t u : queue_) {
        at(queued_, u) = 0;
    }
    queue_.clear();
}

namespace {

// Counting the placements of unplaced vertices that no pattern link joins: each takes a free page
// of its domain, all pages distinct. For at most this many vertices the count is closed: the
// injective maps into the domains, by inclusion and exclusion over the partitions of the
// vertices into blocks that share a page.
constexpr std::size_t ClosedRest = 4;

// A partition of the vertices 0 .. r-1: its blocks as bit masks, and its Möbius weight, the
// product over its blocks of (-1)^(size-1) (size-1)!.
struct TPartition {
    std::vector<std::uint32_t> Blocks;
    std::int64_t Weight;
};

void partitionsFrom(std::size_t next, std::size_t r, std::vector<std::uint32_t>& blocks,
                    std::vector<TPartition>& partitions) {
    if (next == r) {
        std::int64_t weight = 1;
        for (const std::uint32_t block : blocks) {
            const int size = std::popcount(block);
            for (int f = 2; f < size; ++f) {
                weight *= f;
            }
            weight *= (size % 2 == 1) ? 1 : -1;
        }
        partitions.push_back(TPartition{blocks, weight});
        return;
    }
    const std::uint32_t bit = std::uint32_t{1} << next;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        blocks[b] |= bit;
        partitionsFrom(next + 1, r, blocks, partitions);
        blocks[b] &= ~bit;
    }
    blocks.push_back(bit);
    partitionsFrom(next + 1, r, blocks, partitions);
    blocks.pop_back();
}

const std::vector<TPartition>& partitionsOf(std::size_t r) {
    static const std::vector<std::vector<TPartition>> All = [] {
        std::vector<std::vector<TPartition>> all(ClosedRest + 1);
        for (std::size_t size = 1; size <= ClosedRest; ++size) {
            std::vector<std::uint32_t> blocks;
            partitionsFrom(0, size, blocks, all[size]);
        }
        return all;
    }();
    return at(All, r);
}

} // namespace

std::size_t TDeciderSearch::openLinksOf(std::int32_t v) const {
    std::size_t open = 0;
    for (const std::int32_t w : pattern_.successors(v)) {
        open += at(page_, w) == -1 ? 1 : 0;
    }
    for (const std::int32_t w : pattern_.predecessors(v)) {
        open += at(page_, w) == -1 ? 1 : 0;
    }
    return open;
}

// No pattern link joins two unplaced vertices, so every pattern neighbour of each is placed and
// its free pages are exactly the pages it can take: what is left to count is the ways to give
// the unplaced vertices distinct pages from their domains. One vertex takes any of its free
// pages; up to ClosedRest vertices are counted by inclusion and exclusion from the sizes of the
// common free pages of every subset; more are counted at once only where their domains are the
// same (a falling factorial), else the search goes on.
//
// Twins must take ascending pages. Unplaced twins of one class with the same free pages are
// interchangeable here, and of the j! orders of their pages one ascends: the count of distinct
// pages is divided by j!. Unplaced twins whose free pages differ are left to the search.
bool TDeciderSearch::countRest(TCountAll& goal) {
    rest_.clear();
    for (std::int32_t w = 0; w < k_; ++w) {
        if (at(page_, w) == -1) {
            rest_.push_back(w);
        }
    }
    const std::size_t r = rest_.size();
    if (r == 0) {
        goal.addSmall(1);
        return true;
    }
    if (r == 1) {
        goal.addSmall(static_cast<std::uint64_t>(domains_.size(rest_[0])));
        return true;
    }
    const std::uint64_t orders = twinOrders();
    if (orders == 0) {
        return false;
    }
    if (r == 2) {
        // Fewer than 2^31 pages: the product fits.
        goal.addSmall((commonFreePages(1) * commonFreePages(2) - commonFreePages(3)) / orders);
        return true;
    }
    if (r <= ClosedRest) {
        goal.addBig(injectiveMaps() / orders);
        return true;
    }
    // More vertices: a falling factorial where all have the same free pages.
    for (std::size_t j = 1; j < r; ++j) {
        if (!sameFreePages(rest_[0], rest_[j])) {
            return false;
        }
    }
    TPlacementCount total = 1;
    const std::int32_t pages = domains_.size(rest_[0]);
    for (std::size_t j = 0; j < r; ++j) {
        total *= std::max<std::int64_t>(0, std::int64_t{pages} - static_cast<std::int64_t>(j));
    }
    goal.addBig(total / orders);
    return true;
}

std::uint64_t TDeciderSearch::twinOrders() const {
    const std::size_t r = rest_.size();
    std::uint64_t orders = 1;
    for (std::size_t a = 0; a < r; ++a) {
        const auto& others = at(twins_, rest_[a]);
        std::uint64_t before = 1; // this one and its twins before it in the rest
        for (std::size_t b = 0; b < a; ++b) {
            if (std::find(others.begin(), others.end(), rest_[b]) != others.end()) {
                if (!sameFreePages(rest_[a], rest_[b])) {
                    return 0;
                }
                ++before;
            }
        }
        orders *= before;
    }
    return orders;
}

// The sum over the partitions of the rest into blocks of each partition's weight times, for
// every block, the free pages its vertices have in common.
TPlacementCount TDeciderSearch::injectiveMaps() const {
    const std::size_t r = rest_.size();
    std::array<std::uint64_t, std::size_t{1} << ClosedRest> common{};
    for (std::uint32_t subset = 1; subset < (std::uint32_t{1} << r); ++subset) {
        common.at(subset) = commonFreePages(subset);
    }
    TPlacementCount total = 0;
    for (const TPartition& partition : partitionsOf(r)) {
        TPlacementCount term = partition.Weight;
        for (const std::uint32_t block : partition.Blocks) {
            term *= common.at(block);
        }
        total += term;
    }
    return total;
}

// The free pages that all vertices of subset (bit j for the rest's j-th vertex) have in common.
std::uint64_t TDeciderSearch::commonFreePages(std::uint32_t subset) const {
    if (std::has_single_bit(subset)) {
        return static_cast<std::uint64_t>(
            domains_.size(at(rest_, static_cast<std::size_t>(std::countr_zero(subset)))));
    }
    std::array<std::span<const TWord>, ClosedRest> sets;
    std::size_t setCount = 0;
    for (std::size_t j = 0; j < rest_.size(); ++j) {
        if ((subset >> j) & 1U) {
            at(sets, setCount++) = domains_.of(rest_[j]);
        }
    }
    return static_cast<std::uint64_t>(
        countCommonFree(std::span(sets).first(setCount), domains_.taken()));
}

bool TDeciderSearch::sameFreePages(std::int32_t u, std::int32_t w) const {
    const std::span<const TWord> setU = domains_.of(u);
    const std::span<const TWord> setW = domains_.of(w);
    const std::span<const TWord> taken = domains_.taken();
    for (std::size_t i = 0; i < words_; ++i) {
        if (((setU[i] ^ setW[i]) & ~taken[i]) != 0) {
            return false;
        }
    }
    return true;
}

// Hall's condition for all-different, on the unplaced vertices taken by ascending domain size:
// the vertices counted since the last Hall set must have at least as many free pages between
// them as they are many. Where they have exactly as many, they are a Hall set: they fill those
// pages, so every vertex after them loses them, and the counting starts afresh. A vertex alone
// with one page is not worth that pass over the others: the smallest domain is placed next, and
// its placement takes the page from them. Counting, not the full matching; skipped where it would
// cost more than the branch it saves, and in a free run.
bool TDeciderSearch::allDifferentHolds() {
    const auto open = static_cast<std::size_t>(k_ - placed_);
    if (open < 2 || open * words_ > parameters_.HallWords || inFreeRun()) {
        return true;
    }
    order_.clear();
    for (std::int32_t w = 0; w < k_; ++w) {
        if (at(page_, w) == -1) {
            order_.push_back(w);
        }
    }
    std::sort(order_.begin(), order_.end(), [this](std::int32_t a, std::int32_t b) {
        return domains_.size(a) < domains_.size(b);
    });
    TScratchSet::TFill covered = union_.fill();
    TScratchSet::TFill outside = outsideHall_.fill(); // the pages of no Hall set, once one is found
    const std::span<TWord> pages = covered.words();
    const std::span<const TWord> taken = domains_.taken();
    std::int32_t counted = 0;
    bool hallFound = false;
    for (const std::int32_t w : order_) {
        if (hallFound && !narrowOutsideHall(w, outside.bits())) {
            clearQueue(); // what the Hall sets narrowed before is undone with the branch
            return false;
        }
        const std::int32_t count = addFreeAndCount(pages, domains_.of(w), taken);
        if (count < ++counted) {
            clearQueue();
            return false;
        }
        if (count == counted && counted > 1) {
            if (!hallFound) {
                outside.addRange(0, n_);
            }
            for (std::size_t i = 0; i < words_; ++i) {
                outside.words()[i] &= ~pages[i];
                pages[i] = 0;
            }
            counted = 0;
            hallFound = true;
        }
    }
    return queue_.empty() || propagate();
}

// w loses the pages of the Hall sets found before it; false when none is left.
bool TDeciderSearch::narrowOutsideHall(std::int32_t w, std::span<const TWord> outside) {
    const std::int32_t before = domains_.size(w);
    if (!narrowTo(w, outside)) {
        return false;
    }
    statistics_.HallPruned += static_cast<std::uint64_t>(before - domains_.size(w));
    return true;
}

// The static filters: degree minima (not for the first step's vertex), enough links for the
// vertex's pattern links, a link to itself where a step repeats the vertex, the degrees of the
// neighbours, and the lengths of walks. Vertices whose filters ask the same share one filter,
// made in one pass over the pages: most vertices of a large pattern do, and a pass per vertex
// would cost the pattern's size times the site's.
void TDeciderSearch::fillDomains(const TStructure& structure, const TWalkFilter& walks) {
    using TFilter = std::tuple<std::int32_t, std::int32_t, std::size_t, std::size_t, bool,
                               TWalkFilter::TKey, TNeighbourDegrees::TKey>;
    std::map<TFilter, std::int32_t> filters; // each filter's number
    std::vector<std::uint64_t> degreePruned; // of each filter, the pages only the degrees refused
    const TNeighbourDegrees degrees(pattern_, sites_, reverse_,
                                    parameters_.FilterDegrees && pattern_.bothWays());
    for (std::int32_t v = 0; v < k_; ++v) {
        const std::int32_t vertex = pattern_.structureVertex(v);
        const bool exempt = v == 0;
        const std::int32_t minIn =
            exempt ? std::numeric_limits<std::int32_t>::min() : at(structure.MinInDegree, vertex);
        const std::int32_t minOut =
            exempt ? std::numeric_limits<std::int32_t>::min() : at(structure.MinOutDegree, vertex);
        const bool loop = pattern_.hasLoop(v);
        const std::size_t needOut = pattern_.successors(v).size() + (loop ? 1 : 0);
        const std::size_t needIn = pattern_.predecessors(v).size() + (loop ? 1 : 0);
        const auto [filter, fresh] = filters.try_emplace(
            {minIn, minOut, needOut, needIn, loop, walks.keyOf(v), degrees.keyOf(v)}, 0);
        if (fresh) {
            std::uint64_t refused = 0;
            filter->second = domains_.addFilter([&](std::int32_t p) {
                const std::int32_t outDegree = count32(at(sites_.Links, p));
                if (!(at(sites_.InDegree, p) >= minIn && outDegree >= minOut &&
                      static_cast<std::size_t>(outDegree) >= needOut &&
                      reverse_.of(p).size() >= needIn && (!loop || reverse_.selfLinked(p)) &&
                      walks.admits(v, p))) {
                    return false;
                }
                const bool admitted = !degrees.enabled() || degrees.admits(v, p);
                refused += admitted ? 0 : 1;
                return admitted;
            });
            degreePruned.push_back(refused);
        }
        statistics_.DegreePruned += at(degreePruned, filter->second);
        domains_.startFrom(v, filter->second);
    }
}

// Twins take ascending pages in the order of their numbers (see place()). Classes are grown
// greedily: a vertex joins the first class all of whose members are its twins.
void TDeciderSearch::findTwins() {
    twins_.resize(static_cast<std::size_t>(k_));
    if (k_ > parameters_.TwinVertices) {
        return;
    }
    std::vector<std::vector<std::int32_t>> classes;
    for (std::int32_t v = 0; v < k_; ++v) {
        bool joined = false;
        for (auto& members : classes) {
            if (std::all_of(members.begin(), members.end(),
                            [&](std::int32_t u) { return twins(u, v); })) {
                members.push_back(v);
                joined = true;
                break;
            }
        }
        if (!joined) {
            classes.push_back({v});
        }
    }
    for (const auto& members : classes) {
        for (const std::int32_t v : members) {
            for (const std::int32_t u : members) {
                if (u != v) {
                    at(twins_, v).push_back(u);
                }
            }
        }
    }
}

// Two vertices are interchangeable (twins) when swapping them maps every placement to a
// placement: the same links to every other vertex in both directions, a link between them either
// both ways or not at all, and the same domains after the filters (loops and minima included).
bool TDeciderSearch::twins(std::int32_t u, std::int32_t w) const {
    const std::span<const TWord> setU = domains_.of(u);
    const std::span<const TWord> setW = domains_.of(w);
    if (pattern_.hasLoop(u) != pattern_.hasLoop(w) ||
        !std::equal(setU.begin(), setU.end(), setW.begin(), setW.end())) {
        return false;
    }
    const auto& outU = pattern_.successors(u);
    const auto& outW = pattern_.successors(w);
    const bool uw = std::find(outU.begin(), outU.end(), w) != outU.end();
    const bool wu = std::find(outW.begin(), outW.end(), u) != outW.end();
    return uw == wu && sameWithout(outU, w, outW, u) &&
           sameWithout(pattern_.predecessors(u), w, pattern_.predecessors(w), u);
}

} // namespace kj::decider
