#pragma once

#include "types/sites.h"
#include "types/structure.h"

#include <cstdint>
#include <vector>

namespace kj::test {

// Whether a placement meets the definition of an occurrence: the vertices of the steps on
// distinct pages, vertices outside the steps on none, a link behind every step that does not
// begin a path, and the minima of every placed vertex but the first step's.
inline bool isOccurrence(const TStructure& structure, const TSites& sites,
                         const std::vector<std::int32_t>& placement) {
    if (placement.size() != static_cast<std::size_t>(structure.VertexCount)) {
        return false;
    }
    std::vector<bool> inSteps(placement.size(), false);
    for (const TPathStep* step = structure.FirstStep; step != nullptr; step = step->Next) {
        inSteps[static_cast<std::size_t>(step->Vertex)] = true;
    }
    std::vector<bool> taken(static_cast<std::size_t>(sites.Count), false);
    for (std::size_t v = 0; v < placement.size(); ++v) {
        const std::int32_t page = placement[v];
        if (!inSteps[v]) {
            if (page != -1) {
                return false;
            }
            continue;
        }
        if (page < 0 || page >= sites.Count || taken[static_cast<std::size_t>(page)]) {
            return false;
        }
        taken[static_cast<std::size_t>(page)] = true;
        const auto p = static_cast<std::size_t>(page);
        if (v != static_cast<std::size_t>(structure.FirstStep->Vertex) &&
            (sites.InDegree[p] < structure.MinInDegree[v] ||
             static_cast<std::int32_t>(sites.Links[p].size()) < structure.MinOutDegree[v])) {
            return false;
        }
    }
    for (const TPathStep* step = structure.FirstStep; step->Next != nullptr; step = step->Next) {
        if (!step->Next->NewPath &&
            !sites.linked(placement[static_cast<std::size_t>(step->Vertex)],
                          placement[static_cast<std::size_t>(step->Next->Vertex)])) {
            return false;
        }
    }
    return true;
}

// The number of occurrences, the slow way: every injective map of the vertices in some step to
// the pages, each tested with isOccurrence. For sites of a few pages only.
inline std::uint64_t countPlacementsByBruteForce(const TStructure& structure, const TSites& sites) {
    std::vector<std::int32_t> stepped;
    std::vector<bool> inSteps(static_cast<std::size_t>(structure.VertexCount), false);
    for (const TPathStep* step = structure.FirstStep; step != nullptr; step = step->Next) {
        if (!inSteps[static_cast<std::size_t>(step->Vertex)]) {
            inSteps[static_cast<std::size_t>(step->Vertex)] = true;
            stepped.push_back(step->Vertex);
        }
    }
    std::vector<std::int32_t> placement(static_cast<std::size_t>(structure.VertexCount), -1);
    std::vector<bool> used(static_cast<std::size_t>(sites.Count), false);
    std::uint64_t count = 0;
    // Depth first over the stepped vertices; a structure has a few of them here.
    auto extend = [&](auto& self, std::size_t next) -> void {
        if (next == stepped.size()) {
            count += isOccurrence(structure, sites, placement) ? 1 : 0;
            return;
        }
        for (std::int32_t page = 0; page < sites.Count; ++page) {
            if (!used[static_cast<std::size_t>(page)]) {
                used[static_cast<std::size_t>(page)] = true;
                placement[static_cast<std::size_t>(stepped[next])] = page;
                self(self, next + 1);
                used[static_cast<std::size_t>(page)] = false;
            }
        }
        placement[static_cast<std::size_t>(stepped[next])] = -1;
    };
    extend(extend, 0);
    return count;
}

} // namespace kj::test
