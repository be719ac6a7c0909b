#pragma once

#include "css/trace_sink.h"
#include "platform/progress.h"
#include "types/sites.h"
#include "types/structure.h"

#include <cstdint>
#include <vector>

namespace kj {

// How a search finds its answer. The caller says which it wants; the sink it passes has no say.
enum class TSearchMode {
    // The backtracking walk, to its end: every step it enters gives the trace a line, whether
    // the trace keeps it or not, and a placement found is the first one the walk reaches.
    Walk,
    // decideStructure answers, with its own placement: the trace gets its begin and its end but
    // no line, since the decider makes none.
    Decide,
    // The walk while the trace keeps its lines; once the trace keeps none (keepsLines() is
    // false, also at the start), decideStructure answers, with its own placement, and the trace
    // gets no more lines. For a bounded trace: its lines are the walk's, and the search past the
    // bound costs what the decider costs.
    WalkThenDecide,
};

// Whether the structure occurs in the link graph: its vertices on distinct pages, every step
// that does not begin a path following a link, and every vertex but the first step's meeting its
// degree minima. The trace of the search goes to trace (begin, lines, end), on either outcome,
// as mode says. Each step the search enters, and each page the decider tries, is a step of
// progress; what the search is for, the caller tells progress.
bool ContainsStructure(const TStructure& structure, const TSites& sites, TSearchMode mode,
                       TTraceSink& trace, TProgress* progress = nullptr);

// The same search; when the structure occurs, placement receives the page of every vertex of
// the placement found (-1 for a vertex that occurs in no step), otherwise it is left empty.
bool ContainsStructure(const TStructure& structure, const TSites& sites, TSearchMode mode,
                       TTraceSink& trace, std::vector<std::int32_t>& placement,
                       TProgress* progress = nullptr);

} // namespace kj
