#include "css/structure_decider.h"

#include "css/decider_model.h"
#include "css/decider_search.h"
#include "types/checked.h"
#include "types/error.h"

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
    decider::TDeciderSearch search(structure, sites, pattern, reverse);
    TProgress unwatched;
    const bool contained = search.solve(progress != nullptr ? *progress : unwatched);
    statistics = search.statistics();
    if (!contained) {
        return false;
    }
    placement.assign(static_cast<std::size_t>(structure.VertexCount), -1);
    for (std::int32_t v = 0; v < pattern.size(); ++v) {
        at(placement, pattern.structureVertex(v)) = search.page(v);
    }
    return true;
}

} // namespace kj
