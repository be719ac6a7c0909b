/*
 * Decides whether a structure occurs in a link graph: it turns the structure into a pattern and
 * the links into a reverse graph, searches over both, and translates the pages found back to the
 * structure's own vertex numbers. The search may run twice, first under a node limit without the
 * walk filter, then afresh if that run stopped. The placement stays empty unless the answer is
 * yes.
 */
#include "css/structure_decider.h"

#include "css/decider_model.h"
#include "css/decider_search.h"
#include "css/decider_walks.h"
#include "types/checked.h"
#include "types/error.h"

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
    if (structure.FirstStep == nullptr) {
        throw errors::range();
    }
    const decider::TPattern pattern(structure);
    // Distinct vertices need distinct pages.
    if (pattern.size() > count32(sites.Links)) {
        return false;
    }
    const decider::TReverse reverse(sites);
    TProgress unwatched;
    TProgress& steps = progress != nullptr ? *progress : unwatched;
    // The filter by walk lengths pays only for a long search: a short one goes without it, and
    // one that turns out long starts over with it.
    decider::TDeciderParameters parameters;
    const bool filterLater = decider::walksMayPrune(pattern);
    if (filterLater) {
        parameters.FilterWalks = false;
        // The limit grows with the link count: were WalkLinksPerNode 100, a site of 6400 links
        // would get 64 + 64 = 128 nodes.
        parameters.NodeLimit = 64 + reverse.linkCount() / parameters.WalkLinksPerNode;
    }
    std::optional<decider::TDeciderSearch> search;
    search.emplace(structure, sites, pattern, reverse, parameters);
    bool contained = search->solve(steps);
    statistics = search->statistics();
    if (search->stopped()) {
        // Copied before the second run overwrites statistics, so that the totals cover both runs.
        // The answer of a stopped run counts for nothing and is replaced.
        const TDeciderStatistics before = statistics;
        search.emplace(structure, sites, pattern, reverse);
        contained = search->solve(steps);
        statistics = search->statistics();
        statistics.Nodes += before.Nodes;
        statistics.Failures += before.Failures;
        statistics.Propagations += before.Propagations;
        statistics.Restarts = 1;
    }
    if (!contained) {
        return false;
    }
    // Vertices that the pattern leaves out keep -1: with five vertices and a pattern of three, two
    // entries stay -1.
    placement.assign(static_cast<std::size_t>(structure.VertexCount), -1);
    for (std::int32_t v = 0; v < pattern.size(); ++v) {
        at(placement, pattern.structureVertex(v)) = search->page(v);
    }
    return true;
}

} // namespace kj
