#pragma once

#include <QFrame>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <vector>

class QLabel;

namespace kj {

// The panel edges a control keeps its distance to when the panel changes size; a control held
// by two opposite edges stretches.
enum TAnchor : unsigned {
    AkLeft = 1U,
    AkTop = 2U,
    AkRight = 4U,
    AkBottom = 8U,
};

// A panel with a raised one-pixel border whose controls sit at fixed places of a designed panel
// size and follow its edges by their anchors. Below its smallest layout the panel keeps that
// layout and cuts it off at its edge: controls that follow opposite edges would overlap.
class TAnchorPanel : public QFrame {
    Q_OBJECT
public:
    // The least height a control that stretches with the panel's height keeps, or its minimum
    // height where that is more.
    static constexpr int LeastStretchedHeight = 40;

    TAnchorPanel(const QString& name, QSize designSize, QWidget* parent);

    // The designed width, and the designed height less what the controls that stretch with the
    // height can give up.
    QSize smallestLayout() const;

    void place(QWidget* control, QRect designed, unsigned anchors);
    // Labels are as wide and as high as their text.
    void placeLabel(QLabel* label, QPoint designed, unsigned anchors);

signals:
    // After the controls have followed a change of size.
    void resized();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct TPlacement {
        QPointer<QWidget> Control;
        QRect Designed;
        unsigned Anchors;
        bool SizedToText; // a label, as large as its text
    };
    // laidOut: the panel's size, or its smallest layout where it is smaller.
    void arrange(const TPlacement& placement, QSize laidOut) const;

    QSize design_;
    std::vector<TPlacement> placements_;
};

class TPanelStack;

// A horizontal splitter bar: dragging it changes the height of the panel below it; a hatched
// line shows the new boundary, and the height applies when the mouse button is released.
class TSplitterBar : public QWidget {
    Q_OBJECT
public:
    TSplitterBar(const QString& name, TPanelStack& stack, int panelBelow);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int heightFor(const QMouseEvent* event) const;

    TPanelStack& stack_;
    int panelBelow_;
    bool dragging_ = false;
    int pressY_ = 0;
    int startHeight_ = 0;
};

// The client area of the window: Panel1 fills what Panel2 and Panel3 leave, each of those sits
// at the bottom with a splitter bar above it and keeps its height when the window changes size.
class TPanelStack : public QWidget {
    Q_OBJECT
public:
    static constexpr int BarHeight = 3;
    static constexpr int MinimumPanelHeight = 30;

    TPanelStack(QWidget* parent, TAnchorPanel* panel1, TAnchorPanel* panel2, TAnchorPanel* panel3,
                int panel2Height, int panel3Height);

    TAnchorPanel* panel(int index) const; // 1, 2 or 3
    int panelHeight(int index) const;     // the height kept for panel 2 or 3
    // The height that a drag may give panel 2 or 3: at least the minimum, and Panel1 keeps the
    // minimum as well.
    int clampedHeight(int index, int wanted) const;
    void setPanelHeight(int index, int height);

    // The hatched line of a drag, at the top of a bar moved to y; hidden with y < 0.
    void showDragLine(int y);

    // The least size without overlaps: the widest panel's width, and the heights of panels 2 and 3
    // with Panel1 at its smallest layout, or lower where a drag of a splitter left it.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();

    TAnchorPanel* panel1_;
    TAnchorPanel* panel2_;
    TAnchorPanel* panel3_;
    TSplitterBar* splitter1_;
    TSplitterBar* splitter2_;
    QWidget* dragLine_;
    int panel2Height_;
    int panel3Height_;
    // The height below which a smaller window does not press Panel1; a drag may go lower.
    int panel1Floor_;
};

} // namespace kj
