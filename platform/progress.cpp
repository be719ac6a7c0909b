#include "platform/progress.h"

#include <utility>

namespace kj {

TProgress::TProgress(Watcher watcher, Clock::duration interval, Now now)
    : watcher_(std::move(watcher)), interval_(interval), now_(std::move(now)) {
    if (watcher_) {
        nextTelling_ = now_() + interval_;
    }
}

std::uint64_t TProgress::strideOf(Work work) {
    switch (work) {
    case Work::Reading:
    case Work::Writing:
        return 16;
    case Work::None:
    case Work::Searching:
    case Work::Building:
        break;
    }
    return 4096;
}

void TProgress::begin(Work work, std::uint64_t total) {
    work_ = work;
    total_ = total;
    done_ = 0;
    if (watcher_) {
        due_ = strideOf(work);
        tellIfDue();
    }
}

void TProgress::setItem(std::uint64_t item, std::uint64_t items) {
    item_ = item;
    items_ = items;
}

void TProgress::checkpoint() {
    due_ = done_ + strideOf(work_);
    tellIfDue();
}

void TProgress::tellIfDue() {
    const Clock::time_point now = now_();
    if (now >= nextTelling_) {
        nextTelling_ = now + interval_;
        watcher_(*this);
    }
}

} // namespace kj
