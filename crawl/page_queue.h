#pragma once

#include "platform/file_existence.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <string>
#include <vector>

namespace kj {

// Pages to read, first in first out, each handed out with its text where a second thread could
// read it ahead: reading a small file costs several system calls, about as much as scanning it,
// and with the pages in line known the two take turns on two cores instead of one after the
// other. The thread reads the pages next in line, up to Slots of them, as ReadWholeFile reads
// them; it takes regular files of up to SlotBytes and leaves every other file, and every file
// it cannot read, to the caller, who reads it in its own time and meets any error there.
class TPageQueue {
public:
    // Starts the reader; where no thread can be started, no text is read ahead.
    TPageQueue();
    TPageQueue(const TPageQueue&) = delete;
    TPageQueue& operator=(const TPageQueue&) = delete;
    // Waits for a read in flight.
    ~TPageQueue();

    void push(std::int32_t page, std::string name);
    bool empty() const { return entries_.empty(); }
    // The page first in line, taken off. Where its text was read ahead, text is that text and
    // readAhead a look at the page's directory taken just after the read, for
    // TFileExistence::newMoment; otherwise readAhead is empty and the page is the caller's to read.
    // While the first page is in reading, the caller reads the next ones ahead itself rather
    // than wait.
    std::int32_t pop(std::string& text, std::optional<TDirectoryLook>& readAhead);

    // Texts read ahead and not yet taken: enough for the reader to keep ahead of a caller that
    // scans pages about as fast as they are read.
    static constexpr std::size_t Slots = 64;
    // Most pages of a site are smaller; a larger one the caller reads itself.
    static constexpr std::size_t SlotBytes = std::size_t{64} * 1024;
    // The memory that read-ahead takes for texts, beside the caller's own.
    static constexpr std::size_t ReadAheadBytes = Slots * SlotBytes;

private:
    enum class TState : std::uint8_t {
        Waiting,   // for the reader or the caller
        Reading,   // ahead, now, by the reader or the caller
        Ready,     // in its slot
        LeftToPop, // could not be read ahead
    };
    struct TEntry {
        std::int32_t Page;
        TState State;
        std::string Name;
    };

    // A thread's buffers for the names it reads by.
    struct TReadNames {
        std::string File;
        std::string Directory;
    };

    void start();
    static void* readerMain(void* self);
    void readAhead();
    // The position in line of the next page for the reader, once there is one.
    std::optional<std::uint64_t> waitForWork(std::unique_lock<std::mutex>& lock);
    std::size_t readable() const;
    // Reads the page at position, which the calling thread has taken on, into its slot; the lock
    // is held before and after, not during the read.
    void readClaimed(std::uint64_t position, TReadNames& names, std::unique_lock<std::mutex>& lock);
    void finishRead(std::uint64_t position, std::optional<std::size_t> length,
                    const TDirectoryLook& look);
    TEntry& entryAt(std::uint64_t position);
    char* slotText(std::uint64_t position) const;

    // Shared with the reader: the mutex guards the members below, except a slot's bytes, which
    // the reader writes without it while the slot's page is in reading, and so not taken.
    std::mutex mutex_;
    std::condition_variable readerWake_;
    std::condition_variable popperWake_;
    std::deque<TEntry> entries_; // from position popped_ on
    std::uint64_t pushed_ = 0;
    std::uint64_t popped_ = 0;
    std::uint64_t nextToRead_ = 0; // the next position to read ahead, by either thread
    bool reading_ = false;
    bool stopping_ = false;
    bool readerIdle_ = false;
    bool popperWaiting_ = false;
    pthread_t reader_{};
    // A page's slot is its position modulo Slots: the reader reads at most Slots pages ahead.
    std::unique_ptr<char[]> slots_;
    std::vector<std::uint32_t> slotLengths_;
    std::vector<TDirectoryLook> slotLooks_;
    TReadNames readerNames_;
    TReadNames popperNames_;
};

} // namespace kj
