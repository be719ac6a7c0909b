/*
 * Keeps a thin frame on one control at a time. ring() makes the frame a sibling of that control,
 * so both share one coordinate system, and watches its events; a move, resize, show or hide then
 * leads to follow(), which sets place and shape anew. The paint handler works out the colour from
 * the palette each time, so none is stored.
 */
#include "maschenwart_u/focus_ring.h"

#include <QEvent>
#include <QPainter>
#include <QPalette>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace kj {

namespace {

// Undoes the sRGB transfer curve, since luminance adds up linear light only.
double channel(float value) {
    return value <= 0.04045F ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) +
           0.0722 * channel(rgb.blueF());
}

QColor mixed(const QColor& from, const QColor& to, double share) {
    const auto mix = [share](float a, float b) { return static_cast<float>(a + (b - a) * share); };
    const QColor x = from.toRgb();
    const QColor y = to.toRgb();
    return QColor::fromRgbF(mix(x.redF(), y.redF()), mix(x.greenF(), y.greenF()),
                            mix(x.blueF(), y.blueF()));
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 keeps the divisor above zero: white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor focusRingColour(const QPalette& palette) {
    constexpr double Least = 3.0;
    constexpr int Steps = 20;
    const QColor start = palette.color(QPalette::Active, QPalette::Highlight);
    const QColor end = palette.color(QPalette::Active, QPalette::WindowText);
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    // Shares run from 0 to 0.95 in steps of 0.05; one step must pass against both backgrounds.
    for (int step = 0; step < Steps; ++step) {
        const QColor colour = mixed(start, end, static_cast<double>(step) / Steps);
        if (contrastRatio(colour, window) >= Least && contrastRatio(colour, base) >= Least) {
            return colour;
        }
    }
    return end; // the window text stands out most against the window
}

TFocusRing::TFocusRing(QWidget* parent) : QFocusFrame(parent) {
    setObjectName(QStringLiteral("focusRing"));
    hide();
}

void TFocusRing::ring(QWidget* control) {
    if (control == control_) {
        follow();
        return;
    }
    // A control destroyed in the meantime reads as null here, because control_ is a QPointer.
    if (control_ != nullptr) {
        control_->removeEventFilter(this);
    }
    control_ = control;
    if (control_ != nullptr) {
        // setParent() also hides the frame; follow() below shows it again.
        setParent(control_->parentWidget());
        control_->installEventFilter(this);
    }
    follow();
}

bool TFocusRing::eventFilter(QObject* watched, QEvent* event) {
    if (watched == control_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            follow();
            break;
        default:
            break;
        }
    }
    return QFocusFrame::eventFilter(watched, event);
}

void TFocusRing::follow() {
    // isHidden() stays false for a control whose window is not shown yet, so the ring can be
    // placed beforehand.
    if (control_ == nullptr || control_->isHidden()) {
        hide();
        return;
    }
    constexpr int Outside = Width / 2;
    // A control at x 10, 50 wide, gets a ring from x 9, 52 wide.
    const QRect outer = control_->geometry().adjusted(-Outside, -Outside, Outside, Outside);
    setGeometry(outer);
    const QRect inside = rect().adjusted(Width, Width, -Width, -Width);
    // Without the mask the raised frame would cover the control's middle.
    setMask(QRegion(rect()).subtracted(QRegion(inside)));
    raise();
    show();
    update();
}

void TFocusRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor colour = focusRingColour(palette());
    const QRect inside = rect().adjusted(Width, Width, -Width, -Width);
    painter.fillRect(QRect(0, 0, width(), Width), colour);
    painter.fillRect(QRect(0, height() - Width, width(), Width), colour);
    painter.fillRect(QRect(0, inside.top(), Width, inside.height()), colour);
    painter.fillRect(QRect(width() - Width, inside.top(), Width, inside.height()), colour);
}

} // namespace kj
