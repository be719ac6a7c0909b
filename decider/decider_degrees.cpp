/*
 * Decides whether a page's neighbours have enough links for a pattern vertex's neighbours. The
 * constructor prepares a key per vertex and a total degree per page; admits() compares the key
 * with the page's two degree lists, which dominates() fills on first use. Those lists change
 * inside const calls, so threads sharing one object would need a lock. The site and its reverse
 * are held by reference and must outlive the filter.
 */
#include "decider/decider_degrees.h"

#include "types/checked.h"

#include <algorithm>
#include <functional>

namespace kj::decider {

TNeighbourDegrees::TNeighbourDegrees(const TPattern& pattern, const TSites& sites,
                                     const TReverse& reverse, bool enabled)
    : sites_(sites), reverse_(reverse) {
    if (!enabled) {
        return;
    }
    const std::int32_t k = pattern.size();
    keys_.resize(static_cast<std::size_t>(k));
    auto degreeOf = [&](std::int32_t w) {
        // A loop counts twice because a page's self-link stands in both its row and its reversed
        // row: two successors, one predecessor and a loop make 5.
        return static_cast<std::int32_t>(pattern.degree(w)) + (pattern.hasLoop(w) ? 2 : 0);
    };
    auto degrees = [&](const std::vector<std::int32_t>& neighbours) {
        std::vector<std::int32_t> list;
        for (const std::int32_t w : neighbours) {
            list.push_back(degreeOf(w));
        }
        std::sort(list.begin(), list.end(), std::greater<>());
        return list;
    };
    for (std::int32_t v = 0; v < k; ++v) {
        TKey& key = at(keys_, v);
        key.first = degrees(pattern.successors(v));
        // Left empty, the second list makes dominates() accept at once, without sorting any
        // predecessors.
        if (!pattern.bothWays()) {
            key.second = degrees(pattern.predecessors(v));
        }
    }
    const std::int32_t n = count32(sites.Links);
    pageDegree_.resize(static_cast<std::size_t>(n));
    outSorted_.resize(static_cast<std::size_t>(n));
    inSorted_.resize(static_cast<std::size_t>(n));
    for (std::int32_t p = 0; p < n; ++p) {
        at(pageDegree_, p) = checkedAdd(count32(at(sites.Links, p)), count32(reverse.of(p)));
    }
}

const TNeighbourDegrees::TKey& TNeighbourDegrees::keyOf(std::int32_t v) const {
    static const TKey None;
    return enabled() ? at(keys_, v) : None;
}

bool TNeighbourDegrees::admits(std::int32_t v, std::int32_t page) const {
    if (!enabled()) {
        return true;
    }
    const TKey& key = at(keys_, v);
    return dominates(key.first, at(sites_.Links, page), page, true) &&
           dominates(key.second, reverse_.of(page), page, false);
}

// The degrees of a page's neighbours are sorted once, when a vertex first asks for them: the
// filter asks of every page for each vertex of a large pattern.
bool TNeighbourDegrees::dominates(std::span<const std::int32_t> need,
                                  std::span<const std::int32_t> neighbours, std::int32_t page,
                                  bool forward) const {
    if (need.empty()) {
        return true;
    }
    std::vector<std::int32_t>& sorted = at(forward ? outSorted_ : inSorted_, page);
    if (sorted.empty()) {
        for (const std::int32_t q : neighbours) {
            if (q != page) {
                sorted.push_back(at(pageDegree_, q));
            }
        }
        std::sort(sorted.begin(), sorted.end(), std::greater<>());
    }
    // The size test comes first because std::equal reads as many entries of sorted as need has.
    // Need {3, 2} passes against {4, 2, 1} but fails against {5, 1}, since 2 exceeds 1.
    return sorted.size() >= need.size() &&
           std::equal(need.begin(), need.end(), sorted.begin(), std::less_equal<>());
}

} // namespace kj::decider
