/*
 * Sinks that carry a search's trace to memory, the clipboard or a file. Beginning a search drops
 * what an unfinished one left behind, and ending it is what publishes a clipboard or file trace.
 * The clipboard sink builds on the memory sink and gives its text away at the end.
 */
#include "css/trace_sink.h"

#include "types/error.h"

namespace kj {

namespace {

// Lines are gathered and written in blocks of this size.
constexpr std::size_t FileBufferSize = std::size_t{1} << 20U;

} // namespace

TMemoryTrace::TMemoryTrace(std::size_t bound) : bound_(bound) {}

void TMemoryTrace::beginSearch() {
    kept_.clear();
    truncated_ = false;
}

void TMemoryTrace::append(std::string_view bytes) {
    if (truncated_) {
        return;
    }
    // The kept size never exceeds the bound, so this subtraction cannot wrap, while adding the two
    // sizes could. With a bound of 10 and 8 bytes kept, a line of 2 still fits and a line of 3
    // cuts the trace.
    if (bytes.size() > bound_ - kept_.size()) {
        truncated_ = true;
        return;
    }
    kept_.append(bytes);
}

void TMemoryTrace::endSearch() {}

std::string TMemoryTrace::text() const {
    std::string whole = kept_.bytes();
    if (truncated_) {
        whole += CutMark;
    }
    return whole;
}

TMemoryFile TMemoryTrace::takeText() {
    TMemoryFile taken = std::move(kept_);
    if (truncated_) {
        taken.append(CutMark);
    }
    // Named with its class so that a clipboard trace does not run its own override here, which
    // would also release the clipboard's text.
    TMemoryTrace::beginSearch();
    return taken;
}

std::size_t TMemoryTrace::size() const {
    return kept_.size() + (truncated_ ? CutMark.size() : 0);
}

std::size_t TMemoryTrace::reservedBytes() const {
    return kept_.reservedBytes();
}

TClipboardTrace::TClipboardTrace(TClipboard& clipboard, std::size_t bound)
    : TMemoryTrace(bound), clipboard_(clipboard) {}

void TClipboardTrace::beginSearch() {
    clipboard_.releaseText();
    TMemoryTrace::beginSearch();
}

void TClipboardTrace::endSearch() {
    TMemoryTrace::endSearch();
    // Taking the text empties this sink first, so afterwards size() is 0 and truncated() is false,
    // even if setText throws.
    clipboard_.setText(takeText());
}

TFileTrace::TFileTrace(std::string fileName) : fileName_(std::move(fileName)) {}

void TFileTrace::open() {
    file_.reset(); // a search that never ended leaves nothing behind
    buffer_.clear();
    file_.emplace(fileName_);
    buffer_.reserve(FileBufferSize);
}

void TFileTrace::beginSearch() {
    open();
}

void TFileTrace::append(std::string_view bytes) {
    if (!file_) {
        open(); // lines without a search of their own still start the file
    }
    // Flushing before the new line keeps the lines in order and the buffer within its reserved
    // size.
    if (buffer_.size() + bytes.size() > FileBufferSize) {
        flush();
        if (bytes.size() >= FileBufferSize) {
            file_->write(bytes); // a huge line goes out without a copy
            return;
        }
    }
    buffer_ += bytes;
}

void TFileTrace::flush() {
    file_->write(buffer_);
    buffer_.clear();
}

void TFileTrace::endSearch() {
    // An end without a begin or a line still publishes a file, an empty one.
    if (!file_) {
        open();
    }
    flush();
    file_->commit();
    file_.reset();
}

} // namespace kj
