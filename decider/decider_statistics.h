#pragma once

#include <cstdint>

namespace kj {

// What one decision's search did, for tests and measurements.
struct TDeciderStatistics {
    std::uint64_t Nodes = 0;        // pages tried for a vertex, as many as the steps of progress
    std::uint64_t Failures = 0;     // of them, the pages whose placement the pruning refuted
    std::uint64_t Propagations = 0; // domains that narrowed their neighbours' domains
    std::uint64_t Restarts = 0;     // searches started over with the filters held back
    // Pages left out of a vertex's domain by the degrees of their neighbours alone, over all
    // vertices, before the search.
    std::uint64_t DegreePruned = 0;
    // Pages taken out of domains by the counts of paths of length two, during the search.
    std::uint64_t PathPruned = 0;
    // Pages taken out of domains because a Hall set of other vertices needs them all.
    std::uint64_t HallPruned = 0;
};

} // namespace kj
