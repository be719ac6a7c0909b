#include "maschenwart_u/panel_layout.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <optional>

namespace kj {

TAnchorPanel::TAnchorPanel(const QString& name, QSize designSize, QWidget* parent)
    : QFrame(parent), design_(designSize) {
    setObjectName(name);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    resize(designSize);
}

void TAnchorPanel::place(QWidget* control, QRect designed, unsigned anchors) {
    control->setParent(this);
    placements_.push_back({control, designed, anchors, false});
    arrange(placements_.back(), size().expandedTo(smallestLayout()));
}

void TAnchorPanel::placeLabel(QLabel* label, QPoint designed, unsigned anchors) {
    label->setParent(this);
    placements_.push_back({label, QRect(designed, QSize()), anchors, true});
    arrange(placements_.back(), size().expandedTo(smallestLayout()));
}

QSize TAnchorPanel::smallestLayout() const {
    // As low as the least giving of the stretched controls allows; a control that must show
    // more than LeastStretchedHeight says so by its minimum height.
    std::optional<int> spare;
    for (const TPlacement& placement : placements_) {
        if ((placement.Anchors & AkTop) != 0U && (placement.Anchors & AkBottom) != 0U) {
            const int least = std::max(LeastStretchedHeight, placement.Control->minimumHeight());
            const int gives = std::max(0, placement.Designed.height() - least);
            spare = spare ? std::min(*spare, gives) : gives;
        }
    }
    return {design_.width(), design_.height() - spare.value_or(0)};
}

void TAnchorPanel::arrange(const TPlacement& placement, QSize laidOut) const {
    if (placement.Control == nullptr) {
        return;
    }
    const int dx = laidOut.width() - design_.width();
    const int dy = laidOut.height() - design_.height();
    QRect rect = placement.Designed;
    if (placement.SizedToText) {
        // Measured each time: a buddy set later hides the mnemonic's marker.
        rect.setSize(placement.Control->sizeHint());
    }
    const unsigned anchors = placement.Anchors;
    if ((anchors & AkRight) != 0U) {
        if ((anchors & AkLeft) != 0U) {
            rect.setWidth(std::max(0, rect.width() + dx));
        } else {
            rect.moveLeft(rect.left() + dx);
        }
    }
    if ((anchors & AkBottom) != 0U) {
        if ((anchors & AkTop) != 0U) {
            rect.setHeight(std::max(0, rect.height() + dy));
        } else {
            rect.moveTop(rect.top() + dy);
        }
    }
    placement.Control->setGeometry(rect);
}

void TAnchorPanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    const QSize laidOut = size().expandedTo(smallestLayout());
    for (const TPlacement& placement : placements_) {
        arrange(placement, laidOut);
    }
    emit resized();
}

TSplitterBar::TSplitterBar(const QString& name, TPanelStack& stack, int panelBelow)
    : QWidget(&stack), stack_(stack), panelBelow_(panelBelow) {
    setObjectName(name);
    setCursor(Qt::SizeVerCursor);
    setFixedHeight(TPanelStack::BarHeight);
}

void TSplitterBar::paintEvent(QPaintEvent*) {
    // Bevelled: light above, shadow below.
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    painter.setPen(palette().light().color());
    painter.drawLine(0, 0, width() - 1, 0);
    painter.setPen(palette().dark().color());
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
}

int TSplitterBar::heightFor(const QMouseEvent* event) const {
    const int moved = qRound(event->globalPosition().y()) - pressY_;
    return stack_.clampedHeight(panelBelow_, startHeight_ - moved);
}

void TSplitterBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    dragging_ = true;
    pressY_ = qRound(event->globalPosition().y());
    startHeight_ = stack_.panelHeight(panelBelow_);
    stack_.showDragLine(y());
}

void TSplitterBar::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) {
        return;
    }
    stack_.showDragLine(y() + startHeight_ - heightFor(event));
}

void TSplitterBar::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_ || event->button() != Qt::LeftButton) {
        return;
    }
    dragging_ = false;
    stack_.showDragLine(-1);
    stack_.setPanelHeight(panelBelow_, heightFor(event));
}

namespace {

// The boundary a drag would set, drawn as a hatched line over the panels.
class TDragLine : public QWidget {
public:
    explicit TDragLine(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QBrush(palette().windowText().color(), Qt::Dense4Pattern));
    }
};

} // namespace

TPanelStack::TPanelStack(QWidget* parent, TAnchorPanel* panel1, TAnchorPanel* panel2,
                         TAnchorPanel* panel3, int panel2Height, int panel3Height)
    : QWidget(parent), panel1_(panel1), panel2_(panel2), panel3_(panel3),
      splitter1_(new TSplitterBar(QStringLiteral("Splitter1"), *this, 2)),
      splitter2_(new TSplitterBar(QStringLiteral("Splitter2"), *this, 3)),
      dragLine_(new TDragLine(this)), panel2Height_(panel2Height), panel3Height_(panel3Height),
      panel1Floor_(panel1->smallestLayout().height()) {
    for (TAnchorPanel* each : {panel1_, panel2_, panel3_}) {
        each->setParent(this);
    }
    arrange();
}

QSize TPanelStack::minimumSizeHint() const {
    int widest = 0;
    for (const TAnchorPanel* each : {panel1_, panel2_, panel3_}) {
        widest = std::max(widest, each->smallestLayout().width());
    }
    return {widest, panel1Floor_ + 2 * BarHeight + panel2Height_ + panel3Height_};
}

TAnchorPanel* TPanelStack::panel(int index) const {
    return index == 1 ? panel1_ : index == 2 ? panel2_ : panel3_;
}

int TPanelStack::panelHeight(int index) const {
    return index == 2 ? panel2Height_ : panel3Height_;
}

int TPanelStack::clampedHeight(int index, int wanted) const {
    const int most = panelHeight(index) + panel1_->height() - MinimumPanelHeight;
    return std::max(std::min(wanted, most), MinimumPanelHeight);
}

void TPanelStack::setPanelHeight(int index, int height) {
    const int panel1Height = panel1_->height() + panelHeight(index) - height;
    (index == 2 ? panel2Height_ : panel3Height_) = height;
    panel1Floor_ = std::min(panel1_->smallestLayout().height(), panel1Height);
    updateGeometry();
    arrange();
}

void TPanelStack::showDragLine(int y) {
    if (y < 0) {
        dragLine_->hide();
        return;
    }
    dragLine_->setGeometry(0, y, width(), BarHeight);
    dragLine_->raise();
    dragLine_->show();
}

void TPanelStack::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void TPanelStack::arrange() {
    const int w = width();
    int bottom = height();
    bottom -= panel3Height_;
    panel3_->setGeometry(0, bottom, w, panel3Height_);
    bottom -= BarHeight;
    splitter2_->setGeometry(0, bottom, w, BarHeight);
    bottom -= panel2Height_;
    panel2_->setGeometry(0, bottom, w, panel2Height_);
    bottom -= BarHeight;
    splitter1_->setGeometry(0, bottom, w, BarHeight);
    panel1_->setGeometry(0, 0, w, std::max(0, bottom));
}

} // namespace kj
