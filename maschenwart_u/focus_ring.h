#pragma once

#include <QColor>
#include <QFocusFrame>
#include <QPointer>

class QPalette;

namespace kj {

// The contrast of two colours by the relative luminance of sRGB: 1 for equal colours, 21 for
// black against white.
double contrastRatio(const QColor& a, const QColor& b);

// The colour of the focus ring: the palette's highlight, moved towards the window text until it
// stands out at least 3:1 against the panels' background and the fields' base.
QColor focusRingColour(const QPalette& palette);

// A solid ring along the edge of the control that has the keyboard focus, half outside and half
// inside it, so that it does not reach a neighbour one pixel away. The styles draw their own
// focus marks only after a key moved the focus, and often too pale; this one shows from the
// start. A focus frame is no object of its own on the accessibility bus.
class TFocusRing : public QFocusFrame {
    Q_OBJECT
public:
    static constexpr int Width = 2;

    explicit TFocusRing(QWidget* parent);

    // Rings the control, or nothing with nullptr.
    void ring(QWidget* control);
    QWidget* ringed() const { return control_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    QPointer<QWidget> control_;
};

} // namespace kj
