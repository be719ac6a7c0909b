#include "cli/args.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "cli/progress_line.h"
#include "csm/page_writer.h"
#include "css/trace_sink.h"
#include "platform/record_files.h"
#include "types/int_parse.h"
#include "types/messages.h"
#include "types/structure.h"
#include "types/text.h"

#include <iostream>
#include <memory>

namespace kj::cli {

namespace {

// The command's messages, which the window shows in a modal box, go to standard error, in place
// of the progress line.
class TStandardErrorMessages : public TMessageSink {
public:
    explicit TStandardErrorMessages(TProgressLine& line) : line_(line) {}
    void showMessage(const std::string& text) override {
        line_.clear();
        std::cerr << showText(text) << '\n';
    }

private:
    TProgressLine& line_;
};

// A seed is any unsigned 32-bit decimal number.
std::uint32_t seedArgument(const std::string& word) {
    // Ten digits at most, so the value cannot pass 64 bits before it is compared.
    std::uint64_t value = 0;
    bool decimal = !word.empty() && word.size() <= 10;
    for (const char c : word) {
        if (c < '0' || c > '9') {
            decimal = false;
            break;
        }
        value = value * 10U + static_cast<std::uint64_t>(c - '0');
    }
    if (!decimal || value > UINT32_MAX) {
        throw TUsageError(texts::notASeed(word));
    }
    return static_cast<std::uint32_t>(value);
}

} // namespace

int generateSite(const TCall<TGenerateOptions>& call) {
    const TGenerateOptions& options = call.Options;
    const std::string structureFile = call.positional(1, 1).front();
    const std::optional<std::uint32_t> seed =
        options.Seed ? std::optional(seedArgument(*options.Seed)) : std::nullopt;

    // In the order of the window program: the quotation file at start, the structures when
    // they are loaded, the page count when the command runs.
    TQuotationSource quotations = TQuotationSource::fromFile(options.Quotes.value_or("zitate.html"),
                                                             seed.value_or(clockSeed()));
    std::vector<std::unique_ptr<TStructure>> loaded;
    loaded.push_back(readStructureFile(structureFile));
    for (const std::string& fileName : options.Avoid) {
        loaded.push_back(readStructureFile(fileName));
    }
    TStructureList structures;
    for (const std::unique_ptr<TStructure>& structure : loaded) {
        structures.push_back(structure.get());
    }
    // The page count is converted like the window's edit, so that a count that is not a number
    // is the command's own error, not a wrong call.
    const TGenerationOrder order = generationRequest(structures, 0, true, options.Dir.value_or(""),
                                                     options.PageCount.value_or("10"));
    const TGenerationRequest& request = order.request();

    // "-" is standard output; which containment test is the last one shows only at the end,
    // so each test's trace waits in a spool until the next one begins. A trace is the walk's;
    // without one the decider answers.
    std::unique_ptr<TTraceSink> trace;
    TSearchMode mode = TSearchMode::Walk;
    TSpooledTrace* spooled = nullptr;
    if (const auto& traceFile = options.Trace; traceFile == "-") {
        auto spool = std::make_unique<TSpooledTrace>();
        spooled = spool.get();
        trace = std::move(spool);
    } else if (traceFile) {
        trace = std::make_unique<TFileTrace>(*traceFile);
    } else {
        trace = std::make_unique<TDiscardTrace>();
        mode = TSearchMode::Decide;
    }
    TProgressLine line(std::cerr, progressShown(options.Quiet));
    TStandardErrorMessages messages(line);
    const TWriteOutcome outcome =
        WritePages(request, quotations, mode, *trace, messages, &line.progress());
    if (spooled != nullptr) {
        spooled->publish();
    }
    switch (outcome) {
    case TWriteOutcome::Written:
        return 0;
    case TWriteOutcome::WrittenWithAvoidedStructure:
        return 3;
    case TWriteOutcome::NothingWritten:
        break;
    }
    return 1;
}

} // namespace kj::cli
