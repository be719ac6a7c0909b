/*
 * Gathers appended bytes in a string and moves them to a memfd when the next piece would take that
 * string past one mebibyte. The content is the first written_ bytes of the file followed by the
 * buffer, so the buffer has to be flushed before anything else goes to the file. Reading replays
 * that order and uses pread, which leaves the descriptor's write position alone, so appending can
 * go on after a read.
 */
#include "platform/memory_file.h"

#include "types/error.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace kj {

namespace {

constexpr std::size_t BlockSize = std::size_t{1} << 20U;

} // namespace

TMemoryFile::TMemoryFile(TMemoryFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), written_(std::exchange(other.written_, 0)),
      buffer_(std::move(other.buffer_)) {
    // A moved-from string may still hold characters; clearing it makes the source's size() 0, in
    // step with its fd_ and written_.
    other.buffer_.clear();
}

TMemoryFile& TMemoryFile::operator=(TMemoryFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
        written_ = std::exchange(other.written_, 0);
        buffer_ = std::move(other.buffer_);
        other.buffer_.clear();
    }
    return *this;
}

TMemoryFile::~TMemoryFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void TMemoryFile::append(std::string_view bytes) {
    // With 1,000,000 bytes buffered, a piece of 100,000 would pass 1,048,576, so the buffer goes
    // out and the piece starts the next one. A sum of exactly 1,048,576 still stays in the buffer.
    if (buffer_.size() + bytes.size() > BlockSize) {
        flush();
        if (bytes.size() >= BlockSize) {
            writeOut(bytes); // a huge piece goes out without a copy
            return;
        }
    }
    if (buffer_.capacity() < BlockSize) {
        // The buffer grows with the text until it reaches its full size once.
        buffer_.reserve(
            std::min(BlockSize, std::max(buffer_.size() + bytes.size(), 2 * buffer_.capacity())));
    }
    buffer_ += bytes;
}

void TMemoryFile::flush() {
    writeOut(buffer_);
    buffer_.clear();
}

void TMemoryFile::writeOut(std::string_view bytes) {
    if (bytes.empty()) {
        return;
    }
    if (fd_ < 0) {
        // The file is made at the first non-empty write, so flushing an empty buffer creates none.
        fd_ = ::memfd_create("knotenjagd", MFD_CLOEXEC);
        if (fd_ < 0) {
            throw errors::outOfMemory();
        }
    }
    while (!bytes.empty()) {
        const ::ssize_t done = ::write(fd_, bytes.data(), bytes.size());
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw errors::outOfMemory();
        }
        // write() may take fewer bytes than offered; the loop goes on with the rest, and written_
        // counts just what has arrived.
        bytes.remove_prefix(static_cast<std::size_t>(done));
        written_ += static_cast<std::size_t>(done);
    }
}

std::size_t TMemoryFile::reservedBytes() const {
    const auto pageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // The file's part is rounded up to whole pages: with pages of 4096, 5000 written bytes count
    // as 8192.
    return (written_ + pageSize - 1) / pageSize * pageSize + buffer_.capacity();
}

void TMemoryFile::clear() {
    if (fd_ >= 0) {
        ::close(fd_); // its pages go with it
        fd_ = -1;
    }
    written_ = 0;
    buffer_.clear();
}

// The view handed to block points into a string that the next round overwrites, so block must copy
// what it wants to keep.
void TMemoryFile::readBlocks(const std::function<void(std::string_view)>& block,
                             bool release) const {
    std::string piece;
    for (std::size_t offset = 0; offset < written_;) {
        piece.resize(std::min(BlockSize, written_ - offset));
        std::size_t filled = 0;
        while (filled < piece.size()) {
            const ::ssize_t done = ::pread(fd_, piece.data() + filled, piece.size() - filled,
                                           static_cast<::off_t>(offset + filled));
            if (done < 0 && errno == EINTR) {
                continue;
            }
            // A result of 0 means the file ends before written_; going on would loop forever.
            if (done <= 0) {
                throw errors::outOfMemory();
            }
            filled += static_cast<std::size_t>(done);
        }
        block(piece);
        if (release) {
            // Only an economy: where the system cannot punch holes the file keeps its pages
            // until it is closed.
            ::fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE,
                        static_cast<::off_t>(offset), static_cast<::off_t>(piece.size()));
        }
        offset += piece.size();
    }
    if (!buffer_.empty()) {
        block(buffer_);
    }
}

void TMemoryFile::read(const std::function<void(std::string_view)>& block) const {
    readBlocks(block, false);
}

void TMemoryFile::consume(const std::function<void(std::string_view)>& block) {
    // The destructor runs on a normal return and when block or a read raises, so the file is
    // cleared either way.
    struct TClearAtEnd {
        TMemoryFile& File;
        ~TClearAtEnd() { File.clear(); }
    } clearAtEnd{*this};
    readBlocks(block, true);
}

std::string TMemoryFile::bytes() const {
    std::string all;
    all.reserve(size());
    read([&all](std::string_view block) { all += block; });
    return all;
}

} // namespace kj
