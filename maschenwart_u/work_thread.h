#pragma once

#include "platform/progress.h"

#include <QObject>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <string>
#include <thread>

namespace kj {

// The window's worker: runs one work at a time on a thread of its own and hands its progress and
// its end to the GUI thread, through the event queue of the object it was made for.
class TWorkThread {
public:
    // How often the progress is shown and the cancellation looked at, at the least.
    static constexpr std::chrono::milliseconds Interval{50};
    // Told on the GUI thread of the work's progress: its text, the units done and, when known,
    // how many it takes (0 when not known).
    using TShowProgress =
        std::function<void(const std::string& text, std::uint64_t done, std::uint64_t total)>;

    TWorkThread(QObject& gui, TShowProgress showProgress);
    TWorkThread(const TWorkThread&) = delete;
    TWorkThread& operator=(const TWorkThread&) = delete;
    // Waits for a work that still runs; cancel it first.
    ~TWorkThread();

    // run on the thread, then done on the GUI thread with what run raised. One work at a time:
    // the next starts from done at the earliest.
    void start(std::function<void(TProgress&)> run,
               std::function<void(const std::exception_ptr&)> done);
    // From the work: call on the GUI thread; returns when it has, raising what it raised.
    void callOnGuiThread(const std::function<void()>& call);
    // Lets the GUI thread's events through until the work has ended, done included, so that the
    // work's calls to the GUI thread are answered meanwhile.
    void waitUntilDone();
    bool running() const { return running_.load(); }

private:
    void join();

    QObject& gui_;
    TShowProgress showProgress_;
    std::thread thread_;
    std::atomic<bool> running_{false};
};

} // namespace kj
