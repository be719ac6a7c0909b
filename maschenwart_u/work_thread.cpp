/*
 * Runs one work at a time on a thread of its own and brings its results back to the GUI thread.
 * Both directions go through Qt's event queues: a work is a queued call on worker_, and progress,
 * end and callOnGuiThread are queued calls on gui_. The mutex guards abandoned_ and the answers'
 * flags, which decide between stop() and a work that waits for the GUI thread.
 */
#include "maschenwart_u/work_thread.h"

#include <QMetaObject>

#include <cassert>
#include <memory>
#include <utility>

namespace kj {

TWorkThread::TWorkThread(QObject& gui, TShowProgress showProgress)
    : gui_(gui), showProgress_(std::move(showProgress)), worker_(new QObject) {
    thread_.setObjectName(QStringLiteral("work"));
    worker_->moveToThread(&thread_);
    thread_.start();
}

void TWorkThread::stop() {
    if (worker_ == nullptr) {
        return;
    }
    {
        // Set under the lock, so that a work between testing the condition and falling asleep
        // cannot miss the notification below.
        const std::lock_guard lock(callsMutex_);
        abandoned_ = true;
    }
    callAnswered_.notify_all();
    // The work queued before the quit still runs to its end; the thread then stops.
    thread_.quit();
    thread_.wait();
    // Deleted only after wait(): the object belongs to thread_, which could otherwise still be
    // running one of its calls.
    delete worker_;
    worker_ = nullptr;
}

void TWorkThread::start(std::function<void(TProgress&)> run,
                        std::function<void(const std::exception_ptr&)> done) {
    assert(!running_ && worker_ != nullptr);
    running_ = true;
    QMetaObject::invokeMethod(
        worker_,
        [this, run = std::move(run), done = std::move(done)] {
            std::exception_ptr failure;
            try {
                const auto tell = [this](const TProgress& progress) {
                    // The text and numbers are taken here on the work's thread, so the GUI thread
                    // never reads progress while run changes it.
                    QMetaObject::invokeMethod(
                        &gui_,
                        [this, text = progressText(progress), done = progress.done(),
                         total = progress.total()] { showProgress_(text, done, total); },
                        Qt::QueuedConnection);
                };
                TProgress progress(tell, Interval);
                run(progress);
                tell(progress); // where it ended
            } catch (...) {
                failure = std::current_exception();
            }
            QMetaObject::invokeMethod(
                &gui_,
                [this, done, failure] {
                    // Cleared before done is called, so that done may itself start the next work
                    // without failing the assertion.
                    running_ = false;
                    done(failure);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

// Must not be called on gui_'s own thread, which would then wait for an event only it can process.
// The queued lambda may hold call by reference because this method leaves only after Given, or
// after setting GivenUp, which the lambda checks first.
void TWorkThread::callOnGuiThread(const std::function<void()>& call) {
    struct TAnswer {
        bool Begun = false;
        bool Given = false;
        bool GivenUp = false; // by the work, which no longer holds call
        std::exception_ptr Failure;
    };
    auto answer = std::make_shared<TAnswer>();
    // Queued, not blocking: a GUI thread that waits for the work's end would never answer a
    // blocking call. A call the work has given up on is not made.
    QMetaObject::invokeMethod(
        &gui_,
        [this, answer, &call] {
            {
                const std::lock_guard lock(callsMutex_);
                if (answer->GivenUp) {
                    return;
                }
                answer->Begun = true;
            }
            std::exception_ptr failure;
            try {
                call();
            } catch (...) {
                failure = std::current_exception();
            }
            {
                const std::lock_guard lock(callsMutex_);
                answer->Failure = failure;
                answer->Given = true;
            }
            callAnswered_.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(callsMutex_);
    // Once Begun is set, being abandoned no longer ends the wait, since call is in use on the
    // other thread.
    callAnswered_.wait(lock, [&] { return answer->Given || (abandoned_ && !answer->Begun); });
    if (!answer->Given) {
        answer->GivenUp = true;
        throw TCancelled();
    }
    if (answer->Failure) {
        std::rethrow_exception(answer->Failure);
    }
}

} // namespace kj
