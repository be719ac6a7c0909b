#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace kj {

// Bytes kept in an unnamed file in memory (the system's memfd) instead of the process's own pages.
// Each fresh page a process writes costs a page fault and the system's zeroing of the page, which
// for hundreds of megabytes costs more than making them; bytes handed to the file with write()
// take neither. The bytes gather in a buffer of a mebibyte first, so a short text never makes a
// file at all. The file's pages are the system's memory all the same, but not part of the
// process's resident set. Every failure to make, write or read the file raises "Zu wenig
// Arbeitsspeicher" (errors::outOfMemory()): the file lives in memory, and that is what runs out.
class TMemoryFile {
public:
    TMemoryFile() = default;
    TMemoryFile(TMemoryFile&& other) noexcept;
    TMemoryFile& operator=(TMemoryFile&& other) noexcept;
    TMemoryFile(const TMemoryFile&) = delete;
    TMemoryFile& operator=(const TMemoryFile&) = delete;
    ~TMemoryFile();

    void append(std::string_view bytes);
    std::size_t size() const { return written_ + buffer_.size(); }
    // Memory held: the file's pages and the buffer.
    std::size_t reservedBytes() const;
    void clear();

    // Hands the bytes to block in order, a mebibyte or less at a time.
    void read(const std::function<void(std::string_view)>& block) const;
    // The same, and each block's memory goes back to the system once block has returned, so that
    // what is made of the bytes and the bytes need little more memory than one of them. The file
    // is empty afterwards, also when block raises.
    void consume(const std::function<void(std::string_view)>& block);
    // All the bytes in one string.
    std::string bytes() const;

private:
    void flush();
    void writeOut(std::string_view bytes);
    void readBlocks(const std::function<void(std::string_view)>& block, bool release) const;

    int fd_ = -1;
    std::size_t written_ = 0; // bytes in the file
    std::string buffer_;      // bytes after them, not yet written
};

} // namespace kj
