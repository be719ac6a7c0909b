#pragma once

#include "csm/quotations.h"
#include "maschenwart_u/maschenwart_u.h"
#include "types/error.h"
#include "types/text.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace kj::test {

// Any box would wait for a person; a driver of the real window stops instead, naming itself.
class FailingDialogs : public TDialogs {
public:
    explicit FailingDialogs(const char* driver) : driver_(driver) {}
    void showMessage(QWidget*, const QString& text) override { fail(text); }
    void showError(QWidget*, const QString& text) override { fail(text); }

private:
    [[noreturn]] void fail(const QString& text) const {
        std::fprintf(stderr, "%s: %s\n", driver_, text.toUtf8().constData());
        std::exit(1);
    }

    const char* driver_;
};

// The window of a driver, started as the program starts it: the quotation source of the working
// directory, boxes that stop the driver, and shown until the display has exposed it. A driver
// that cannot start it stops with exit status 1, naming itself and the reason.
class DrivenWindow {
public:
    explicit DrivenWindow(const char* driver) : dialogs_(driver) {
        try {
            quotations_.emplace(startQuotationSource());
        } catch (...) {
            std::fprintf(stderr, "%s: %s\n", driver,
                         showText(messageOf(std::current_exception())).c_str());
            std::exit(1);
        }
        window_ = std::make_unique<TfrmMaschenwart>(*quotations_, dialogs_);
        window_->show();
        if (!QTest::qWaitForWindowExposed(window_.get())) {
            std::fprintf(stderr, "%s: the window was not shown\n", driver);
            std::exit(1);
        }
    }

    TfrmMaschenwart& operator*() const { return *window_; }
    TfrmMaschenwart* operator->() const { return window_.get(); }

private:
    // The quotation source outlives the window, which draws from it.
    std::optional<TQuotationSource> quotations_;
    FailingDialogs dialogs_;
    std::unique_ptr<TfrmMaschenwart> window_;
};

// Clicks a button of the window that starts long work and lets the window run until it ends.
inline void clickAndWait(const TfrmMaschenwart& window, QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
    while (window.state().busyWith() != TBusy::Idle) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// The process's resident set in KiB, -1 where the system does not tell.
inline long long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atoll(line.c_str() + 6);
        }
    }
    return -1;
}

} // namespace kj::test
