#pragma once

// A filter of the domains by the lengths of walks, applied once before a search. decideStructure
// asks for it only once a search without it has turned out long (WalkLinksPerNode in
// css/decider_parameters.h): it costs a few passes over all of the site's links.
//
// A placement maps every chain of steps onto a walk of the site of the same length, and so every
// cycle of the pattern onto a closed walk of its length. Two facts about a directed graph make
// that checkable in time linear in the site's links:
// - The closed walks through a page have lengths that the period of its strongly connected
//   component divides (the greatest common divisor of the component's cycle lengths), and a
//   page in no cycle has no closed walk. A pattern vertex on a cycle must stand in one component
//   of the site with the rest of its own component, so the site component's period must divide
//   the pattern component's.
// - Counting a link walked against its direction as -1, the net lengths of the cycles of a
//   weakly connected component have a greatest common divisor of their own; two walks between
//   the same two pages differ by a multiple of it. A pattern's weak component falls into one of
//   the site's, whose divisor must then divide the pattern component's (a site component
//   without net cycles, 0, takes only pattern components without them).
// In a site whose links all go from one layer to the next of m layers, both divisors are m, and
// a cycle whose length m does not divide finds no page at all: the search has nothing to try.
//
// Self-steps and self-links are cycles of length 1 on both sides. Steps that begin a new path
// make no pattern link and so no walk; degree minima play no part.

#include "decider/decider_model.h"
#include "types/sites.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace kj::decider {

// The divisors of a graph's walk lengths, per vertex: the period of its strongly connected
// component (0 when it lies on no cycle) and the divisor of the net cycle lengths of its weakly
// connected component (0 when no cycle there has a net length). Either may be left uncomputed,
// and is then empty.
struct TWalkPeriods {
    std::vector<std::int64_t> Strong;
    std::vector<std::int64_t> Weak;
};

class TWalkFilter {
public:
    // The site's periods are computed only where the pattern has a period to check them against:
    // the strong ones when it has a cycle, the weak ones when a cycle of it has a net length.
    // A filter not enabled admits every page.
    TWalkFilter(const TPattern& pattern, const TSites& sites, const TReverse& reverse,
                bool enabled = true);

    // Whether page may take pattern vertex v, as far as the lengths of walks tell.
    bool admits(std::int32_t v, std::int32_t page) const;

    // What admits() asks of v's page: vertices of the same key are admitted on the same pages.
    using TKey = std::pair<std::int64_t, std::int64_t>;
    TKey keyOf(std::int32_t v) const;

private:
    TWalkPeriods pattern_;
    TWalkPeriods site_;
};

// Whether the filter can prune anything for this pattern: whether it has a cycle, counting the
// links' directions or not.
bool walksMayPrune(const TPattern& pattern);

// The periods of the pattern's own graph, its self-steps as links from a vertex to itself.
TWalkPeriods patternPeriods(const TPattern& pattern);
// The periods of the site, those asked for.
TWalkPeriods sitePeriods(const TSites& sites, const TReverse& reverse, bool strong, bool weak);

} // namespace kj::decider
