#include "maschenwart_u/picture_window.h"

#include "maschenwart_u/qt_text.h"
#include "types/messages.h"

#include <QAction>
#include <QKeySequence>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace kj {

namespace {

// Room for a structure of a few vertices and their page names at a readable size.
constexpr QSize PictureWindowSize(460, 400);

} // namespace

TPictureView::TPictureView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("structurePicture"));
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(120, 100);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

TPictureView::~TPictureView() = default;

void TPictureView::showPicture(TPicture picture, const QString& text) {
    picture_ = std::move(picture);
    text_ = text;
    renderer_.reset();
    if (!picture_.Bytes.empty()) {
        renderer_ = std::make_unique<QSvgRenderer>(
            QByteArray(picture_.Bytes.data(), static_cast<qsizetype>(picture_.Bytes.size())));
        renderer_->setAspectRatioMode(Qt::KeepAspectRatio);
    }
    update();
}

void TPictureView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = rect().marginsRemoved(QMargins(8, 8, 8, 8));
    if (renderer_ && renderer_->isValid()) {
        // Never larger than drawn: a small structure stays at the size its labels were set for,
        // up to twice that on a large window.
        QSizeF size = renderer_->defaultSize();
        size.scale(area.size().boundedTo((size * 2).toSize()), Qt::KeepAspectRatio);
        QRectF target(QPointF(), size);
        target.moveCenter(QRectF(area).center());
        renderer_->render(&painter, target);
        return;
    }
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, text_);
}

TPictureWindow::TPictureWindow(TMaschenwartState& state,
                               std::function<void(const std::function<void()>&)> command,
                               std::function<QString()> askFileName, QWidget* parent)
    : QWidget(parent, Qt::Window), state_(state), command_(std::move(command)),
      askFileName_(std::move(askFileName)) {
    setObjectName(QStringLiteral("pictureWindow"));
    setWindowTitle(toQString(texts::PictureWindowCaption));
    resize(PictureWindowSize);
    view_ = new TPictureView(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);

    save_ = new QAction(toQString(texts::SavePictureCaption), this);
    save_->setObjectName(QStringLiteral("savePicture"));
    save_->setShortcut(QKeySequence::Save);
    save_->setShortcutContext(Qt::WindowShortcut);
    connect(save_, &QAction::triggered, this, [this] { saveClick(); });
    addAction(save_);
    view_->addAction(save_);
    view_->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto* close = new QAction(this);
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(close, &QAction::triggered, this, &QWidget::close);
    addAction(close);
}

void TPictureWindow::showSelected() {
    const std::int32_t row = state_.selectedRow();
    if (row < 0) {
        view_->showPicture({}, toQString(texts::NoStructureSelected));
        view_->setAccessibleName(toQString(texts::NoStructureSelected));
        view_->setAccessibleDescription(QString());
        save_->setEnabled(false);
        return;
    }
    TRowPicture shown;
    TPicture picture;
    command_([&] {
        shown = state_.rowPicture(row);
        if (!shown.Dot.empty()) {
            picture = drawDot(shown.Dot, TPictureFormat::Svg);
        }
    });
    view_->showPicture(std::move(picture), toQString(shown.Refusal));
    view_->setAccessibleName(toQString(shown.Name));
    view_->setAccessibleDescription(toQString(shown.Description));
    save_->setEnabled(!view_->picture().Bytes.empty());
}

void TPictureWindow::saveClick() {
    if (view_->picture().Bytes.empty()) {
        return;
    }
    const QString name = askFileName_();
    if (name.isEmpty()) {
        return;
    }
    command_([this, bytes = name.toUtf8().toStdString()] { state_.savePicture(bytes); });
}

} // namespace kj
