#include "platform/progress.h"

#include <utility>

namespace kj {

TProgress::TProgress(TWatcher watcher, TClock::duration interval, TNow now)
    : watcher_(std::move(watcher)), interval_(interval), now_(std::move(now)) {
    if (watcher_) {
        nextTelling_ = now_() + interval_;
    }
}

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
    if (!watcher_) {
        return; // a count of many units at once can reach the unwatched progress's due count
    }
    const std::uint64_t stride = strideOf(work_);
    due_ = done_ > std::numeric_limits<std::uint64_t>::max() - stride
               ? std::numeric_limits<std::uint64_t>::max()
               : done_ + stride;
    tellIfDue();
}

void TProgress::tellIfDue() {
    const TClock::time_point now = now_();
    if (now >= nextTelling_) {
        nextTelling_ = now + interval_;
        watcher_(*this);
    }
}

} // namespace kj
