#pragma once

#include "platform/progress.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace kj::cli {

// Whether a command keeps a progress line: only on a terminal that can erase a line (TERM is not
// "dumb"), so that scripts and pipes get exactly the command's own bytes, and not when the user
// asked for quiet.
bool progressShown(bool quiet);

// The text cut to fit a terminal line of this many columns without touching its last column,
// where a terminal may wrap: a line that wraps cannot be erased by going back to its start. Cut
// between characters (UTF-8), each taking one column; 0 columns is a width not known, which
// cuts nothing.
std::string fitToColumns(std::string_view text, std::size_t columns);

// The columns of the terminal on standard error, 0 when not known.
std::size_t standardErrorColumns();

// One line on a terminal that shows a command's progress, redrawn in place: carriage return,
// the text, and the rest of the terminal line erased. It must be cleared before anything else
// is printed to that terminal, and is cleared when the command ends on any path. The line on
// std::cerr fits the width of standard error's terminal, asked anew at each drawing (the window
// may be resized), and is erased by installSignalCleanup()'s handler when a signal ends the
// program.
class TProgressLine {
public:
    static constexpr std::chrono::milliseconds Interval{100};
    using TColumns = std::function<std::size_t()>;

    // shown false: the line never writes a byte, and its progress only counts. columns: the
    // terminal's width, by default standard error's for std::cerr and none known otherwise.
    TProgressLine(std::ostream& out, bool shown, TProgress::TNow now = TProgress::TClock::now,
                  TColumns columns = {});
    TProgressLine(const TProgressLine&) = delete;
    TProgressLine& operator=(const TProgressLine&) = delete;
    ~TProgressLine();

    TProgress& progress() { return progress_; }
    // Erases the line if it shows anything; the next telling draws it anew.
    void clear();

private:
    void draw(const TProgress& progress);

    std::ostream& out_;
    bool onStandardError_;
    TColumns columns_;
    std::string shownText_; // empty while nothing is on the terminal line
    TProgress progress_;
};

} // namespace kj::cli
