#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

namespace kj {

// How far long work has come, for someone who watches it. The work names itself with begin() and
// calls step() once per unit: a page read, a step of a search, a page written. step() is one
// counter and one comparison, so that it may sit in a search's innermost loop; only every few
// units does the progress look at the clock, and only when an interval has passed since the
// watcher was last told does it tell the watcher again. Each begin() starts a quiet interval of
// its own, so that quick work, the second structure of a search as much as the first, shows
// nothing at all. Without a watcher the progress only counts and never looks at the clock.
//
// How many units pass between looks adapts to what a unit costs: it starts at one with each
// begin(), doubles while looks come quicker than a sixteenth of the interval, up to strideOf()
// the work, and shrinks at once in proportion when a look comes later than a quarter of it. So
// a search step of nanoseconds costs a look every few thousand steps, and a step of a large
// structure that takes a millisecond still lets the watcher be told on time.
// Raised at a checkpoint of long work whose cancellation was asked for; not an error, so no
// std::exception: whoever started the work catches it and shows nothing.
struct TCancelled {};

// A request to stop long work, made on one thread and seen at the work's progress checkpoints on
// another. Writing pages cannot be undone, so the work closes its cancellation when it begins to
// write: from then on a request is refused, and one that came before stops the work there.
class TCancellation {
public:
    // Asks the work to stop; false when it can no longer be stopped.
    bool request();
    // The work cannot be stopped any more; raises TCancelled when a stop was asked for before.
    void close();
    // Raises TCancelled when a stop was asked for and the work can still be stopped.
    void check() const;
    bool requested() const { return state_.load() == TState::Requested; }
    bool closed() const { return state_.load() == TState::Closed; }

private:
    enum class TState : std::uint8_t { Open, Requested, Closed };
    std::atomic<TState> state_{TState::Open};
};

class TProgress {
public:
    enum class TWork : std::uint8_t {
        None,
        Reading,   // a site's pages, read one by one
        Searching, // the steps of structure searches
        Building,  // a page graph: its pages and copies, then the steps of the searches that test
                   // it, the item being the containment test under way (0 before the first)
        Writing,   // pages of a generated site, out of total
        Counting,  // the placements of structures, counted or listed
    };
    using TClock = std::chrono::steady_clock;
    using TWatcher = std::function<void(const TProgress&)>;
    using TNow = std::function<TClock::time_point()>;

    TProgress() = default;
    TProgress(TWatcher watcher, TClock::duration interval, TNow now = TClock::now);

    void step() {
        if (++done_ >= due_) {
            checkpoint();
        }
    }
    // Many units at once (a count that grows by whole sets of placements); the count stops at
    // its largest value rather than wrap.
    void step(std::uint64_t units) {
        done_ = units > std::numeric_limits<std::uint64_t>::max() - done_
                    ? std::numeric_limits<std::uint64_t>::max()
                    : done_ + units;
        if (done_ >= due_) {
            checkpoint();
        }
    }

    // The work that starts now and how many units it takes (0 when not known); counts from 0.
    void begin(TWork work, std::uint64_t total = 0);
    // Which of several items the work is at, from 1 (the structures of a search command); 0 of 0
    // when it is not one of several.
    void setItem(std::uint64_t item, std::uint64_t items);

    TWork work() const { return work_; }
    std::uint64_t done() const { return done_; }
    std::uint64_t total() const { return total_; }
    std::uint64_t item() const { return item_; }
    std::uint64_t items() const { return items_; }

    // The cancellation that each look at the clock checks, for a watched progress; beginning to
    // write closes it. Null for none.
    void setCancellation(TCancellation* cancellation) { cancellation_ = cancellation; }

    // How many units of the work pass at most between two looks at the clock: a page costs a
    // file access, far more than the look; a search step costs nanoseconds.
    static std::uint64_t strideOf(TWork work);

private:
    void checkpoint();

    std::uint64_t done_ = 0;
    std::uint64_t due_ = std::numeric_limits<std::uint64_t>::max(); // the count of the next look
    TWork work_ = TWork::None;
    std::uint64_t total_ = 0;
    std::uint64_t item_ = 0;
    std::uint64_t items_ = 0;
    TWatcher watcher_;
    TClock::duration interval_{};
    TNow now_;
    std::uint64_t stride_ = 1; // units between two looks, now
    TClock::time_point lastLook_{};
    TClock::time_point nextTelling_{}; // the watcher is not told before then
    TCancellation* cancellation_ = nullptr;
};

// The German text of where the work stands, as the command line's progress line and the
// window's progress display show it; counts come grouped by thousands.
std::string progressText(const TProgress& progress);

} // namespace kj
