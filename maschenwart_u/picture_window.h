#pragma once

#include "maschenwart_u/window_state.h"
#include "picture/graph_picture.h"

#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QSvgRenderer;

namespace kj {

// The picture itself: the layout's SVG scaled to the area, whole, or the reason there is none.
// For a screen reader a graphic named after what it shows, its arrows as its description.
class TPictureView : public QWidget {
    Q_OBJECT
public:
    explicit TPictureView(QWidget* parent = nullptr);
    ~TPictureView() override;

    // An empty picture shows the text instead.
    void showPicture(TPicture picture, const QString& text);
    const TPicture& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TPicture picture_;
    QString text_;
    std::unique_ptr<QSvgRenderer> renderer_;
};

// The picture of the selected structure row in a window of its own, so that the designed
// controls keep their places: the plain structure, or where it was found after "enthalten". It
// follows the selection and the row's status while it is open. "Bild speichern …" (its context
// menu, Ctrl+S) writes it as SVG or PNG.
class TPictureWindow : public QWidget {
    Q_OBJECT
public:
    // command runs a handler in the window's error dispatcher; askFileName asks where to save
    // and returns an empty name when the user cancels.
    TPictureWindow(TMaschenwartState& state,
                   std::function<void(const std::function<void()>&)> command,
                   std::function<QString()> askFileName, QWidget* parent);

    // Draws the selected row anew, or says that none is selected.
    void showSelected();
    TPictureView* view() const { return view_; }
    QAction* saveAction() const { return save_; }

private:
    void saveClick();

    TMaschenwartState& state_;
    std::function<void(const std::function<void()>&)> command_;
    std::function<QString()> askFileName_;
    TPictureView* view_ = nullptr;
    QAction* save_ = nullptr;
};

} // namespace kj
