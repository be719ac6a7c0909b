#include "crawl/page_queue.h"

#include "platform/file_reading.h"
#include "types/checked.h"

#include <algorithm>
#include <climits>
#include <csignal>

namespace kj {

namespace {

// The reader calls little beyond read(2).
constexpr std::size_t ReaderStackBytes = std::size_t{256} * 1024;

} // namespace

TPageQueue::TPageQueue() {
    start();
}

TPageQueue::~TPageQueue() {
    if (!reading_) {
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    readerWake_.notify_one();
    ::pthread_join(reader_, nullptr);
}

void TPageQueue::start() {
    // Allocated here and never by the reader, so that the reader gets no memory arena of its
    // own (which would reserve address space beyond what the caller needs).
    slots_ = std::make_unique_for_overwrite<char[]>(Slots * SlotBytes);
    slotLengths_.assign(Slots, 0);
    slotLooks_.assign(Slots, {});
    for (TReadNames* names : {&readerNames_, &popperNames_}) {
        names->File.reserve(PATH_MAX);
        names->Directory.reserve(PATH_MAX);
    }

    // The reader takes no signal, so that every handler runs where it would without it.
    sigset_t all{};
    sigset_t previous{};
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    pthread_attr_t attributes{};
    ::pthread_attr_init(&attributes);
    ::pthread_attr_setstacksize(&attributes, ReaderStackBytes);
    reading_ = ::pthread_create(&reader_, &attributes, &TPageQueue::readerMain, this) == 0;
    ::pthread_attr_destroy(&attributes);
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (!reading_) {
        slots_.reset();
    }
}

void TPageQueue::push(std::int32_t page, std::string name) {
    if (!reading_) {
        entries_.push_back(TEntry{page, TState::Waiting, std::move(name)});
        return;
    }
    const std::lock_guard lock(mutex_);
    entries_.push_back(TEntry{page, TState::Waiting, std::move(name)});
    ++pushed_;
    if (readerIdle_) {
        readerWake_.notify_one();
    }
}

std::int32_t TPageQueue::pop(std::string& text, std::optional<TDirectoryLook>& readAhead) {
    readAhead.reset();
    if (!reading_) {
        const std::int32_t page = entries_.front().Page;
        entries_.pop_front();
        return page;
    }
    std::unique_lock lock(mutex_);
    const std::uint64_t position = popped_;
    if (nextToRead_ == position) {
        ++nextToRead_; // the reader is behind: the caller reads this page itself
    }
    while (entries_.front().State == TState::Reading) {
        // Rather than wait, the caller reads the next page itself, so that both read while
        // reading is what holds the work up.
        if (readable() > 0) {
            readClaimed(nextToRead_++, popperNames_, lock);
        } else {
            popperWaiting_ = true;
            popperWake_.wait(lock);
            popperWaiting_ = false;
        }
    }
    const TEntry& first = entries_.front();
    if (first.State == TState::Ready) {
        const std::size_t slot = position % Slots;
        text.assign(slotText(position), at(slotLengths_, slot));
        readAhead = at(slotLooks_, slot);
    }
    const std::int32_t page = first.Page;
    entries_.pop_front();
    ++popped_;
    // A slot is free now, which may be what the reader waits for.
    if (readerIdle_ && readable() > 0) {
        readerWake_.notify_one();
    }
    return page;
}

void* TPageQueue::readerMain(void* self) {
    ::pthread_setname_np(::pthread_self(), "vorlesen"); // as tools show it
    static_cast<TPageQueue*>(self)->readAhead();
    return nullptr;
}

void TPageQueue::readAhead() {
    std::unique_lock lock(mutex_);
    for (;;) {
        const std::optional<std::uint64_t> next = waitForWork(lock);
        if (!next) {
            return;
        }
        readClaimed(*next, readerNames_, lock);
    }
}

void TPageQueue::readClaimed(std::uint64_t position, TReadNames& names,
                             std::unique_lock<std::mutex>& lock) {
    TEntry& entry = entryAt(position);
    if (entry.Name.size() >= PATH_MAX || !isFileName(entry.Name)) {
        entry.State = TState::LeftToPop; // no file the system can open
        return;
    }
    names.File.assign(entry.Name); // within its capacity: the reader allocates nothing
    entry.State = TState::Reading;
    lock.unlock();
    const std::optional<std::size_t> length =
        readRegularFileInto(names.File.c_str(), {slotText(position), SlotBytes});
    // The look that the caller would take at the page's directory after reading the page.
    names.Directory.assign(directoryToLookAt(directoryPart(names.File)));
    const TDirectoryLook look = lookAtDirectory(names.Directory.c_str());
    lock.lock();
    finishRead(position, length, look);
}

void TPageQueue::finishRead(std::uint64_t position, std::optional<std::size_t> length,
                            const TDirectoryLook& look) {
    // Still in line: the caller waits for a page in reading instead of taking it.
    TEntry& read = entryAt(position);
    if (length) {
        at(slotLengths_, position % Slots) = static_cast<std::uint32_t>(*length);
        at(slotLooks_, position % Slots) = look;
        read.State = TState::Ready;
    } else {
        read.State = TState::LeftToPop;
    }
    if (popperWaiting_) {
        popperWake_.notify_one();
    }
}

std::optional<std::uint64_t> TPageQueue::waitForWork(std::unique_lock<std::mutex>& lock) {
    while (!stopping_ && readable() == 0) {
        readerIdle_ = true;
        readerWake_.wait(lock);
        readerIdle_ = false;
    }
    if (stopping_) {
        return std::nullopt;
    }
    return nextToRead_++;
}

std::size_t TPageQueue::readable() const {
    const std::uint64_t next = std::max(nextToRead_, popped_);
    const std::uint64_t waiting = pushed_ - next;
    const std::uint64_t freeSlots = Slots - (next - popped_);
    return static_cast<std::size_t>(std::min(waiting, freeSlots));
}

TPageQueue::TEntry& TPageQueue::entryAt(std::uint64_t position) {
    return at(entries_, static_cast<std::size_t>(position - popped_));
}

char* TPageQueue::slotText(std::uint64_t position) const {
    return slots_.get() + static_cast<std::size_t>(position % Slots) * SlotBytes;
}

} // namespace kj
