#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace kj {

// The application's cursor, whatever widget it is over, for as long as the guard lives (when
// active), taken back on every way out, exceptions included. Override cursors stack, so guards
// nest.
class TOverrideCursor {
public:
    TOverrideCursor(Qt::CursorShape shape, bool active) : active_(active) {
        if (active_) {
            QGuiApplication::setOverrideCursor(QCursor(shape));
        }
    }
    TOverrideCursor(const TOverrideCursor&) = delete;
    TOverrideCursor& operator=(const TOverrideCursor&) = delete;
    ~TOverrideCursor() {
        if (active_) {
            QGuiApplication::restoreOverrideCursor();
        }
    }

private:
    bool active_;
};

} // namespace kj
