#include "css/trace_sink.h"

#include "platform/huge_pages.h"
#include "types/error.h"

#include <algorithm>

namespace kj {

namespace {

// A new chunk holds an eighth of what is kept so far: the unused tail of the last chunk then
// stays below an eighth of the trace, and a long trace needs few allocations.
constexpr std::size_t SmallestChunk = std::size_t{4} << 10U;
constexpr std::size_t LargestChunk = std::size_t{16} << 20U;

std::size_t chunkSizeFor(std::size_t kept) {
    return std::clamp(kept / 8, SmallestChunk, LargestChunk);
}

// Lines are gathered and written in blocks of this size.
constexpr std::size_t FileBufferSize = std::size_t{1} << 20U;

} // namespace

TMemoryTrace::TMemoryTrace(std::size_t bound) : bound_(bound) {}

void TMemoryTrace::beginSearch() {
    chunks_.clear();
    size_ = 0;
    truncated_ = false;
}

void TMemoryTrace::append(std::string_view bytes) {
    if (truncated_) {
        return;
    }
    if (bytes.size() > bound_ - size_) {
        truncated_ = true;
        return;
    }
    while (!bytes.empty()) {
        if (chunks_.empty() || chunks_.back().size() == chunks_.back().capacity()) {
            chunks_.emplace_back().reserve(chunkSizeFor(size_));
            preferHugePages(chunks_.back().data(), chunks_.back().capacity());
        }
        std::string& chunk = chunks_.back();
        const std::size_t room = std::min(chunk.capacity() - chunk.size(), bytes.size());
        chunk.append(bytes.substr(0, room));
        bytes.remove_prefix(room);
        size_ += room;
    }
}

void TMemoryTrace::endSearch() {}

std::string TMemoryTrace::text() const {
    std::string whole;
    whole.reserve(size());
    for (const std::string& chunk : chunks_) {
        whole += chunk;
    }
    if (truncated_) {
        whole += CutMark;
    }
    return whole;
}

std::vector<std::string> TMemoryTrace::takePieces() {
    std::vector<std::string> pieces = std::move(chunks_);
    if (truncated_) {
        pieces.emplace_back(CutMark);
    }
    TMemoryTrace::beginSearch();
    return pieces;
}

std::size_t TMemoryTrace::size() const {
    return size_ + (truncated_ ? CutMark.size() : 0);
}

std::size_t TMemoryTrace::reservedBytes() const {
    std::size_t reserved = chunks_.capacity() * sizeof(std::string);
    for (const std::string& chunk : chunks_) {
        reserved += chunk.capacity();
    }
    return reserved;
}

TClipboardTrace::TClipboardTrace(TClipboard& clipboard, std::size_t bound)
    : TMemoryTrace(bound), clipboard_(clipboard) {}

void TClipboardTrace::beginSearch() {
    clipboard_.releaseText();
    TMemoryTrace::beginSearch();
}

void TClipboardTrace::endSearch() {
    TMemoryTrace::endSearch();
    clipboard_.setText(takePieces());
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
    if (!file_) {
        open();
    }
    flush();
    file_->commit();
    file_.reset();
}

} // namespace kj
