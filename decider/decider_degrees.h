#pragma once

// A filter of the domains by the degrees of the neighbours, applied once before a search.
//
// A placement maps the pattern links out of a vertex onto distinct links out of its page, and
// each successor w onto a page with at least as many links (out and in together) as w has
// pattern links, self-steps counted on both sides: so the degrees of the vertex's successors,
// sorted in descending order, must each be at most the one at the same place among the degrees
// of the page's successors, sorted likewise (the page must have at least as many). The same
// holds for the predecessors. Where the pattern holds every link both ways the two lists are one.
// A page's own self-link is no successor here: no other vertex can stand on it.

#include "decider/decider_model.h"
#include "types/sites.h"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace kj::decider {

class TNeighbourDegrees {
public:
    // A filter not enabled admits every page.
    TNeighbourDegrees(const TPattern& pattern, const TSites& sites, const TReverse& reverse,
                      bool enabled = true);

    bool enabled() const { return !keys_.empty(); }
    // Whether page may take pattern vertex v, as far as the neighbours' degrees tell.
    bool admits(std::int32_t v, std::int32_t page) const;

    // What admits() asks of v's page: the degrees of v's successors and predecessors, each in
    // descending order.
    using TKey = std::pair<std::vector<std::int32_t>, std::vector<std::int32_t>>;
    const TKey& keyOf(std::int32_t v) const;

private:
    // Whether the page's neighbours in this direction have degrees that dominate need.
    bool dominates(std::span<const std::int32_t> need, std::span<const std::int32_t> neighbours,
                   std::int32_t page, bool forward) const;

    const TSites& sites_;
    const TReverse& reverse_;
    std::vector<TKey> keys_;               // empty where not enabled
    std::vector<std::int32_t> pageDegree_; // links out and in of each page
    // Of each page, its successors' and predecessors' degrees, descending; empty until asked for
    // (and where it has none, when there is nothing to sort).
    mutable std::vector<std::vector<std::int32_t>> outSorted_;
    mutable std::vector<std::vector<std::int32_t>> inSorted_;
};

} // namespace kj::decider
