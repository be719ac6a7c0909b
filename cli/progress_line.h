#pragma once

#include "platform/progress.h"

#include <chrono>
#include <ostream>
#include <string>

namespace kj::cli {

// The German text of the progress line for where the work stands.
std::string progressText(const TProgress& progress);

// Whether a command keeps a progress line: only on a terminal that can erase a line (TERM is not
// "dumb"), so that scripts and pipes get exactly the command's own bytes, and not when the user
// asked for quiet.
bool progressShown(bool quiet);

// One line on a terminal that shows a command's progress, redrawn in place: carriage return,
// the text, and the rest of the terminal line erased. It must be cleared before anything else
// is printed to that terminal, and is cleared when the command ends on any path.
class TProgressLine {
public:
    static constexpr std::chrono::milliseconds Interval{100};

    // shown false: the line never writes a byte, and its progress only counts.
    TProgressLine(std::ostream& out, bool shown, TProgress::TNow now = TProgress::TClock::now);
    TProgressLine(const TProgressLine&) = delete;
    TProgressLine& operator=(const TProgressLine&) = delete;
    ~TProgressLine();

    TProgress& progress() { return progress_; }
    // Erases the line if it shows anything; the next telling draws it anew.
    void clear();

private:
    void draw(const TProgress& progress);

    std::ostream& out_;
    std::string shownText_; // empty while nothing is on the terminal line
    TProgress progress_;
};

} // namespace kj::cli
