#pragma once

#include "platform/progress.h"

namespace kj::test {

// A clock the test moves by hand, counting how often the progress looks at it.
struct FakeClock {
    TProgress::TClock::time_point time{};
    int looks = 0;
    TProgress::TNow now() {
        return [this] {
            ++looks;
            return time;
        };
    }
};

} // namespace kj::test
