#include "css/page_stack.h"

#include "css/link_scan.h"
#include "platform/file_reading.h"
#include "types/checked.h"

#include <climits>
#include <csignal>
#include <limits>

namespace kj {

namespace {

// The idle reader is woken once this many pages in view wait for it: waking it costs a system
// call, which is what it saves per page.
constexpr std::size_t WakeAt = 8;
// How long a thread that waits for the other spins before it sleeps: about as long as a page
// takes, so that neither pays a system call to wake the other while both keep busy.
constexpr int SpinRounds = 2000;
// How long the reader, finding nothing to read, spins before it sleeps: the crawl finds new pages
// every few microseconds while it runs, and a sleeping reader misses them.
constexpr int IdleSpinRounds = 20000;
constexpr std::size_t NoOwner = std::numeric_limits<std::size_t>::max();
// The reader calls little beyond read(2).
constexpr std::size_t ReaderStackBytes = std::size_t{256} * 1024;

// One round of spinning, as light on the core (and on a sibling thread of it) as the processor
// allows.
void spinOnce() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

} // namespace

TPageStack::TPageStack(const TStringList& names, const TPageReader& readPage)
    : names_(names), readPage_(&readPage) {}

TPageStack::TPageStack(const TStringList& names) : names_(names), readPage_(nullptr) {
    start();
}

TPageStack::~TPageStack() {
    if (!reading_) {
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        stopping_.store(true, std::memory_order_relaxed);
    }
    readerWake_.notify_one();
    ::pthread_join(reader_, nullptr);
}

void TPageStack::start() {
    // Allocated here and never by the reader, so that the reader gets no memory arena of its
    // own (which would reserve address space beyond what the crawl needs).
    slots_ = std::make_unique_for_overwrite<char[]>(Slots * SlotBytes);
    slotLengths_.assign(Slots, 0);
    slotLooks_.assign(Slots, {});
    slotOwners_.assign(Slots, NoOwner);
    for (std::size_t slot = Slots; slot > 0; --slot) {
        freeSlots_.push_back(static_cast<std::int32_t>(slot - 1));
    }
    viewNames_.assign(View, {});
    readerName_.reserve(PATH_MAX);
    readerDirectory_.reserve(PATH_MAX);

    // The reader takes no signal, so that every handler runs where it would without it.
    sigset_t all{};
    sigset_t previous{};
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    pthread_attr_t attributes{};
    ::pthread_attr_init(&attributes);
    ::pthread_attr_setstacksize(&attributes, ReaderStackBytes);
    reading_ = ::pthread_create(&reader_, &attributes, &TPageStack::readerMain, this) == 0;
    ::pthread_attr_destroy(&attributes);
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (!reading_) {
        slots_.reset();
    }
}

void TPageStack::push(std::int32_t page) {
    if (!reading_) {
        entries_.push_back(TEntry{page, -1, TState::Waiting});
        return;
    }
    const std::unique_lock lock = lockSoon();
    if (entries_.size() >= View && at(entries_, entries_.size() - View).State == TState::Waiting) {
        waitingInView_.fetch_sub(1, std::memory_order_relaxed); // goes out of view
    }
    entries_.push_back(TEntry{page, -1, TState::Waiting});
    waitingInView_.fetch_add(1, std::memory_order_relaxed);
    keepName(entries_.size() - 1);
    wakeReaderIfIdle();
}

std::int32_t TPageStack::pop(std::string& text, std::optional<TDirectoryLook>& directoryLook) {
    directoryLook.reset();
    if (!reading_) {
        const std::int32_t page = entries_.back().Page;
        entries_.pop_back();
        const std::string& name = names_[page];
        text = readPage_ != nullptr ? (*readPage_)(name) : ReadWholeFile(name);
        return page;
    }
    std::unique_lock lock = lockSoon();
    if (entries_.back().State == TState::Reading) {
        spinWhileReading(lock);
    }
    while (entries_.back().State == TState::Reading) {
        popperWaiting_ = true;
        popperWake_.wait(lock);
    }
    popperWaiting_ = false;
    const TEntry top = entries_.back();
    const bool ready = top.State == TState::Ready;
    if (ready) {
        text.assign(slotText(top.Slot), at(slotLengths_, top.Slot));
        directoryLook = at(slotLooks_, top.Slot);
        releaseSlot(top.Slot);
    }
    if (top.State == TState::Waiting) {
        waitingInView_.fetch_sub(1, std::memory_order_relaxed);
    }
    entries_.pop_back();
    if (entries_.size() >= View) {
        const std::size_t comesIntoView = entries_.size() - View;
        keepName(comesIntoView);
        if (at(entries_, comesIntoView).State == TState::Waiting) {
            waitingInView_.fetch_add(1, std::memory_order_relaxed);
        }
    }
    wakeReaderIfIdle();
    lock.unlock();
    if (!ready) {
        text = ReadWholeFile(names_[top.Page]);
    }
    return top.Page;
}

void* TPageStack::readerMain(void* self) {
    ::pthread_setname_np(::pthread_self(), "vorlesen"); // as tools show it
    static_cast<TPageStack*>(self)->readAhead();
    return nullptr;
}

void TPageStack::readAhead() {
    std::unique_lock lock = lockSoon();
    for (;;) {
        const std::optional<std::size_t> next = waitForWork(lock);
        if (!next) {
            return;
        }
        const std::size_t position = *next;
        const std::string& name = at(viewNames_, position % View);
        waitingInView_.fetch_sub(1, std::memory_order_relaxed);
        TEntry& entry = at(entries_, position);
        if (name.size() >= PATH_MAX || !isFileName(name)) {
            entry.State = TState::LeftToPop; // no file the system can open
            continue;
        }
        readerName_.assign(name); // within its capacity: the reader allocates nothing
        const std::int32_t slot = slotFor(position);
        entry = TEntry{entry.Page, slot, TState::Reading};
        lock.unlock();
        const std::optional<std::size_t> length =
            readRegularFileInto(readerName_.c_str(), {slotText(slot), SlotBytes});
        // The look that the crawl would take at the page's directory after reading the page.
        readerDirectory_.assign(directoryToLookAt(directoryPart(readerName_)));
        const TDirectoryLook look = lookAtDirectory(readerDirectory_.c_str());
        lock = lockSoon();
        // Still at its position: the crawl waits for a page in reading instead of popping it.
        TEntry& read = at(entries_, position);
        if (length) {
            at(slotLengths_, slot) = static_cast<std::uint32_t>(*length);
            at(slotLooks_, slot) = look;
            read.State = TState::Ready;
        } else {
            releaseSlot(slot);
            read = TEntry{read.Page, -1, TState::LeftToPop};
        }
        readsDone_.fetch_add(1, std::memory_order_release);
        if (popperWaiting_) {
            popperWake_.notify_one();
        }
    }
}

std::optional<std::size_t> TPageStack::waitForWork(std::unique_lock<std::mutex>& lock) {
    std::optional<std::size_t> work = nextForReader();
    if (!work && !stopping_) {
        // Without the lock, so that the crawl pushes and pops freely meanwhile.
        lock.unlock();
        for (int round = 0;
             round < IdleSpinRounds && waitingInView_.load(std::memory_order_relaxed) == 0 &&
             !stopping_.load(std::memory_order_relaxed);
             ++round) {
            spinOnce();
        }
        lock = lockSoon();
        while (!stopping_ && !(work = nextForReader())) {
            readerIdle_ = true;
            readerWake_.wait(lock);
            readerIdle_ = false;
        }
    }
    return stopping_ ? std::nullopt : work;
}

std::optional<std::size_t> TPageStack::nextForReader() {
    if (waitingInView_.load(std::memory_order_relaxed) == 0) {
        return std::nullopt;
    }
    const std::size_t viewStart = entries_.size() > View ? entries_.size() - View : 0;
    for (std::size_t position = entries_.size(); position > viewStart; --position) {
        if (at(entries_, position - 1).State == TState::Waiting) {
            return position - 1;
        }
    }
    return std::nullopt;
}

std::int32_t TPageStack::slotFor(std::size_t position) {
    if (freeSlots_.empty()) {
        // Every slot is taken, at least one by a page below the view: the deepest gives its text
        // up, to be read again when it comes into view.
        std::int32_t deepest = 0;
        for (std::int32_t slot = 1; slot < static_cast<std::int32_t>(Slots); ++slot) {
            if (at(slotOwners_, slot) < at(slotOwners_, deepest)) {
                deepest = slot;
            }
        }
        TEntry& buried = at(entries_, at(slotOwners_, deepest));
        buried = TEntry{buried.Page, -1, TState::Waiting};
        at(slotOwners_, deepest) = NoOwner;
        freeSlots_.push_back(deepest);
    }
    const std::int32_t slot = freeSlots_.back();
    freeSlots_.pop_back();
    at(slotOwners_, slot) = position;
    return slot;
}

void TPageStack::releaseSlot(std::int32_t slot) {
    at(slotOwners_, slot) = NoOwner;
    freeSlots_.push_back(slot);
}

void TPageStack::keepName(std::size_t position) {
    at(viewNames_, position % View) = names_[at(entries_, position).Page];
}

std::unique_lock<std::mutex> TPageStack::lockSoon() {
    // Each holds the lock for a moment: spinning is cheaper than the system calls of sleeping.
    for (int round = 0; round < SpinRounds; ++round) {
        if (mutex_.try_lock()) {
            return std::unique_lock(mutex_, std::adopt_lock);
        }
        spinOnce();
    }
    return std::unique_lock(mutex_);
}

void TPageStack::spinWhileReading(std::unique_lock<std::mutex>& lock) {
    const std::uint64_t seen = readsDone_.load(std::memory_order_acquire);
    lock.unlock();
    for (int round = 0; round < SpinRounds && readsDone_.load(std::memory_order_acquire) == seen;
         ++round) {
        spinOnce();
    }
    lock = lockSoon();
}

void TPageStack::wakeReaderIfIdle() {
    if (readerIdle_ && waitingInView_.load(std::memory_order_relaxed) >= WakeAt) {
        readerWake_.notify_one();
    }
}

char* TPageStack::slotText(std::int32_t slot) const {
    return slots_.get() + static_cast<std::size_t>(slot) * SlotBytes;
}

} // namespace kj
