#include "maschenwart_u/work_thread.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cassert>
#include <utility>

namespace kj {

TWorkThread::TWorkThread(QObject& gui, TShowProgress showProgress)
    : gui_(gui), showProgress_(std::move(showProgress)) {}

TWorkThread::~TWorkThread() {
    waitUntilDone();
    join();
}

void TWorkThread::join() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

void TWorkThread::start(std::function<void(TProgress&)> run,
                        std::function<void(const std::exception_ptr&)> done) {
    assert(!running_);
    join(); // the work before has ended; its thread is about to
    running_ = true;
    thread_ = std::thread([this, run = std::move(run), done = std::move(done)] {
        std::exception_ptr failure;
        try {
            const auto tell = [this](const TProgress& progress) {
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
                running_ = false;
                join();
                done(failure);
            },
            Qt::QueuedConnection);
    });
}

void TWorkThread::callOnGuiThread(const std::function<void()>& call) {
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        &gui_,
        [&] {
            try {
                call();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void TWorkThread::waitUntilDone() {
    while (running_) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (running_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

} // namespace kj
