#include "css/trace_sink.h"

#include "types/error.h"
#include "types/huge_pages.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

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

void ClipboardTrace::endSearch() {
    MemoryTrace::endSearch();
    clipboard_.setText(text());
}

FileTrace::FileTrace(std::string fileName) : fileName_(std::move(fileName)) {}

FileTrace::~FileTrace() {
    // Only a search that ended with an error leaves the file open; its trace is incomplete
    // anyway, and a destructor has no way to report a failed write.
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void FileTrace::open() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    buffer_.clear();
    fd_ = ::open(fileName_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        throw errors::fileCreate(fileName_);
    }
    buffer_.reserve(FileBufferSize);
}

void FileTrace::beginSearch() {
    open();
}

void FileTrace::append(std::string_view bytes) {
    if (fd_ < 0) {
        open(); // lines without a search of their own still start the file
    }
    if (buffer_.size() + bytes.size() > FileBufferSize) {
        flush();
        if (bytes.size() >= FileBufferSize) {
            writeAll(bytes); // a huge line goes out without a copy
            return;
        }
    }
    buffer_ += bytes;
}

void FileTrace::flush() {
    writeAll(buffer_);
    buffer_.clear();
}

void FileTrace::writeAll(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd_, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            throw errors::fileCreate(fileName_);
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
}

void FileTrace::endSearch() {
    if (fd_ < 0) {
        open();
    }
    flush();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        throw errors::fileCreate(fileName_);
    }
}

} // namespace kj
