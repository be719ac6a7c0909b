#include "platform/progress.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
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

TEST(TProgress, LooksAtTheClockOncePerStride) {
    for (const auto& [work, stride] : std::vector<std::pair<Work, std::uint64_t>>{
             {Work::Reading, 16},
             {Work::Searching, 4096},
             {Work::Building, 4096},
             {Work::Writing, 16},
             {Work::Counting, 4096},
         }) {
        FakeClock clock;
        Told told;
        TProgress progress(told.watcher(), 100ms, clock.now());
        progress.begin(work);
        const int before = clock.looks;
        steps(progress, stride - 1);
        EXPECT_EQ(clock.looks, before) << static_cast<int>(work);
        progress.step();
        EXPECT_EQ(clock.looks, before + 1) << static_cast<int>(work);
        steps(progress, 2 * stride);
        EXPECT_EQ(clock.looks, before + 3) << static_cast<int>(work);
        EXPECT_TRUE(told.Counts.empty()); // the clock stood still
    }
}

TEST(TProgress, TellsTheWatcherAtMostOncePerInterval) {
    FakeClock clock;
    Told told;
    TProgress progress(told.watcher(), 100ms, clock.now());
    progress.begin(Work::Searching);
    steps(progress, 4096 * 4);
    EXPECT_TRUE(told.Counts.empty()); // quick work shows nothing

    clock.time += 100ms;
    steps(progress, 4096 * 2);
    EXPECT_EQ(told.Counts, (std::vector<std::uint64_t>{4096 * 5}));

    clock.time += 99ms;
    steps(progress, 4096);
    EXPECT_EQ(told.Counts.size(), 1U);
    clock.time += 1ms;
    steps(progress, 4096);
    EXPECT_EQ(told.Counts, (std::vector<std::uint64_t>{4096 * 5, 4096 * 8}));
}

TEST(TProgress, BeginTellsAtOnceWhenDue) {
    FakeClock clock;
    std::vector<std::tuple<Work, std::uint64_t, std::uint64_t>> told;
    TProgress progress(
        [&told](const TProgress& p) { told.emplace_back(p.work(), p.done(), p.total()); }, 100ms,
        clock.now());
    progress.begin(Work::Reading);
    steps(progress, 20);
    clock.time += 100ms;
    progress.begin(Work::Writing, 9);
    progress.begin(Work::Building); // not due again yet
    using Telling = std::tuple<Work, std::uint64_t, std::uint64_t>;
    EXPECT_EQ(told, (std::vector<Telling>{{Work::Writing, 0, 9}}));
}

// A count grows by whole sets of placements: the units come at once, the watcher hears of them
// as of single steps, and the count stops at its largest value rather than wrap.
TEST(TProgress, ManyUnitsAtOnce) {
    FakeClock clock;
    Told told;
    TProgress progress(told.watcher(), 100ms, clock.now());
    progress.begin(Work::Counting);
    clock.time += 100ms;
    progress.step(4095);
    EXPECT_TRUE(told.Counts.empty());
    progress.step(1);
    EXPECT_EQ(told.Counts, (std::vector<std::uint64_t>{4096}));
    const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    clock.time += 100ms;
    progress.step(most - 10000);
    progress.step(most);
    EXPECT_EQ(progress.done(), most);
    EXPECT_EQ(told.Counts, (std::vector<std::uint64_t>{4096, most - 10000 + 4096}));

    TProgress unwatched;
    unwatched.step(most);
    unwatched.step(1);
    EXPECT_EQ(unwatched.done(), most);
}

} // namespace
} // namespace kj
