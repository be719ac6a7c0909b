#pragma once

#include "csm/page_graph.h"
#include "csm/quotations.h"

#include <string>
#include <string_view>

namespace kj {

// Where the generation command shows its modal messages (the window's message box, the command
// line's standard error).
class TMessageSink {
public:
    virtual ~TMessageSink() = default;
    virtual void showMessage(const std::string& text) = 0;
};

enum class TWriteOutcome {
    NothingWritten,              // n below the structure's vertex count
    Written,                     // every page written, no avoided structure occurs
    WrittenWithAvoidedStructure, // written, but one of the others occurs
};

// What one generation command is asked to do.
struct TGenerationRequest {
    const TStructure& Structure; // the structure whose copies the pages hold
    TStructureList Others;       // the structures to keep out
    std::string Directory;       // prefix of every page file name: empty or ending in "/"
    std::int32_t N = 0;          // the page count
};

// The request of the window's command and of the command line alike, built in the command's
// order: the structure at position chosen of structures, the others to avoid when avoidOthers is
// set, the target directory, which gets "/" appended in place when it is not empty and lacks one
// (the window's edit shows it, even when the page count then fails), and the page count converted
// from its text (the integer-conversion error when it is none).
TGenerationRequest generationRequest(const TStructureList& structures, std::int32_t chosen,
                                     bool avoidOthers, std::string& directory,
                                     std::string_view pageCount);

// The generation command: refuses n < VertexCount with a message, builds the page graph, tests
// it against others once more, draws one citation per page, then writes the pages
// directory + i + ".html" in page order. A page that cannot be written raises
// "Datei %s kann nicht erstellt werden"; the pages before it stay written. Progress sees the
// graph built, then each page written out of n. Every containment test runs as mode says, into
// trace.
TWriteOutcome WritePages(const TGenerationRequest& request, TQuotationSource& quotations,
                         TSearchMode mode, TTraceSink& trace, TMessageSink& messages,
                         TProgress* progress = nullptr);

} // namespace kj
