#pragma once

#include "css/trace_sink.h"
#include "types/sites.h"
#include "types/structure.h"

namespace kj {

// Whether the structure occurs in the link graph: its vertices on distinct pages, every step
// that does not begin a path following a link, and every vertex but the first step's meeting its
// degree minima. The trace of the search goes to trace (begin, lines, end), on either outcome.
bool ContainsStructure(const TStructure& structure, const TSites& sites, TraceSink& trace);

} // namespace kj
