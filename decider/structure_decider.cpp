#include "decider/structure_decider.h"

#include "decider/decider_model.h"
#include "decider/decider_search.h"
#include "decider/decider_walks.h"
#include "types/checked.h"
#include "types/error.h"

#include <algorithm>
#include <cassert>
#include <numeric>
#include <optional>

namespace kj {

bool decideStructure(const TStructure& structure, const TSites& sites,
                     std::vector<std::int32_t>& placement, TProgress* progress) {
    TDeciderStatistics statistics;
    return decideStructure(structure, sites, placement, progress, statistics);
}

bool decideStructure(const TStructure& structure, const TSites& sites,
                     std::vector<std::int32_t>& placement, TProgress* progress,
                     TDeciderStatistics& statistics) {
    placement.clear();
    statistics = TDeciderStatistics{};
    // A structure is read or made with its steps.
    assert(structure.FirstStep != nullptr);
    if (structure.FirstStep == nullptr) {
        throw errors::range();
    }
    const decider::TReverse reverse(sites);
    const decider::TPattern pattern(structure, reverse.symmetric());
    // Distinct vertices need distinct pages.
    if (pattern.size() > count32(sites.Links)) {
        return false;
    }
    TProgress unwatched;
    TProgress& steps = progress != nullptr ? *progress : unwatched;
    // The filter by walk lengths pays only for a long search: a short one goes without it, and
    // one that turns out long starts over with it. So do the filters by the neighbours' degrees
    // and by paths of length two for a pattern small against its site.
    decider::TDeciderParameters parameters;
    const bool walksLater = decider::walksMayPrune(pattern);
    const bool neighboursLater =
        pattern.bothWays() && std::int64_t{pattern.size()} * parameters.SmallPatternShare <=
                                  std::int64_t{count32(sites.Links)};
    if (walksLater || neighboursLater) {
        parameters.FilterWalks = !walksLater;
        if (neighboursLater) {
            parameters.FilterDegrees = false;
            parameters.PathPages = 0;
        }
        parameters.NodeLimit = 64 + reverse.linkCount() / parameters.WalkLinksPerNode;
    }
    std::optional<decider::TDeciderSearch> search;
    search.emplace(structure, sites, pattern, reverse, parameters);
    bool contained = search->solve(steps);
    statistics = search->statistics();
    if (search->stopped()) {
        const TDeciderStatistics before = statistics;
        search.emplace(structure, sites, pattern, reverse);
        contained = search->solve(steps);
        statistics = search->statistics();
        statistics.Nodes += before.Nodes;
        statistics.Failures += before.Failures;
        statistics.Propagations += before.Propagations;
        statistics.PathPruned += before.PathPruned;
        statistics.HallPruned += before.HallPruned;
        statistics.Restarts = 1;
    }
    if (!contained) {
        return false;
    }
    placement.assign(static_cast<std::size_t>(structure.VertexCount), -1);
    for (std::int32_t v = 0; v < pattern.size(); ++v) {
        at(placement, pattern.structureVertex(v)) = search->page(v);
    }
    return true;
}

namespace {

// Listing needs every placement: twins taking ascending pages would leave out all but one order
// of each class's pages.
decider::TDeciderParameters everyPlacement() {
    decider::TDeciderParameters parameters;
    parameters.TwinVertices = 0;
    return parameters;
}

// Makes the search for the placements of structure in sites with parameters and runs run on it,
// the pattern it reads (read both ways where every link of the site is) and the progress to count
// on; runs nothing where no placement can exist.
template <typename TRun>
void searchPlacements(const TStructure& structure, const TSites& sites,
                      const decider::TDeciderParameters& parameters, TProgress* progress,
                      const TRun& run) {
    // A structure is read or made with its steps.
    assert(structure.FirstStep != nullptr);
    if (structure.FirstStep == nullptr) {
        throw errors::range();
    }
    const decider::TReverse reverse(sites);
    const decider::TPattern pattern(structure, reverse.symmetric());
    // Distinct vertices need distinct pages.
    if (pattern.size() > count32(sites.Links)) {
        return;
    }
    decider::TDeciderSearch search(structure, sites, pattern, reverse, parameters);
    TProgress unwatched;
    run(search, pattern, progress != nullptr ? *progress : unwatched);
}

} // namespace

TPlacementCount countPlacements(const TStructure& structure, const TSites& sites,
                                TProgress* progress) {
    TPlacementCount count = 0;
    searchPlacements(structure, sites, {}, progress,
                     [&](decider::TDeciderSearch& search, const decider::TPattern&,
                         TProgress& steps) { count = search.count(steps); });
    return count;
}

void listPlacements(const TStructure& structure, const TSites& sites,
                    const std::function<bool(const std::vector<std::int32_t>&)>& found,
                    TProgress* progress) {
    searchPlacements(
        structure, sites, everyPlacement(), progress,
        [&](decider::TDeciderSearch& search, const decider::TPattern& pattern, TProgress& steps) {
            // The pattern numbers vertices by their first step; the order goes by the
            // structure's numbers.
            std::vector<std::int32_t> listingOrder(static_cast<std::size_t>(pattern.size()));
            std::iota(listingOrder.begin(), listingOrder.end(), 0);
            std::sort(listingOrder.begin(), listingOrder.end(),
                      [&](std::int32_t a, std::int32_t b) {
                          return pattern.structureVertex(a) < pattern.structureVertex(b);
                      });
            std::vector<std::int32_t> placement(static_cast<std::size_t>(structure.VertexCount),
                                                -1);
            search.list(listingOrder, steps, [&] {
                for (std::int32_t v = 0; v < pattern.size(); ++v) {
                    at(placement, pattern.structureVertex(v)) = search.page(v);
                }
                return found(placement);
            });
        });
}

} // namespace kj
