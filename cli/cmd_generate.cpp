#include "cli/args.h"
#include "cli/commands.h"
#include "cli/progress_line.h"
#include "csm/page_writer.h"
#include "css/trace_sink.h"
#include "types/int_parse.h"
#include "types/structure.h"
#include "types/text.h"

#include <iostream>
#include <memory>

namespace kj::cli {

namespace {

// The command's messages, which the window shows in a modal box, go to standard error, in place
// of the progress line.
class StandardErrorMessages : public MessageSink {
public:
    explicit StandardErrorMessages(ProgressLine& line) : line_(line) {}
    void showMessage(const std::string& text) override {
        line_.clear();
        std::cerr << showText(text) << '\n';
    }

private:
    ProgressLine& line_;
};

// A seed is any unsigned 32-bit decimal number.
std::uint32_t seedArgument(const std::string& word) {
    std::uint64_t value = 0;
    bool decimal = !word.empty() && word.size() <= 10;
    for (const char c : word) {
        decimal = decimal && c >= '0' && c <= '9';
        value = value * 10U + static_cast<std::uint64_t>(c - '0');
    }
    if (!decimal || value > UINT32_MAX) {
        throw UsageError("--seed must be a number from 0 to 4294967295: " + word);
    }
    return static_cast<std::uint32_t>(value);
}

} // namespace

int generateSite(const std::vector<std::string>& words) {
    const Args args(words, {"--quiet"},
                    {"--avoid", "--dir", "-n", "--quotes", "--seed", "--trace"});
    const std::string structureFile = args.positional(1, 1).front();
    const std::optional<std::uint32_t> seed =
        args.value("--seed") ? std::optional(seedArgument(*args.value("--seed"))) : std::nullopt;

    // In the order of the window program: the quotation file at start, the structures when
    // they are loaded, the page count when the command runs.
    TQuotationSource quotations = TQuotationSource::fromFile(
        args.value("--quotes").value_or("zitate.html"), seed.value_or(clockSeed()));
    const TStructure structure(structureFile);
    std::vector<std::unique_ptr<TStructure>> avoided;
    TStructureList others;
    for (const std::string& fileName : args.values("--avoid")) {
        avoided.push_back(std::make_unique<TStructure>(fileName));
        others.push_back(avoided.back().get());
    }
    std::string directory = args.value("--dir").value_or("");
    if (!directory.empty() && !directory.ends_with('/')) {
        directory += '/';
    }
    // The page count is converted like the window's edit, so that a count that is not a number
    // is the command's own error, not a wrong call.
    const std::int32_t n = StrToInt(args.value("-n").value_or("10"));

    std::unique_ptr<TraceSink> trace;
    if (const auto traceFile = args.value("--trace")) {
        trace = std::make_unique<FileTrace>(*traceFile);
    } else {
        trace = std::make_unique<DiscardTrace>();
    }
    ProgressLine line(std::cerr, progressShown(args.flag("--quiet")));
    StandardErrorMessages messages(line);
    switch (WritePages(structure, others, directory, n, quotations, *trace, messages,
                       &line.progress())) {
    case WriteOutcome::Written:
        return 0;
    case WriteOutcome::WrittenWithAvoidedStructure:
        return 3;
    case WriteOutcome::NothingWritten:
        break;
    }
    return 1;
}

} // namespace kj::cli
