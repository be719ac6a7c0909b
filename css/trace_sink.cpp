#include "css/trace_sink.h"

#include "types/error.h"
#include "types/huge_pages.h"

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

MemoryTrace::MemoryTrace(std::size_t bound) : bound_(bound) {}

void MemoryTrace::beginSearch() {
    chunks_.clear();
    size_ = 0;
    truncated_ = false;
}

void MemoryTrace::append(std::string_view bytes) {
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

void MemoryTrace::endSearch() {}

std::string MemoryTrace::text() const {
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

std::vector<std::string> MemoryTrace::takePieces() {
    std::vector<std::string> pieces = std::move(chunks_);
    if (truncated_) {
        pieces.emplace_back(CutMark);
    }
    MemoryTrace::beginSearch();
    return pieces;
}

std::size_t MemoryTrace::size() const {
    return size_ + (truncated_ ? CutMark.size() : 0);
}

std::size_t MemoryTrace::reservedBytes() const {
    std::size_t reserved = chunks_.capacity() * sizeof(std::string);
    for (const std::string& chunk : chunks_) {
        reserved += chunk.capacity();
    }
    return reserved;
}

ClipboardTrace::ClipboardTrace(Clipboard& clipboard, std::size_t bound)
    : MemoryTrace(bound), clipboard_(clipboard) {}

void ClipboardTrace::beginSearch() {
    clipboard_.releaseText();
    MemoryTrace::beginSearch();
}

void ClipboardTrace::endSearch() {
    MemoryTrace::endSearch();
    clipboard_.setText(takePieces());
}

FileTrace::FileTrace(std::string fileName) : fileName_(std::move(fileName)) {}

void FileTrace::open() {
    file_.reset(); // a search that never ended leaves nothing behind
    buffer_.clear();
    file_.emplace(fileName_);
    buffer_.reserve(FileBufferSize);
}

void FileTrace::beginSearch() {
    open();
}

void FileTrace::append(std::string_view bytes) {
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

void FileTrace::flush() {
    file_->write(buffer_);
    buffer_.clear();
}

void FileTrace::endSearch() {
    if (!file_) {
        open();
    }
    flush();
    file_->commit();
    file_.reset();
}

} // namespace kj
