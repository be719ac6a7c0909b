#include "platform/progress.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <limits>
#include <tuple>
#include <vector>

namespace kj {
namespace {

using namespace std::chrono_literals;
using Work = TProgress::TWork;

using test::FakeClock;

// What the watcher was told: the count at each telling.
struct Told {
    std::vector<std::uint64_t> Counts;
    TProgress::TWatcher watcher() {
        return [this](const TProgress& progress) { Counts.push_back(progress.done()); };
    }
};

void steps(TProgress& progress, std::uint64_t count) {
    for (std::uint64_t i = 0; i < count; ++i) {
        progress.step();
    }
}

TEST(TProgress, WithoutAWatcherItOnlyCounts) {
    TProgress progress; // it has no clock either: a look would throw
    progress.setItem(2, 3);
    progress.begin(Work::Searching);
    steps(progress, 100000);
    EXPECT_EQ(progress.done(), 100000U);
    EXPECT_EQ(progress.work(), Work::Searching);
    progress.begin(Work::Writing, 7);
    progress.step();
    EXPECT_EQ(progress.work(), Work::Writing);
    EXPECT_EQ(progress.done(), 1U);
    EXPECT_EQ(progress.total(), 7U);
    EXPECT_EQ(progress.item(), 2U);
    EXPECT_EQ(progress.items(), 3U);
}

// Units that cost this long each: the clock moves before each step.
void dearSteps(TProgress& progress, FakeClock& clock, std::uint64_t count,
               std::chrono::microseconds each) {
    for (std::uint64_t i = 0; i < count; ++i) {
        clock.time += each;
        progress.step();
    }
}

// Units that cost nothing (the clock stands still): the stride doubles from one unit at each
// look up to the work's stride, and stays there.
TEST(TProgress, CheapUnitsAreCountedBetweenRareLooks) {
    for (const auto& [work, stride] : std::vector<std::pair<Work, std::uint64_t>>{
             {Work::Reading, 16},
             {Work::Searching, 4096},
             {Work::Building, 4096},
             {Work::Writing, 16},
             {Work::Counting, 4096},
         }) {
        EXPECT_EQ(TProgress::strideOf(work), stride);
        FakeClock clock;
        Told told;
        TProgress progress(told.watcher(), 100ms, clock.now());
        progress.begin(work);
        const int before = clock.looks;
        const int doublings = std::bit_width(stride) - 1;
        steps(progress, stride - 1); // 1 + 2 + 4 + ... + stride / 2
        EXPECT_EQ(clock.looks, before + doublings) << static_cast<int>(work);
        steps(progress, stride - 1);
        EXPECT_EQ(clock.looks, before + doublings) << static_cast<int>(work);
        progress.step();
        EXPECT_EQ(clock.looks, before + doublings + 1) << static_cast<int>(work);
        steps(progress, 2 * stride);
        EXPECT_EQ(clock.looks, before + doublings + 3) << static_cast<int>(work);
        EXPECT_TRUE(told.Counts.empty()); // the clock stood still
    }
}

// A unit of a millisecond: the stride grows to 8 units, the first whose looks come later than a
// sixteenth of the interval, and the watcher is told at the first look of each interval.
TEST(TProgress, TellsTheWatcherAtMostOncePerInterval) {
    FakeClock clock;
    Told told;
    TProgress progress(told.watcher(), 100ms, clock.now());
    progress.begin(Work::Searching);
    dearSteps(progress, clock, 1000, 1ms);
    // Looks at 1, 3, 7, then every 8 units: 15, 23, ...
    EXPECT_EQ(told.Counts,
              (std::vector<std::uint64_t>{103, 207, 311, 415, 519, 623, 727, 831, 935}));
}

// A search step that takes long (a structure of thousands of vertices) still moves the line:
// a look that comes late shrinks the stride at once, in proportion.
TEST(TProgress, DearUnitsAreLookedAtOften) {
    FakeClock clock;
    Told told;
    TProgress progress(told.watcher(), 100ms, clock.now());
    progress.begin(Work::Searching);
    steps(progress, 4095); // cheap: the stride is at its largest, 4096
    const int before = clock.looks;
    steps(progress, 4095);
    clock.time += 100ms; // a look an interval late, where 12.5 ms are aimed at
    progress.step();
    EXPECT_EQ(clock.looks, before + 1);
    EXPECT_EQ(told.Counts, (std::vector<std::uint64_t>{8191}));
    steps(progress, 511);
    EXPECT_EQ(clock.looks, before + 1);
    progress.step();
    EXPECT_EQ(clock.looks, before + 2); // 512 units later

    // Units that take longer than a look should come apart: a look at every unit.
    progress.begin(Work::Searching);
    const int atBegin = clock.looks;
    dearSteps(progress, clock, 10, 40ms);
    EXPECT_EQ(clock.looks, atBegin + 10);
    EXPECT_EQ(told.Counts, (std::vector<std::uint64_t>{8191, 3, 6, 9}));
}

// The quiet interval starts anew with each work, however long the work before it took.
TEST(TProgress, EachWorkStartsQuiet) {
    FakeClock clock;
    std::vector<std::tuple<Work, std::uint64_t, std::uint64_t>> told;
    TProgress progress(
        [&told](const TProgress& p) { told.emplace_back(p.work(), p.done(), p.total()); }, 100ms,
        clock.now());
    progress.begin(Work::Reading);
    dearSteps(progress, clock, 150, 1ms);
    clock.time += 1s;
    progress.begin(Work::Writing, 900);
    progress.begin(Work::Building);
    progress.setItem(2, 2);
    progress.begin(Work::Searching);
    dearSteps(progress, clock, 99, 1ms); // the look at 95 is within the interval
    progress.begin(Work::Writing, 900);
    dearSteps(progress, clock, 150, 1ms);
    using Telling = std::tuple<Work, std::uint64_t, std::uint64_t>;
    EXPECT_EQ(told, (std::vector<Telling>{{Work::Reading, 103, 0}, {Work::Writing, 103, 900}}));
}

// A count grows by whole sets of placements: the units come at once, the watcher hears of them
// as of single steps, and the count stops at its largest value rather than wrap.
TEST(TProgress, ManyUnitsAtOnce) {
    FakeClock clock;
    Told told;
    TProgress progress(told.watcher(), 100ms, clock.now());
    progress.begin(Work::Counting);
    progress.step(4095); // a look within the first interval: the stride doubles to 2
    EXPECT_TRUE(told.Counts.empty());
    clock.time += 100ms;
    progress.step(1); // short of the next look
    EXPECT_TRUE(told.Counts.empty());
    progress.step(1);
    EXPECT_EQ(told.Counts, (std::vector<std::uint64_t>{4097}));
    const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    clock.time += 100ms;
    progress.step(most - 10000);
    progress.step(most);
    EXPECT_EQ(progress.done(), most);
    EXPECT_EQ(told.Counts, (std::vector<std::uint64_t>{4097, most - 10000 + 4097}));

    TProgress unwatched;
    unwatched.step(most);
    unwatched.step(1);
    EXPECT_EQ(unwatched.done(), most);
}

} // namespace
} // namespace kj
