#pragma once

#include "css/site_crawl.h"
#include "platform/file_existence.h"
#include "types/string_list.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <string>
#include <vector>

namespace kj {

// The pages a crawl has found and not read yet, the last found read first, each handed out with
// its text. Pages are told by their number in the crawl's list of names, which only grows.
//
// With read-ahead, a second thread reads the files of the pages nearest the top while the crawl
// scans, so that the crawl finds most texts read when it comes to them: reading a small file
// costs several system calls, about as much as scanning it. The texts are those ReadWholeFile
// gives; the thread takes regular files of up to a slot's size and leaves every other file, and
// every file it cannot read, to the crawl, which then reads it itself and meets any error in the
// crawl's own order. It reads only the pages nearest the top (View) and holds at most Slots
// texts of up to SlotBytes; a page that later pushes bury keeps its text until a page nearer the
// top needs the slot.
class TPageStack {
public:
    // Every text read by readPage when its page is popped, in popping order, so that readPage
    // sees the crawl as it goes.
    TPageStack(const TStringList& names, const TPageReader& readPage);
    // Texts as ReadWholeFile gives them, read ahead. Where no thread can be started, each text
    // is read when its page is popped.
    explicit TPageStack(const TStringList& names);
    TPageStack(const TPageStack&) = delete;
    TPageStack& operator=(const TPageStack&) = delete;
    // Waits for a read in flight.
    ~TPageStack();

    void push(std::int32_t page);
    bool empty() const { return entries_.empty(); }
    // The page on top, taken off, and its text; for a text read ahead, also a look at the page's
    // directory taken just after the text was read, for TFileExistence::newMoment.
    std::int32_t pop(std::string& text, std::optional<TDirectoryLook>& directoryLook);

    // The reader reads the pages this near the top: the crawl reads them soon, unless the pages
    // it finds meanwhile bury them.
    static constexpr std::size_t View = 64;
    // Texts read ahead, at least one per page in view: then a page in view always finds a slot,
    // freed by a page buried below the view if need be (the pages in view hold all slots but the
    // one that page lacks at most). Buried pages keep their texts until the view's pages need
    // their slots.
    static constexpr std::size_t Slots = 256;
    // Most pages of a site are smaller; a larger one the crawl reads itself.
    static constexpr std::size_t SlotBytes = std::size_t{64} * 1024;
    // The memory that read-ahead takes for texts not yet popped, beside the crawl's own; touched
    // only as far as texts fill it.
    static constexpr std::size_t ReadAheadBytes = Slots * SlotBytes;

private:
    enum class TState : std::uint8_t {
        Waiting,   // for the reader or the crawl
        Reading,   // by the reader, now
        Ready,     // in its slot
        LeftToPop, // the reader could not read it
    };
    struct TEntry {
        std::int32_t Page;
        std::int32_t Slot;
        TState State;
    };

    void start();
    static void* readerMain(void* self);
    void readAhead();
    // The position of the topmost page in view that waits for the reader.
    std::optional<std::size_t> nextForReader();
    std::optional<std::size_t> waitForWork(std::unique_lock<std::mutex>& lock);
    // A slot for the page at position: a free one, or the slot of the deepest page read.
    std::int32_t slotFor(std::size_t position);
    void releaseSlot(std::int32_t slot);
    void keepName(std::size_t position);
    void wakeReaderIfIdle();
    std::unique_lock<std::mutex> lockSoon();
    void spinWhileReading(std::unique_lock<std::mutex>& lock);
    char* slotText(std::int32_t slot) const;

    const TStringList& names_;
    const TPageReader* readPage_;
    std::vector<TEntry> entries_;

    // Shared with the reader: the mutex guards entries_ and the members below, with two
    // exceptions. The atomics are also read without it, by a thread that spins on them; a slot's
    // bytes are written without it by the reader, while the slot's page is in reading and so
    // neither popped nor given up.
    std::mutex mutex_;
    std::condition_variable readerWake_;
    std::condition_variable popperWake_;
    bool reading_ = false;
    std::atomic<bool> stopping_{false};
    bool readerIdle_ = false;
    bool popperWaiting_ = false;
    std::atomic<std::size_t> waitingInView_{0}; // of the pages nearest the top, those Waiting
    std::atomic<std::uint64_t> readsDone_{0};   // for the crawl to spin on
    pthread_t reader_{};
    std::unique_ptr<char[]> slots_;
    std::vector<std::uint32_t> slotLengths_;
    std::vector<TDirectoryLook> slotLooks_;
    std::vector<std::size_t> slotOwners_; // the stack position of each used slot's page
    std::vector<std::int32_t> freeSlots_;
    // The names of the pages nearest the top, by stack position modulo their number: the reader
    // may not look at names_, which the crawl's thread changes.
    std::vector<std::string> viewNames_;
    std::string readerName_;
    std::string readerDirectory_;
};

} // namespace kj
