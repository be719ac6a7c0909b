#pragma once

#include "csm/page_graph.h"
#include "csm/quotations.h"
#include "types/error.h"

#include <string>
#include <string_view>
#include <variant>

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

// What generationRequest makes of a command's inputs.
struct TGenerationOrder {
    // The target directory as its edit shows it from now on: with the "/" the directory rule
    // appended, also when the page count then fails.
    std::string ShownDirectory;
    // The request, or the integer-conversion error of a page count that is none, which waits
    // until the request is asked for, after the directory has been shown.
    std::variant<TGenerationRequest, TError> RequestOrFailure;

    // The request; raises the page count's error.
    const TGenerationRequest& request() const;
};

// The request of the window's command and of the command line alike, built in the command's
// order: the structure at position chosen of structures, the others to avoid when avoidOthers is
// set, the target directory, which gets "/" appended when it is not empty and lacks one, and the
// page count converted from its text.
TGenerationOrder generationRequest(const TStructureList& structures, std::int32_t chosen,
                                   bool avoidOthers, std::string_view directory,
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
