#include "platform/signal_cleanup.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstddef>
#include <unistd.h>

namespace kj {

// Everything the handler reads is in a fixed table and in lock-free atomics: nothing it touches
// is allocated, locked or half-written when a signal comes.
struct TTemporarySlot {
    static constexpr int Free = 0;
    static constexpr int Filling = 1; // taken; the handler leaves it alone until it is Live
    static constexpr int Live = 2;

    std::atomic<int> State{Free};
    int Folder = -1;
    std::array<char, NAME_MAX + 1> Name{};
};

namespace {

static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

// Each writer holds one name at a time, and a command has few writers open at once (a trace and
// a page); more room costs the handler nothing.
std::array<TTemporarySlot, 32> slots;
std::atomic<bool> progressLineShown{false};

constexpr std::array<int, 3> EndingSignals = {SIGINT, SIGTERM, SIGHUP};

extern "C" void cleanUpAndEnd(int signal) {
    const int savedErrno = errno;
    for (TTemporarySlot& slot : slots) {
        if (slot.State.load(std::memory_order_acquire) == TTemporarySlot::Live) {
            ::unlinkat(slot.Folder, slot.Name.data(), 0);
        }
    }
    if (progressLineShown.load()) {
        static constexpr char Erase[] = "\r\x1b[K";
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, Erase, sizeof Erase - 1);
    }
    // The signal is blocked while its handler runs: raised again with its default action, it
    // ends the program as soon as the handler returns, with the status the caller expects.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
    errno = savedErrno;
}

} // namespace

void installSignalCleanup() {
    std::signal(SIGXFSZ, SIG_IGN);
    struct sigaction cleanup {};
    cleanup.sa_handler = cleanUpAndEnd;
    sigemptyset(&cleanup.sa_mask);
    // One clean-up at a time: a second signal waits until the first has done its work.
    for (const int signal : EndingSignals) {
        sigaddset(&cleanup.sa_mask, signal);
    }
    for (const int signal : EndingSignals) {
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) {
            ::sigaction(signal, &cleanup, nullptr);
        }
    }
}

void TTemporaryName::hold(int folder, std::string_view name) noexcept {
    release();
    if (name.size() >= std::tuple_size_v<decltype(TTemporarySlot::Name)>) {
        return;
    }
    for (TTemporarySlot& slot : slots) {
        int expected = TTemporarySlot::Free;
        if (slot.State.compare_exchange_strong(expected, TTemporarySlot::Filling)) {
            slot.Folder = folder;
            name.copy(slot.Name.data(), name.size());
            slot.Name[name.size()] = '\0';
            slot.State.store(TTemporarySlot::Live, std::memory_order_release);
            slot_ = &slot;
            return;
        }
    }
}

void TTemporaryName::release() noexcept {
    if (slot_ != nullptr) {
        slot_->State.store(TTemporarySlot::Free, std::memory_order_release);
        slot_ = nullptr;
    }
}

void setProgressLineShown(bool shown) noexcept {
    progressLineShown.store(shown);
}

} // namespace kj
