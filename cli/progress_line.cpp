/*
 * Draws a command's progress over itself on one terminal line. Each drawing fits the text to the
 * current width, and shownText_ remembers what stands there, so that an unchanged text is not
 * written again and clear knows whether there is anything to erase. On std::cerr,
 * setProgressLineShown is kept in step with it.
 */
#include "cli/progress_line.h"

#include "platform/signal_cleanup.h"
#include "types/messages.h"

#include <cstdlib>
#include <iostream>
#include <string_view>
#include <sys/ioctl.h>
#include <unistd.h>

namespace kj::cli {

namespace {

// Written after the text, it removes what a longer text before it left on the line.
constexpr std::string_view EraseToLineEnd = "\x1b[K";

} // namespace

std::string fitToColumns(std::string_view text, std::size_t columns) {
    if (columns == 0) {
        return std::string(text);
    }
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool continuation = (byte & 0xC0U) == 0x80U;
        // Stops at the start of the character that would fill the last column: "abcdef" in 4
        // columns gives "abc", while "abc" stays whole.
        if (!continuation && ++characters == columns) {
            return std::string(text.substr(0, i)); // the last column stays free
        }
    }
    return std::string(text);
}

std::size_t standardErrorColumns() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) {
        return 0;
    }
    return size.ws_col;
}

bool progressShown(bool quiet) {
    // A terminal that calls itself dumb (an editor's shell buffer) knows no erasing.
    const char* terminal = std::getenv("TERM");
    const bool dumb = terminal != nullptr && std::string_view(terminal) == "dumb";
    return !quiet && !dumb && ::isatty(STDERR_FILENO) == 1;
}

TProgressLine::TProgressLine(std::ostream& out, bool shown, TProgress::TNow now, TColumns columns)
    : out_(out), onStandardError_(&out == &std::cerr), columns_(std::move(columns)) {
    if (!columns_) {
        columns_ = onStandardError_ ? TColumns(standardErrorColumns)
                                    : TColumns([] { return std::size_t{0}; });
    }
    if (shown) {
        // The callback holds this, so the object must stay where it was built; copying is deleted
        // for that reason.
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
        // Reset only after the erasing is flushed, so a signal in between still finds the line
        // marked as shown.
        if (onStandardError_) {
            setProgressLineShown(false);
        }
    }
}

void TProgressLine::draw(const TProgress& progress) {
    std::string text = fitToColumns(progressText(progress), columns_());
    // An empty text, as a width of 1 gives, leaves the line as it was.
    if (text.empty() || text == shownText_) {
        return;
    }
    if (onStandardError_) {
        setProgressLineShown(true); // before the first byte: a signal may come amid the text
    }
    out_ << ('\r' + text + std::string(EraseToLineEnd)) << std::flush;
    shownText_ = std::move(text);
}

} // namespace kj::cli
