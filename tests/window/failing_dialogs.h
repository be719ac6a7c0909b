#pragma once

#include "maschenwart_u/maschenwart_u.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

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

// Clicks a button of the window that starts long work and lets the window run until it ends.
inline void clickAndWait(const TfrmMaschenwart& window, QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
    while (window.state().busyWith() != TBusy::Idle) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

} // namespace kj::test
