#include "css/structure_decider.h"

#include "types/checked.h"
#include "types/error.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <limits>
#include <span>
#include <utility>

namespace kj {

namespace {

using TWord = std::uint64_t;
constexpr std::size_t WordBits = 64;
// A set of at most this many pages narrows the sets of its pattern neighbours to the pages its
// own pages link to or are linked from (arc consistency, as far as it stays cheap).
constexpr std::int32_t PropagateLimit = 256;

// The pattern that the steps make: the vertices that occur in some step, numbered in the order
// of their first step (so the first step's vertex is 0), and the links between them, each once.
struct TPattern {
    std::vector<std::int32_t> vertexOf;         // structure vertex of each pattern vertex
    std::vector<std::vector<std::int32_t>> out; // successors, without the vertex itself
    std::vector<std::vector<std::int32_t>> in;  // predecessors, without the vertex itself
    std::vector<std::uint8_t> loop;             // a step repeats the vertex

    std::int32_t size() const { return count32(vertexOf); }
};

TPattern patternOf(const TStructure& structure) {
    TPattern pattern;
    std::vector<std::int32_t> indexOf(static_cast<std::size_t>(structure.VertexCount), -1);
    // A chain may have millions of steps over few vertices: the links are gathered once each.
    std::vector<std::pair<std::int32_t, std::int32_t>> links;
    std::int32_t previous = -1;
    for (const TPathStep* step = structure.FirstStep; step != nullptr; step = step->Next) {
        std::int32_t& index = at(indexOf, step->Vertex);
        if (index == -1) {
            index = pattern.size();
            pattern.vertexOf.push_back(step->Vertex);
        }
        // The walk never reads whether the first step begins a path.
        if (previous != -1 && !step->NewPath) {
            links.emplace_back(previous, index);
        }
        previous = index;
    }
    std::sort(links.begin(), links.end());
    links.erase(std::unique(links.begin(), links.end()), links.end());
    const auto k = static_cast<std::size_t>(pattern.size());
    pattern.out.resize(k);
    pattern.in.resize(k);
    pattern.loop.assign(k, 0);
    for (const auto& [from, to] : links) {
        if (from == to) {
            at(pattern.loop, from) = 1;
        } else {
            at(pattern.out, from).push_back(to);
            at(pattern.in, to).push_back(from);
        }
    }
    return pattern;
}

// What the decider needs of the site beyond its rows: the pages that link to each page (the
// columns of the matrix, as lists) and which pages link to themselves.
struct TReverse {
    std::vector<std::int32_t> start; // predecessors of page p: list[start[p] .. start[p + 1])
    std::vector<std::int32_t> list;
    std::vector<std::uint8_t> selfLinked;

    std::span<const std::int32_t> of(std::int32_t page) const {
        const auto begin = static_cast<std::size_t>(at(start, page));
        const auto end = static_cast<std::size_t>(at(start, page + 1));
        return std::span<const std::int32_t>(list).subspan(begin, end - begin);
    }
};

TReverse reverseOf(const TSites& sites) {
    const std::int32_t n = count32(sites.Links);
    TReverse reverse;
    reverse.start.assign(static_cast<std::size_t>(n) + 1, 0);
    reverse.selfLinked.assign(static_cast<std::size_t>(n), 0);
    for (std::int32_t p = 0; p < n; ++p) {
        for (const std::int32_t target : at(sites.Links, p)) {
            ++at(reverse.start, checkedAdd(target, 1));
            if (target == p) {
                at(reverse.selfLinked, p) = 1;
            }
        }
    }
    for (std::int32_t p = 0; p < n; ++p) {
        at(reverse.start, p + 1) = checkedAdd(at(reverse.start, p + 1), at(reverse.start, p));
    }
    reverse.list.resize(static_cast<std::size_t>(reverse.start.back()));
    std::vector<std::int32_t> fill(reverse.start.begin(), reverse.start.end() - 1);
    for (std::int32_t p = 0; p < n; ++p) {
        for (const std::int32_t target : at(sites.Links, p)) {
            at(reverse.list, at(fill, target)++) = p;
        }
    }
    return reverse;
}

// A backtracking search over bitset domains: every pattern vertex keeps the set of pages it may
// still take; placing a vertex narrows the sets of its pattern neighbours to the page's links
// (forward checking), a set that shrank to few pages narrows its neighbours in turn, the pages
// in use are masked out of every set, twins take ascending pages, and a counting test of the
// all-different condition cuts branches whose remaining vertices cannot all get distinct pages.
// The vertex with the fewest pages left goes next, the one with more pattern links on a tie.
// Changes to the sets are trailed word by word, so a branch costs what it changes.
class TSolver {
public:
    TSolver(const TStructure& structure, const TSites& sites, const TPattern& pattern,
            const TReverse& reverse)
        : sites_(sites), pattern_(pattern), reverse_(reverse), k_(pattern.size()),
          n_(count32(sites.Links)),
          words_((static_cast<std::size_t>(n_) + WordBits - 1) / WordBits),
          domains_(checkedWords(k_, words_), 0), used_(words_, 0), mask_(words_, 0),
          union_(words_, 0), sizes_(static_cast<std::size_t>(k_), 0),
          page_(static_cast<std::size_t>(k_), -1), queued_(static_cast<std::size_t>(k_), 0) {
        for (std::int32_t v = 0; v < k_; ++v) {
            fillDomain(structure, v);
        }
        findTwins();
    }

    // Whether every pattern vertex can be placed; on success page(v) holds the placement.
    bool solve(TProgress& progress);
    std::int32_t page(std::int32_t v) const { return at(page_, v); }

private:
    struct Level {
        std::int32_t vertex;
        std::int32_t page; // the page tried last, -1 before the first
        std::size_t wordMark;
        std::size_t sizeMark;
    };

    static std::size_t checkedWords(std::int32_t k, std::size_t words) {
        if (words != 0 && static_cast<std::size_t>(k) >
                              std::numeric_limits<std::size_t>::max() / sizeof(TWord) / words) {
            throw errors::outOfMemory();
        }
        return static_cast<std::size_t>(k) * words;
    }

    std::span<TWord> domain(std::int32_t v) {
        return std::span<TWord>(domains_).subspan(static_cast<std::size_t>(v) * words_, words_);
    }

    static bool has(std::span<const TWord> bits, std::int32_t page) {
        const auto p = static_cast<std::size_t>(page);
        return ((bits[p / WordBits] >> (p % WordBits)) & 1U) != 0;
    }

    static void set(std::span<TWord> bits, std::int32_t page) {
        const auto p = static_cast<std::size_t>(page);
        bits[p / WordBits] |= TWord{1} << (p % WordBits);
    }

    static void clear(std::span<TWord> bits, std::int32_t page) {
        const auto p = static_cast<std::size_t>(page);
        bits[p / WordBits] &= ~(TWord{1} << (p % WordBits));
    }

    // The static filters: degree minima (not for the first step's vertex), enough links for the
    // vertex's pattern links, and a link to itself where a step repeats the vertex.
    void fillDomain(const TStructure& structure, std::int32_t v) {
        const std::int32_t vertex = at(pattern_.vertexOf, v);
        const bool exempt = v == 0;
        const std::int32_t minIn =
            exempt ? std::numeric_limits<std::int32_t>::min() : at(structure.MinInDegree, vertex);
        const std::int32_t minOut =
            exempt ? std::numeric_limits<std::int32_t>::min() : at(structure.MinOutDegree, vertex);
        const bool loop = at(pattern_.loop, v) != 0;
        const std::size_t needOut = at(pattern_.out, v).size() + (loop ? 1 : 0);
        const std::size_t needIn = at(pattern_.in, v).size() + (loop ? 1 : 0);
        const std::span<TWord> bits = domain(v);
        std::int32_t count = 0;
        for (std::int32_t p = 0; p < n_; ++p) {
            const std::int32_t outDegree = count32(at(sites_.Links, p));
            if (at(sites_.InDegree, p) >= minIn && outDegree >= minOut &&
                static_cast<std::size_t>(outDegree) >= needOut && reverse_.of(p).size() >= needIn &&
                (!loop || at(reverse_.selfLinked, p) != 0)) {
                set(bits, p);
                ++count;
            }
        }
        at(sizes_, v) = count;
    }

    void setSize(std::int32_t v, std::int32_t size) {
        std::int32_t& current = at(sizes_, v);
        sizeTrail_.emplace_back(v, current);
        current = size;
    }

    std::int32_t freeCount(std::span<const TWord> bits) const {
        std::int32_t count = 0;
        for (std::size_t i = 0; i < words_; ++i) {
            count += std::popcount(bits[i] & ~used_[i]);
        }
        return count;
    }

    // The set of v keeps only the pages in mask_; false when no free page is left. A set that
    // shrank to few pages is queued, to narrow its neighbours in turn.
    bool narrowToMask(std::int32_t v) {
        const std::span<TWord> bits = domain(v);
        const std::size_t base = static_cast<std::size_t>(v) * words_;
        bool changed = false;
        for (std::size_t i = 0; i < words_; ++i) {
            const TWord kept = bits[i] & mask_[i];
            if (kept != bits[i]) {
                wordTrail_.emplace_back(base + i, bits[i]);
                bits[i] = kept;
                changed = true;
            }
        }
        if (!changed) {
            return true;
        }
        const std::int32_t size = freeCount(bits);
        setSize(v, size);
        if (size > 0 && size <= PropagateLimit && at(queued_, v) == 0) {
            at(queued_, v) = 1;
            queue_.push_back(v);
        }
        return size > 0;
    }

    // The set of v keeps only the pages in targets.
    bool narrow(std::int32_t v, std::span<const std::int32_t> targets) {
        for (const std::int32_t t : targets) {
            set(mask_, t);
        }
        const bool alive = narrowToMask(v);
        for (const std::int32_t t : targets) {
            clear(mask_, t);
        }
        return alive;
    }

    // mask_ := the pages linked from (forward) or linking to some free page of u's set; false
    // when that would visit more links than the narrowing can be worth.
    bool imageIntoMask(std::int32_t u, bool forward) {
        const std::span<const TWord> bits = domain(u);
        const std::size_t budget = std::min(8 * words_ + 2048, work_);
        std::size_t visited = 0;
        for (std::size_t i = 0; i < words_; ++i) {
            TWord word = bits[i] & ~used_[i];
            while (word != 0) {
                const auto q = static_cast<std::int32_t>(
                    i * WordBits + static_cast<std::size_t>(std::countr_zero(word)));
                word &= word - 1;
                const std::span<const std::int32_t> links =
                    forward ? std::span<const std::int32_t>(at(sites_.Links, q)) : reverse_.of(q);
                visited += links.size();
                if (visited > budget) {
                    std::fill(mask_.begin(), mask_.end(), 0);
                    return false;
                }
                for (const std::int32_t t : links) {
                    set(mask_, t);
                }
            }
        }
        work_ -= visited;
        return true;
    }

    bool propagate();
    void clearQueue();
    bool narrowNeighbours(std::int32_t u, bool forward);

    // Two vertices are twins when swapping them maps every placement to a placement: the same
    // links to every other vertex in both directions, a link between them either both ways or
    // not at all, and the same pages after the filters (loops and minima included).
    bool twins(std::int32_t u, std::int32_t w) {
        const std::span<const TWord> setU = domain(u);
        const std::span<const TWord> setW = domain(w);
        if (at(pattern_.loop, u) != at(pattern_.loop, w) ||
            !std::equal(setU.begin(), setU.end(), setW.begin(), setW.end())) {
            return false;
        }
        auto without = [](const std::vector<std::int32_t>& list, std::int32_t x) {
            std::vector<std::int32_t> rest;
            std::copy_if(list.begin(), list.end(), std::back_inserter(rest),
                         [x](std::int32_t y) { return y != x; });
            return rest;
        };
        const auto& outU = at(pattern_.out, u);
        const auto& outW = at(pattern_.out, w);
        const bool uw = std::find(outU.begin(), outU.end(), w) != outU.end();
        const bool wu = std::find(outW.begin(), outW.end(), u) != outW.end();
        return uw == wu && without(outU, w) == without(outW, u) &&
               without(at(pattern_.in, u), w) == without(at(pattern_.in, w), u);
    }

    // Twins take ascending pages in the order of their numbers: of the placements that differ
    // only by swapping twins, one is searched. Found among few vertices only, where it is cheap.
    void findTwins() {
        constexpr std::int32_t MostVertices = 256;
        twins_.resize(static_cast<std::size_t>(k_));
        if (k_ > MostVertices) {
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

    // The set of v keeps only the pages from first to before last.
    bool narrowToRange(std::int32_t v, std::int32_t first, std::int32_t last) {
        for (std::int32_t p = first; p < last; ++p) {
            if (p % static_cast<std::int32_t>(WordBits) == 0 && last - p >= 64) {
                mask_[static_cast<std::size_t>(p) / WordBits] = ~TWord{0};
                p += static_cast<std::int32_t>(WordBits) - 1;
            } else {
                set(mask_, p);
            }
        }
        const bool alive = narrowToMask(v);
        std::fill(mask_.begin(), mask_.end(), 0);
        return alive;
    }

    bool place(std::int32_t v, std::int32_t p);
    bool hallHolds();
    std::int32_t nextPage(std::int32_t v, std::int32_t after);
    std::int32_t chooseVertex() const;
    void undo(const Level& level);

    const TSites& sites_;
    const TPattern& pattern_;
    const TReverse& reverse_;
    std::int32_t k_;
    std::int32_t n_;
    std::size_t words_;
    std::vector<TWord> domains_;                   // k_ sets of words_ words
    std::vector<TWord> used_;                      // pages that some vertex stands on
    std::vector<TWord> mask_;                      // scratch: the links of one page
    std::vector<TWord> union_;                     // scratch of the all-different test
    std::vector<std::int32_t> sizes_;              // free pages in each vertex's set
    std::vector<std::int32_t> page_;               // page of each vertex, -1 while it has none
    std::vector<std::vector<std::int32_t>> twins_; // the other vertices of each one's twin class
    std::vector<std::pair<std::size_t, TWord>> wordTrail_;
    std::vector<std::pair<std::int32_t, std::int32_t>> sizeTrail_;
    std::vector<std::int32_t> order_; // scratch of the all-different test
    std::vector<std::int32_t> queue_; // sets that shrank to few pages, to narrow from
    std::vector<std::uint8_t> queued_;
    std::size_t work_ = 0; // what the current propagation may still spend, in words and links
    std::int32_t placed_ = 0;
};

bool TSolver::place(std::int32_t v, std::int32_t p) {
    at(page_, v) = p;
    set(used_, p);
    ++placed_;
    bool alive = true;
    for (std::int32_t w = 0; w < k_ && alive; ++w) {
        if (at(page_, w) == -1 && has(domain(w), p)) {
            const std::int32_t size = at(sizes_, w) - 1;
            setSize(w, size);
            alive = size > 0;
        }
    }
    for (const std::int32_t w : at(twins_, v)) {
        if (alive && at(page_, w) == -1) {
            alive = w > v ? narrowToRange(w, p + 1, n_) : narrowToRange(w, 0, p);
        }
    }
    for (const std::int32_t w : at(pattern_.out, v)) {
        if (!alive) {
            break;
        }
        if (at(page_, w) == -1) {
            alive = narrow(w, at(sites_.Links, p));
        }
    }
    for (const std::int32_t w : at(pattern_.in, v)) {
        if (!alive) {
            break;
        }
        if (at(page_, w) == -1) {
            alive = narrow(w, reverse_.of(p));
        }
    }
    if (!alive) {
        clearQueue();
        return false;
    }
    return propagate() && hallHolds();
}

bool TSolver::narrowNeighbours(std::int32_t u, bool forward) {
    const std::vector<std::int32_t>& neighbours =
        forward ? at(pattern_.out, u) : at(pattern_.in, u);
    bool open = false;
    for (const std::int32_t w : neighbours) {
        open = open || at(page_, w) == -1;
    }
    if (!open || !imageIntoMask(u, forward)) {
        return true;
    }
    bool alive = true;
    for (const std::int32_t w : neighbours) {
        if (alive && at(page_, w) == -1) {
            alive = narrowToMask(w);
            work_ -= std::min(work_, words_);
        }
    }
    std::fill(mask_.begin(), mask_.end(), 0);
    return alive;
}

// Narrows from every queued set until none is left; false as soon as a set runs empty.
bool TSolver::propagate() {
    // Narrowing far from the last placement rarely pays: the links visited per placement are
    // bounded, and what is left undone only costs pruning, never correctness.
    work_ = 16 * words_ + std::min<std::size_t>(32768, 4 * reverse_.list.size());
    bool alive = true;
    while (alive && !queue_.empty() && work_ > words_) {
        const std::int32_t u = queue_.back();
        queue_.pop_back();
        at(queued_, u) = 0;
        if (at(page_, u) == -1) {
            alive = narrowNeighbours(u, true) && narrowNeighbours(u, false);
        }
    }
    clearQueue();
    return alive;
}

void TSolver::clearQueue() {
    for (const std::int32_t u : queue_) {
        at(queued_, u) = 0;
    }
    queue_.clear();
}

// The vertices still without a page, taken by ascending set size, must together have at least as
// many free pages as they are many. Skipped where it would cost more than the branch it saves.
bool TSolver::hallHolds() {
    constexpr std::size_t Budget = std::size_t{1} << 15U;
    const auto open = static_cast<std::size_t>(k_ - placed_);
    if (open < 2 || open * words_ > Budget) {
        return true;
    }
    order_.clear();
    for (std::int32_t w = 0; w < k_; ++w) {
        if (at(page_, w) == -1) {
            order_.push_back(w);
        }
    }
    std::sort(order_.begin(), order_.end(),
              [this](std::int32_t a, std::int32_t b) { return at(sizes_, a) < at(sizes_, b); });
    std::fill(union_.begin(), union_.end(), 0);
    std::int32_t taken = 0;
    for (const std::int32_t w : order_) {
        const std::span<const TWord> bits = domain(w);
        std::int32_t count = 0;
        for (std::size_t i = 0; i < words_; ++i) {
            union_[i] |= bits[i] & ~used_[i];
            count += std::popcount(union_[i]);
        }
        if (count < ++taken) {
            return false;
        }
    }
    return true;
}

std::int32_t TSolver::nextPage(std::int32_t v, std::int32_t after) {
    const std::span<const TWord> bits = domain(v);
    auto p = static_cast<std::size_t>(after + 1);
    std::size_t i = p / WordBits;
    if (i >= words_) {
        return -1;
    }
    TWord word = bits[i] & ~used_[i] & (~TWord{0} << (p % WordBits));
    while (word == 0) {
        if (++i == words_) {
            return -1;
        }
        word = bits[i] & ~used_[i];
    }
    return static_cast<std::int32_t>(i * WordBits +
                                     static_cast<std::size_t>(std::countr_zero(word)));
}

std::int32_t TSolver::chooseVertex() const {
    std::int32_t best = -1;
    for (std::int32_t w = 0; w < k_; ++w) {
        if (at(page_, w) != -1) {
            continue;
        }
        if (best == -1 || at(sizes_, w) < at(sizes_, best) ||
            (at(sizes_, w) == at(sizes_, best) &&
             at(pattern_.out, w).size() + at(pattern_.in, w).size() >
                 at(pattern_.out, best).size() + at(pattern_.in, best).size())) {
            best = w;
        }
    }
    return best;
}

// Back to the state before the level's vertex got its current page.
void TSolver::undo(const Level& level) {
    while (wordTrail_.size() > level.wordMark) {
        const auto& [index, old] = wordTrail_.back();
        at(domains_, index) = old;
        wordTrail_.pop_back();
    }
    while (sizeTrail_.size() > level.sizeMark) {
        const auto& [v, old] = sizeTrail_.back();
        at(sizes_, v) = old;
        sizeTrail_.pop_back();
    }
    if (level.page != -1) {
        clear(used_, level.page);
        at(page_, level.vertex) = -1;
        --placed_;
    }
}

bool TSolver::solve(TProgress& progress) {
    for (std::int32_t v = 0; v < k_; ++v) {
        if (at(sizes_, v) == 0) {
            return false;
        }
    }
    for (std::int32_t v = 0; v < k_; ++v) {
        if (at(sizes_, v) <= PropagateLimit) {
            at(queued_, v) = 1;
            queue_.push_back(v);
        }
    }
    if (!propagate() || !hallHolds()) {
        return false;
    }
    // One level per pattern vertex on a stack of its own: a pattern may have many vertices.
    std::vector<Level> levels;
    levels.push_back(Level{chooseVertex(), -1, wordTrail_.size(), sizeTrail_.size()});
    while (!levels.empty()) {
        Level& level = levels.back();
        undo(level);
        level.page = nextPage(level.vertex, level.page);
        if (level.page == -1) {
            levels.pop_back();
            continue;
        }
        progress.step();
        if (!place(level.vertex, level.page)) {
            continue;
        }
        if (placed_ == k_) {
            return true;
        }
        levels.push_back(Level{chooseVertex(), -1, wordTrail_.size(), sizeTrail_.size()});
    }
    return false;
}

} // namespace

bool decideStructure(const TStructure& structure, const TSites& sites,
                     std::vector<std::int32_t>& placement, TProgress* progress) {
    placement.clear();
    if (structure.FirstStep == nullptr) {
        throw errors::range();
    }
    const TPattern pattern = patternOf(structure);
    // Distinct vertices need distinct pages.
    if (pattern.size() > count32(sites.Links)) {
        return false;
    }
    const TReverse reverse = reverseOf(sites);
    TSolver solver(structure, sites, pattern, reverse);
    TProgress unwatched;
    if (!solver.solve(progress != nullptr ? *progress : unwatched)) {
        return false;
    }
    placement.assign(static_cast<std::size_t>(structure.VertexCount), -1);
    for (std::int32_t v = 0; v < pattern.size(); ++v) {
        at(placement, at(pattern.vertexOf, v)) = solver.page(v);
    }
    return true;
}

} // namespace kj
