#pragma once

#include "decider/decider_statistics.h"
#include "decider/placement_count.h"
#include "platform/progress.h"
#include "types/sites.h"
#include "types/structure.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace kj {

// Decides the same question as ContainsStructure, without a trace and fast: whether the vertices
// that occur in some step can stand on pairwise distinct pages such that every step that does
// not begin a path follows a link from the page of the step before it (a step that repeats its
// vertex needs a page that links to itself), and every placed vertex but the first step's meets
// its degree minima. A site without pages contains nothing.
//
// When the structure occurs, placement receives a page for every vertex (-1 for a vertex that
// occurs in no step); it may differ from the placement the walk finds first. Otherwise placement
// is left empty.
// Each page tried for a vertex is a step of progress.
bool decideStructure(const TStructure& structure, const TSites& sites,
                     std::vector<std::int32_t>& placement, TProgress* progress = nullptr);

// The same, telling what the search did; statistics start from zero.
bool decideStructure(const TStructure& structure, const TSites& sites,
                     std::vector<std::int32_t>& placement, TProgress* progress,
                     TDeciderStatistics& statistics);

// The number of placements: distinct assignments of pages to the vertices that occur in some step
// that meet the conditions of decideStructure (vertices in no step take no page and are not
// counted apart). Positive exactly when decideStructure says contained; 0 in a site without
// pages. A structure of a single step counts the pages; two steps of one vertex count the pages
// that link to themselves. Each placement counted is a step of progress.
TPlacementCount countPlacements(const TStructure& structure, const TSites& sites,
                                TProgress* progress = nullptr);

// Every placement once, handed to found as a page for every vertex (-1 for a vertex in no step),
// in a fixed order: ascending by the page of the lowest-numbered vertex that occurs in some step,
// on a tie by the page of the next such vertex, and so on, pages compared by their numbers (the
// order in which the site was read). Listing stops when found returns false. Each placement is a
// step of progress. Memory does not grow with the number of placements.
void listPlacements(const TStructure& structure, const TSites& sites,
                    const std::function<bool(const std::vector<std::int32_t>&)>& found,
                    TProgress* progress = nullptr);

} // namespace kj
