/*
 * Counts units of work and, at checkpoints a varying stride apart, looks for a cancellation, reads
 * the clock and tells the watcher once the interval has passed. begin() puts the first checkpoint
 * one unit ahead, and each checkpoint that does not raise sets the next. The cancellation is one
 * atomic state, so a request from another thread and the close before writing cannot both win.
 */
#include "platform/progress.h"

#include "types/messages.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace kj {

namespace {

// Digits in groups of three, separated by full stops, as German writes large numbers.
std::string grouped(std::uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A stop goes in where a multiple of three digits remains: 1234567 gets one before the 2
        // and one before the 5. The test for i > 0 keeps 123456 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            text += '.';
        }
        text += digits[i];
    }
    return text;
}

} // namespace

bool TCancellation::request() {
    TState open = TState::Open;
    // A failed exchange puts the actual state into open, so asking again still answers true and a
    // closed cancellation answers false.
    return state_.compare_exchange_strong(open, TState::Requested) || open == TState::Requested;
}

void TCancellation::close() {
    // The exchange leaves the state closed even when this raises, so later requests are refused.
    if (state_.exchange(TState::Closed) == TState::Requested) {
        throw TCancelled{};
    }
}

void TCancellation::check() const {
    if (requested()) {
        throw TCancelled{};
    }
}

TProgress::TProgress(TWatcher watcher, TClock::duration interval, TNow now)
    : watcher_(std::move(watcher)), interval_(interval), now_(std::move(now)) {}

std::uint64_t TProgress::strideOf(TWork work) {
    switch (work) {
    case TWork::Reading:
    case TWork::Writing:
        return 16;
    case TWork::None:
    case TWork::Searching:
    case TWork::Building:
    case TWork::Counting:
        break;
    }
    return 4096;
}

void TProgress::begin(TWork work, std::uint64_t total) {
    // This comes before the counters change and also without a watcher: a cancelled begin() leaves
    // the previous work's numbers in place.
    if (cancellation_ != nullptr) {
        if (work == TWork::Writing) {
            cancellation_->close();
        } else {
            cancellation_->check();
        }
    }
    work_ = work;
    total_ = total;
    done_ = 0;
    if (watcher_) {
        stride_ = 1;
        due_ = stride_;
        lastLook_ = now_();
        nextTelling_ = lastLook_ + interval_;
    }
}

// begin() does not reset these, so they carry over into the next work until set again, and
// progressText() chooses its wording by them.
void TProgress::setItem(std::uint64_t item, std::uint64_t items) {
    item_ = item;
    items_ = items;
}

void TProgress::checkpoint() {
    if (!watcher_) {
        return; // a count of many units at once can reach the unwatched progress's due count
    }
    if (cancellation_ != nullptr) {
        cancellation_->check();
    }
    const TClock::time_point now = now_();
    const TClock::duration since = now - lastLook_;
    lastLook_ = now;
    // With an interval of 160 ms, a look after less than 10 ms doubles the stride and one after
    // more than 40 ms shrinks it towards 20 ms: a stride of 64 that took 80 ms becomes 64 * 20 /
    // 80 = 16. In between it stays.
    if (since < interval_ / 16) {
        stride_ = std::min(stride_ * 2, strideOf(work_));
    } else if (since > interval_ / 4) {
        // Aim at a look every eighth of the interval. The stride is at most a few thousand and
        // the interval a fraction of a second in the clock's units: the product stays far
        // within 64 bits.
        const auto aim = static_cast<std::uint64_t>((interval_ / 8).count());
        const auto took = static_cast<std::uint64_t>(since.count());
        // At least 1, because a stride of 0 would stay 0 however often it were doubled.
        stride_ = std::max<std::uint64_t>(1, stride_ * aim / took);
    }
    // Near the top of the range the sum would wrap to a small count, and every further step would
    // be a checkpoint.
    due_ = done_ > std::numeric_limits<std::uint64_t>::max() - stride_
               ? std::numeric_limits<std::uint64_t>::max()
               : done_ + stride_;
    if (now >= nextTelling_) {
        // Counted from now and not from the missed time, so a late telling is not followed by a
        // burst of them.
        nextTelling_ = now + interval_;
        watcher_(*this);
    }
}

std::string progressText(const TProgress& progress) {
    const std::string done = grouped(progress.done());
    switch (progress.work()) {
    case TProgress::TWork::None:
        break;
    case TProgress::TWork::Reading:
        return texts::pagesRead(done);
    case TProgress::TWork::Searching:
        if (progress.items() > 0) {
            return texts::searchingStructure(progress.item(), progress.items(), done);
        }
        return texts::searching(done);
    case TProgress::TWork::Counting:
        if (progress.items() > 0) {
            return texts::countingStructure(progress.item(), progress.items(), done);
        }
        return texts::counting(done);
    case TProgress::TWork::Building:
        if (progress.item() > 0) {
            return texts::testingPageGraph(progress.item(), done);
        }
        return texts::buildingPageGraph(done);
    case TProgress::TWork::Writing:
        return texts::pagesWritten(done, grouped(progress.total()));
    }
    return {};
}

} // namespace kj
