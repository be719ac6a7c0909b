#pragma once

#include "platform/progress.h"

#include <QObject>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <string>

namespace kj {

// The window's worker: one thread for the window's life, which runs one work at a time and
// hands its progress and its end to the GUI thread, through the event queue of the object it
// was made for.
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
    // Stops the thread: waits on the GUI thread for a work that still runs, without letting its
    // events through (cancel the work first). A call of the work's to the GUI thread then is not
    // made and raises TCancelled in the work; its end is not told. Once stopped, no work starts.
    void stop();
    ~TWorkThread() { stop(); }

    // run on the thread, then done on the GUI thread with what run raised. One work at a time:
    // the next starts from done at the earliest.
    void start(std::function<void(TProgress&)> run,
               std::function<void(const std::exception_ptr&)> done);
    // From the work: call on the GUI thread; returns when it has, raising what it raised.
    void callOnGuiThread(const std::function<void()>& call);
    bool running() const { return running_.load(); }
    // The thread the works run on, the same for every work.
    const QThread& thread() const { return thread_; }

private:
    QObject& gui_;
    TShowProgress showProgress_;
    QThread thread_;
    // Lives on thread_: the works are its queued calls.
    QObject* worker_ = nullptr;
    std::atomic<bool> running_{false};
    // Set when the GUI thread waits for the end: no call of the work's will be answered.
    std::mutex callsMutex_;
    std::condition_variable callAnswered_;
    bool abandoned_ = false;
};

} // namespace kj
