#pragma once

#include "css/structure_search.h"
#include "css/trace_sink.h"
#include "platform/progress.h"
#include "types/sites.h"
#include "types/structure.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kj {

using TStructureList = std::vector<const TStructure*>; // references, not owned

// What one generation command is asked to do.
struct TGenerationRequest {
    const TStructure& Structure; // the structure whose copies the pages hold
    TStructureList Others;       // the structures to keep out
    std::string Directory;       // prefix of every page file name: empty or ending in "/"
    std::int32_t N = 0;          // the page count
    // The window's page limit, the one it keeps for reading: more than MaxPageCount pages raise
    // the overflow error before anything is built. The command line has none.
    bool LimitedPages = false;
};

// True when no structure of others occurs in sites; stops at the first that does. Every search
// runs as mode says, sends its trace to trace and counts its steps into progress, whose item
// each search raises by one.
bool NoneContained(const TStructureList& others, const TSites& sites, TSearchMode mode,
                   TTraceSink& trace, TProgress* progress = nullptr);

// Appends the links of one copy of the structure, its vertex 0 on page offset, to the rows of
// sites in ascending order per row and counts them into its in-degrees; pairs with an end at or
// past page n are dropped.
void StampStructure(const TStructure& structure, std::int32_t offset, std::int32_t n,
                    TSites& sites);

// Builds into the empty record sites the request's n-page graph that contains copies of its
// structure, joined by a connecting link chosen to keep its others out where it can, with every
// page but page 0 given an incoming link; the directory plays no part. Requires
// 1 <= VertexCount <= n. The record gets rows and no matrix, so that its memory grows with pages
// and links. The searches for the others run as mode says, into trace; progress counts the pages
// named, the copies stamped and the pages checked for an incoming link, and the steps of the
// searches, and its cancellation is looked at throughout.
void BuildPageGraph(const TGenerationRequest& request, TSites& sites, TSearchMode mode,
                    TTraceSink& trace, TProgress* progress = nullptr);

} // namespace kj
