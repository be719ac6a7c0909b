#include "cli/progress_line.h"

#include "types/messages.h"

#include <cstdlib>
#include <string_view>
#include <unistd.h>

namespace kj::cli {

namespace {

constexpr std::string_view EraseToLineEnd = "\x1b[K";

// Digits in groups of three, separated by full stops, as German writes large numbers.
std::string grouped(std::uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            text += '.';
        }
        text += digits[i];
    }
    return text;
}

} // namespace

std::string progressText(const TProgress& progress) {
    const std::string done = grouped(progress.done());
    switch (progress.work()) {
    case TProgress::TWork::None:
        break;
    case TProgress::TWork::Reading:
        return texts::pagesRead(done);
    case TProgress::TWork::Searching:
        if (progress.items() > 0) {
            return texts::searchingStructure(progress.item(), progress.items(), done);
        }
        return texts::searching(done);
    case TProgress::TWork::Counting:
        if (progress.items() > 0) {
            return texts::countingStructure(progress.item(), progress.items(), done);
        }
        return texts::counting(done);
    case TProgress::TWork::Building:
        return texts::buildingPageGraph(done);
    case TProgress::TWork::Writing:
        return texts::pagesWritten(done, grouped(progress.total()));
    }
    return {};
}

bool progressShown(bool quiet) {
    // A terminal that calls itself dumb (an editor's shell buffer) knows no erasing.
    const char* terminal = std::getenv("TERM");
    const bool dumb = terminal != nullptr && std::string_view(terminal) == "dumb";
    return !quiet && !dumb && ::isatty(STDERR_FILENO) == 1;
}

TProgressLine::TProgressLine(std::ostream& out, bool shown, TProgress::TNow now) : out_(out) {
    if (shown) {
        progress_ = TProgress([this](const TProgress& progress) { draw(progress); }, Interval,
                              std::move(now));
    }
}

TProgressLine::~TProgressLine() {
    clear();
}

void TProgressLine::clear() {
    if (!shownText_.empty()) {
        shownText_.clear();
        out_ << '\r' << EraseToLineEnd << std::flush;
    }
}

void TProgressLine::draw(const TProgress& progress) {
    std::string text = progressText(progress);
    if (text.empty() || text == shownText_) {
        return;
    }
    out_ << ('\r' + text + std::string(EraseToLineEnd)) << std::flush;
    shownText_ = std::move(text);
}

} // namespace kj::cli
