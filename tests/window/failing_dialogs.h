#pragma once

#include "maschenwart_u/maschenwart_u.h"

#include <QString>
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

} // namespace kj::test
