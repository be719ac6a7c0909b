#pragma once

#include "css/structure_search.h"
#include "css/trace_sink.h"
#include "platform/progress.h"
#include "types/sites.h"
#include "types/structure.h"

#include <cstdint>
#include <vector>

namespace kj {

using TStructureList = std::vector<const TStructure*>; // references, not owned

// True when no structure of others occurs in sites; stops at the first that does. Every search
// runs as mode says, sends its trace to trace and counts its steps into progress.
bool NoneContained(const TStructureList& others, const TSites& sites, TSearchMode mode,
                   TTraceSink& trace, TProgress* progress = nullptr);

// Writes one copy of the structure, its vertex 0 on page offset, into the n·n matrix; pairs with
// an end at or past page n are dropped.
void StampStructure(const TStructure& structure, std::int32_t offset, std::int32_t n,
                    TAdjanzenzMatrix& matrix);

// Builds into the empty record sites the n-page graph that contains copies of structure, joined
// by a connecting link chosen to keep others out where it can, with every page but page 0 given an
// incoming link. Requires 1 <= VertexCount <= n; n·n beyond 32 bits raises the overflow error.
// The searches for others run as mode says, into trace, and count their steps into progress.
void BuildPageGraph(const TStructure& structure, const TStructureList& others, std::int32_t n,
                    TSites& sites, TSearchMode mode, TTraceSink& trace,
                    TProgress* progress = nullptr);

} // namespace kj
