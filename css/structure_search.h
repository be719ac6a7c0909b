#pragma once

#include "css/trace_sink.h"
#include "platform/progress.h"
#include "types/sites.h"
#include "types/structure.h"

#include <cstdint>
#include <vector>

namespace kj {

// Whether the structure occurs in the link graph: its vertices on distinct pages, every step
// that does not begin a path following a link, and every vertex but the first step's meeting its
// degree minima. The trace of the search goes to trace (begin, lines, end), on either outcome.
// Each step the search enters is a step of progress; what the search is for, the caller tells
// progress.
bool ContainsStructure(const TStructure& structure, const TSites& sites, TTraceSink& trace,
                       TProgress* progress = nullptr);

// The same search; when the structure occurs, placement receives the page of every vertex of
// the placement found (-1 for a vertex that occurs in no step), otherwise it is left empty.
// While the trace keeps lines the walk runs; once it keeps none (full()), the answer and the
// placement come from decideStructure, and the trace gets no more lines, as it would keep none.
bool ContainsStructure(const TStructure& structure, const TSites& sites, TTraceSink& trace,
                       std::vector<std::int32_t>& placement, TProgress* progress = nullptr);

} // namespace kj
