#pragma once

#include "csm/page_graph.h"
#include "csm/quotations.h"

#include <string>

namespace kj {

// Where the generation command shows its modal messages (the window's message box, the command
// line's standard error).
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void showMessage(const std::string& text) = 0;
};

enum class WriteOutcome {
    NothingWritten,              // n below the structure's vertex count
    Written,                     // every page written, no avoided structure occurs
    WrittenWithAvoidedStructure, // written, but one of the others occurs
};

// The generation command: refuses n < VertexCount with a message, builds the page graph, tests
// it against others once more, draws one citation per page, then writes the pages
// directory + i + ".html" in page order. A page that cannot be written raises
// "Datei %s kann nicht erstellt werden"; the pages before it stay written. Progress sees the
// graph built, then each page written out of n.
WriteOutcome WritePages(const TStructure& structure, const TStructureList& others,
                        const std::string& directory, std::int32_t n, TQuotationSource& quotations,
                        TraceSink& trace, MessageSink& messages, Progress* progress = nullptr);

} // namespace kj
