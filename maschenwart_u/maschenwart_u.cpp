#include "maschenwart_u/maschenwart_u.h"

#include "maschenwart_u/focus_ring.h"
#include "maschenwart_u/panel_layout.h"
#include "maschenwart_u/picture_window.h"
#include "maschenwart_u/qt_text.h"
#include "maschenwart_u/window_design.h"
#include "platform/file_reading.h"
#include "platform/huge_pages.h"
#include "platform/memory_file.h"
#include "types/error.h"
#include "types/messages.h"
#include "types/text.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTextBrowser>
#include <QTimer>
#include <QToolTip>
#include <QTranslator>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <malloc.h>
#include <optional>
#include <utility>
#include <vector>

namespace kj {

namespace {

constexpr int EntryHeight = 13;

// List box entries are 13 pixels high, as the layout has them.
class TEntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(EntryHeight);
        return size;
    }
};

// Return and Enter press a focused button, as Space does.
class TButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (!event->isAutoRepeat()) {
                click();
            }
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

// While no row is selected, an arrow key selects the first row; otherwise the row after the one
// the view merely keeps as current (the first, once it has focus) would be the first selected.
template <typename View> class TStartAtFirstRow : public View {
public:
    using View::View;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        const bool arrow =
            key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
        QAbstractItemModel* model = View::model();
        if (arrow && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
            model != nullptr && model->rowCount() > 0 && !View::selectionModel()->hasSelection()) {
            View::setCurrentIndex(model->index(0, 0));
            event->accept();
            return;
        }
        View::keyPressEvent(event);
    }
};

// The combo box of the structure files. On this platform Qt names an editable combo box by its
// text; a screen reader needs the label's name whatever it holds, and the text as its value.
class TNamedComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
};

// Besides the name, what a stock combo box shows on the bus: its drop-down list (hidden while
// closed; the list names its parent the combo box) with one item per entry, then the text field.
class TNamedComboAccessible : public QAccessibleWidget {
public:
    explicit TNamedComboAccessible(QComboBox* combo)
        : QAccessibleWidget(combo, QAccessible::ComboBox) {}
    QString text(QAccessible::Text which) const override {
        if (which == QAccessible::Value) {
            return combo()->currentText();
        }
        return QAccessibleWidget::text(which); // the name is the buddy label's text
    }
    int childCount() const override { return combo()->isEditable() ? 2 : 1; }
    QAccessibleInterface* child(int index) const override {
        if (index == 0) {
            return QAccessible::queryAccessibleInterface(combo()->view());
        }
        if (index == 1 && combo()->isEditable()) {
            return QAccessible::queryAccessibleInterface(combo()->lineEdit());
        }
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr) {
            return -1;
        }
        if (child->object() == combo()->view()) {
            return 0;
        }
        if (combo()->isEditable() && child->object() == combo()->lineEdit()) {
            return 1;
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = childCount() - 1; i >= 0; --i) {
            QAccessibleInterface* part = child(i);
            if (part != nullptr && !part->state().invisible && part->rect().contains(x, y)) {
                return part;
            }
        }
        return nullptr;
    }
    // The text field takes no focus of its own (the combo box is its focus proxy) but is the
    // part that edits.
    QAccessibleInterface* focusChild() const override {
        return combo()->isEditable() ? child(1) : QAccessibleWidget::focusChild();
    }
    QStringList actionNames() const override {
        return QAccessibleWidget::actionNames() << showMenuAction();
    }
    void doAction(const QString& name) override {
        if (name == showMenuAction()) {
            combo()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
};

// The window's parts on the bus are its three panels and the two splitter bars between them, top
// to bottom: the scroll area around them, the stack that lays them out and the line that marks a
// drag are no objects a user meets, so they are left out, and the parts name the window as their
// parent.
class TWindowAccessible : public QAccessibleWidget {
public:
    explicit TWindowAccessible(TfrmMaschenwart* window)
        : QAccessibleWidget(window, QAccessible::Window) {}
    int childCount() const override { return static_cast<int>(parts().size()); }
    QAccessibleInterface* child(int index) const override {
        const std::vector<QWidget*> shown = parts();
        if (index < 0 || index >= static_cast<int>(shown.size())) {
            return nullptr;
        }
        return QAccessible::queryAccessibleInterface(shown[static_cast<std::size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const std::vector<QWidget*> shown = parts();
        const auto found =
            child == nullptr ? shown.end() : std::find(shown.begin(), shown.end(), child->object());
        return found == shown.end() ? -1 : static_cast<int>(found - shown.begin());
    }

private:
    std::vector<QWidget*> parts() const {
        const auto* window = static_cast<const TfrmMaschenwart*>(widget());
        std::vector<QWidget*> shown;
        for (QWidget* part :
             std::initializer_list<QWidget*>{window->Panel1, window->Splitter1, window->Panel2,
                                             window->Splitter2, window->Panel3}) {
            if (part != nullptr) {
                shown.push_back(part);
            }
        }
        return shown;
    }
};

// A panel or splitter bar of the stack: its parent on the bus is the window.
class TStackPartAccessible : public QAccessibleWidget {
public:
    TStackPartAccessible(QWidget* part, QAccessible::Role role) : QAccessibleWidget(part, role) {}
    QAccessibleInterface* parent() const override {
        if (qobject_cast<TPanelStack*>(widget()->parentWidget()) != nullptr) {
            return QAccessible::queryAccessibleInterface(widget()->window());
        }
        return QAccessibleWidget::parent();
    }
};

QAccessibleInterface* accessibleFactory(const QString&, QObject* object) {
    if (auto* picture = qobject_cast<TPictureView*>(object)) {
        return new QAccessibleWidget(picture, QAccessible::Graphic);
    }
    if (auto* combo = dynamic_cast<TNamedComboBox*>(object)) {
        return new TNamedComboAccessible(combo);
    }
    if (auto* window = qobject_cast<TfrmMaschenwart*>(object)) {
        return new TWindowAccessible(window);
    }
    if (auto* panel = qobject_cast<TAnchorPanel*>(object)) {
        return new TStackPartAccessible(panel, QAccessible::Grouping);
    }
    // A bar that no key moves: for a screen reader it marks where one panel ends.
    if (auto* bar = qobject_cast<TSplitterBar*>(object)) {
        return new TStackPartAccessible(bar, QAccessible::Separator);
    }
    return nullptr;
}

// The placement of a contained structure is its status cell's tooltip. The mouse shows it by
// hovering; here the keys show it too: when they make another row current, and when the list
// gets the focus by Tab. Qt tells the bus nothing of a shown tooltip, so that a screen reader
// reads it, the list does.
class TStructureListView : public TStartAtFirstRow<QTreeView> {
public:
    using TStartAtFirstRow<QTreeView>::TStartAtFirstRow;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const QModelIndex current = currentIndex();
        const QModelIndexList selected = selectionModel()->selectedRows();
        TStartAtFirstRow<QTreeView>::keyPressEvent(event);
        if (currentIndex() != current || selectionModel()->selectedRows() != selected) {
            showStatusTip();
        }
    }
    // Every focus change hides a tooltip, and the one that brings the focus here is not over
    // when this runs: the tip waits for it.
    void focusInEvent(QFocusEvent* event) override {
        TStartAtFirstRow<QTreeView>::focusInEvent(event);
        const Qt::FocusReason reason = event->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
            reason == Qt::ShortcutFocusReason) {
            QTimer::singleShot(0, this, [this] {
                if (hasFocus()) {
                    showStatusTip();
                }
            });
        }
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->objectName() == "qtooltip_label") {
            watched->removeEventFilter(this);
            announce(watched);
        }
        return TStartAtFirstRow<QTreeView>::eventFilter(watched, event);
    }

private:
    static constexpr int StatusColumn = 2;

    void showStatusTip() {
        const QModelIndex current = currentIndex();
        const QModelIndex status =
            current.isValid() ? current.siblingAtColumn(StatusColumn) : QModelIndex();
        const QString tip = status.data(Qt::ToolTipRole).toString();
        if (tip.isEmpty()) {
            QToolTip::hideText();
            return;
        }
        const QRect cell = visualRect(status);
        QToolTip::showText(viewport()->mapToGlobal(cell.bottomLeft()), tip, viewport());
        // The tip may fade in: the bus hears of it when it is shown.
        for (auto* label : viewport()->findChildren<QLabel*>(QStringLiteral("qtooltip_label"),
                                                             Qt::FindDirectChildrenOnly)) {
            if (label->isVisible()) {
                announce(label);
            } else {
                label->installEventFilter(this);
            }
        }
    }

    static void announce(QObject* tip) {
        QAccessibleEvent shown(tip, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
};

void showBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    // Otherwise the bus shows the icon and the row of buttons as unnamed objects; the icon says
    // what the title says.
    for (auto* label : box.findChildren<QLabel*>()) {
        if (label->text().isEmpty()) {
            label->setAccessibleName(title);
        }
    }
    for (auto* buttons : box.findChildren<QDialogButtonBox*>()) {
        buttons->setAccessibleName(QStringLiteral("Schaltflächen"));
    }
    box.exec();
}

// The name of a splitter bar on the bus, after the panels it parts.
QString boundaryName(const QString& above, const QString& below) {
    return QStringLiteral("Grenze zwischen %1 und %2").arg(above, below);
}

// A caption with its mnemonic: marked is the caption with "&" before the letter that Alt takes.
QString keyed([[maybe_unused]] std::string_view caption, const QString& marked) {
    assert(shownCaption(marked) == toQString(caption));
    return marked;
}

// Made inside its panel, so that it is measured in the panel's font.
QLabel* makeLabel(QWidget* panel, const char* name, const QString& text, bool bold) {
    auto* label = new QLabel(text, panel);
    label->setObjectName(QString::fromUtf8(name));
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

QPushButton* makeButton(const char* name, const QString& caption) {
    auto* button = new TButton(caption);
    button->setObjectName(QString::fromUtf8(name));
    button->setAutoDefault(false);
    return button;
}

QLineEdit* makeEdit(const char* name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromUtf8(name));
    return edit;
}

QCheckBox* makeCheckBox(const char* name, const QString& caption) {
    auto* box = new QCheckBox(caption);
    box->setObjectName(QString::fromUtf8(name));
    return box;
}

// A list box over entries of the state, named for a screen reader after its label.
QListView* makeListBox(const char* name, QAbstractItemModel& entries, const QLabel* label) {
    auto* list = new TStartAtFirstRow<QListView>;
    list->setObjectName(QString::fromUtf8(name));
    list->setAccessibleName(shownCaption(label->text()));
    list->setModel(&entries);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setFlow(QListView::TopToBottom);
    list->setResizeMode(QListView::Adjust);
    list->setUniformItemSizes(true);
    list->setItemDelegate(new TEntryDelegate(list));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return list;
}

// k = 0: one column that scrolls vertically. k >= 1: k columns side by side, filled top to
// bottom and then left to right, scrolling horizontally.
void setColumnCount(QListView* list, std::int32_t k) {
    if (k < 1) {
        list->setWrapping(false);
        list->setGridSize(QSize());
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        return;
    }
    const int width = std::max(1, TMaschenwartState::columnWidth(list->width(), k));
    list->setWrapping(true);
    list->setGridSize(QSize(width, EntryHeight));
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// The size of one row of an item view showing the text, as its delegate lays a row out: the text
// in the view's font and the style's margins around it.
QSize itemSize(const QAbstractItemView* view, const QString& text) {
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    option.fontMetrics = QFontMetrics(option.font);
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = text;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.widget = view;
    return view->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), view);
}

// Typed text becomes bytes as UTF-8; text that still shows the state's bytes keeps them, so that
// a name that is not UTF-8 survives being shown.
std::string typedBytes(const QString& shown, const std::string& bytes) {
    if (shown == toQString(bytes)) {
        return bytes;
    }
    return shown.toUtf8().toStdString();
}

void showText(QLineEdit* edit, const std::string& bytes) {
    const QString text = toQString(bytes);
    if (edit->text() != text) {
        edit->setText(text);
    }
}

TAccessibleUpdate accessibleUpdate = QAccessible::updateAccessibility;

} // namespace

void setAccessibleUpdate(TAccessibleUpdate update) {
    accessibleUpdate = update != nullptr ? update : QAccessible::updateAccessibility;
}

void setLargeBlockPolicy() {
    // A fixed threshold also stops the library from raising it after each freed large block.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
}

void installQtTranslations(const QLocale& locale) {
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QString directory = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), directory) ||
        translator->load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                         directory)) {
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator; // without the translations Qt's own texts stay English
    }
}

void TDialogs::showMessage(QWidget* parent, const QString& text) {
    showBox(parent, QMessageBox::NoIcon, toQString(texts::MessageBoxTitle), text);
}

QString TDialogs::askPictureFileName(QWidget* parent) {
    return QFileDialog::getSaveFileName(parent, toQString(texts::SavePictureCaption), QString(),
                                        toQString(texts::PictureFileFilter));
}

void TDialogs::showError(QWidget* parent, const QString& text) {
    // The title tells a screen reader, which gives both boxes the same role, that this is one.
    showBox(parent, QMessageBox::Critical, toQString(texts::ErrorBoxTitle), text);
}

namespace {

// The trace on the clipboard as plain text. It is shown by the text rule only when someone asks
// for it (a paste, a clipboard manager): the search does not wait for a text of hundreds of
// megabytes that may never be pasted. Showing it lets the memory file go block by block, so the
// trace and its shown form are not held at once; the shown form then answers later requests.
class TTraceMimeData : public QMimeData {
public:
    explicit TTraceMimeData(TMemoryFile text) : text_(std::move(text)) {}
    QStringList formats() const override { return {plainText()}; }
    bool hasFormat(const QString& mimeType) const override { return mimeType == plainText(); }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType) const override {
        if (mimeType != plainText()) {
            return {};
        }
        if (!shown_) {
            shown_ = show();
        }
        return shown_ ? *shown_ : QByteArray();
    }

private:
    static QString plainText() { return QStringLiteral("text/plain"); }

    // Measured first, so that the shown text is made once, in its final size.
    std::optional<QByteArray> show() const {
        try {
            std::size_t size = 0;
            const TShownText::TOut count = [&size](std::string_view run) { size += run.size(); };
            TShownText measure;
            text_.read([&](std::string_view block) { measure.put(block, count); });
            measure.finish(count);
            if (size > static_cast<std::size_t>(std::numeric_limits<qsizetype>::max())) {
                throw errors::overflow();
            }
            QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
            preferHugePages(bytes.data(), size);
            char* out = bytes.data();
            const TShownText::TOut write = [&out](std::string_view run) {
                std::memcpy(out, run.data(), run.size());
                out += run.size();
            };
            TShownText shown;
            text_.consume([&](std::string_view block) { shown.put(block, write); });
            shown.finish(write);
            return bytes;
        } catch (...) {
            // A request for the text comes from the clipboard's own work, where no error box
            // can be shown: the asker gets no text, and may ask again.
            return std::nullopt;
        }
    }

    mutable TMemoryFile text_;
    mutable std::optional<QByteArray> shown_;
};

} // namespace

class TfrmMaschenwart::TServices : public TWindowServices, public TClipboard {
public:
    TServices(TfrmMaschenwart& window, TDialogs& dialogs) : window_(window), dialogs_(dialogs) {}

    // A box in the middle of long work waits for the user, not the work: it gets the arrow.
    void showMessage(const std::string& text) override {
        const TOverrideCursor arrow(Qt::ArrowCursor, QGuiApplication::overrideCursor() != nullptr);
        dialogs_.showMessage(&window_, toQString(text));
    }
    void showError(const std::string& text) override {
        const TOverrideCursor arrow(Qt::ArrowCursor, QGuiApplication::overrideCursor() != nullptr);
        dialogs_.showError(&window_, toQString(text));
    }
    TClipboard& clipboard() override { return *this; }
    void setText(TMemoryFile text) override {
        systemClipboard()->setMimeData(new TTraceMimeData(std::move(text)));
    }
    void releaseText() override { systemClipboard()->clear(); }
    void startWork(std::function<void(TProgress&)> run,
                   std::function<void(std::exception_ptr)> done) override {
        // What the state showed before the work ("wird getestet") is painted now, however
        // quickly the work then ends.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        window_.worker_.start(std::move(run),
                              [this, done = std::move(done)](const std::exception_ptr& failure) {
                                  if (failure) {
                                      // Stopped or failed: no count of it stays shown, or
                                      // is told.
                                      window_.showProgressText(QString());
                                      window_.unspokenProgress_.clear();
                                  }
                                  done(failure);
                              });
    }
    void callOnGuiThread(const std::function<void()>& call) override {
        window_.worker_.callOnGuiThread(call);
    }
    void workChanged() override { window_.showWork(); }
    void announce(const std::string& text) override { window_.announce(text); }
    std::int32_t textWidth(std::string_view text) override {
        return itemSize(window_.filesInSite, toQString(text)).width();
    }
    void editTextChanged(TEditText which) override { window_.showEditText(which); }

private:
    static QClipboard* systemClipboard() {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (clipboard == nullptr) {
            throw errors::clipboard();
        }
        return clipboard;
    }

    TfrmMaschenwart& window_;
    TDialogs& dialogs_;
};

TfrmMaschenwart::TfrmMaschenwart(TQuotationSource& quotations, TDialogs& dialogs, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), services_(std::make_unique<TServices>(*this, dialogs)),
      state_(*services_, quotations),
      worker_(*this, [this](const std::string& text, std::uint64_t done, std::uint64_t total) {
          showProgress(text, done, total);
      }) {
    static const bool FactoryInstalled = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    static_cast<void>(FactoryInstalled);
    setObjectName(QStringLiteral("frmMaschenwart"));
    setWindowTitle(toQString(texts::WindowCaption));
    QFont small = font();
    small.setPointSize(8);
    small.setStretch(QFont::SemiCondensed);
    setFont(small);

    static_assert(WindowDesign.WindowSize.height() ==
                      WindowDesign.Panel1.height() + WindowDesign.Panel2.height() +
                          WindowDesign.Panel3.height() + 2 * TPanelStack::BarHeight,
                  "the designed panels and bars fill the designed window");
    Panel1 = new TAnchorPanel(QStringLiteral("Panel1"), WindowDesign.Panel1, this);
    Panel2 = new TAnchorPanel(QStringLiteral("Panel2"), WindowDesign.Panel2, this);
    Panel3 = new TAnchorPanel(QStringLiteral("Panel3"), WindowDesign.Panel3, this);
    buildPanel1();
    buildPanel2();
    buildPanel3();
    stack_ = new TPanelStack(this, Panel1, Panel2, Panel3, WindowDesign.Panel2.height(),
                             WindowDesign.Panel3.height());
    Splitter1 = stack_->findChild<TSplitterBar*>(QStringLiteral("Splitter1"));
    Splitter2 = stack_->findChild<TSplitterBar*>(QStringLiteral("Splitter2"));
    // On a screen smaller than the design the panels scroll, each kept at its smallest layout.
    scroller_ = new QScrollArea;
    scroller_->setObjectName(QStringLiteral("panelScroller"));
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setFocusPolicy(Qt::NoFocus); // no stop of its own for Tab
    scroller_->setWidgetResizable(true);
    scroller_->setWidget(stack_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetNoConstraint); // the window has no minimum size
    layout->addWidget(scroller_);

    // As the screen shows them: panel by panel, top to bottom, left to right.
    // The picture button follows the list whose selection it draws.
    const std::initializer_list<QWidget*> tabOrder = {structureList,
                                                      ShowPicture,
                                                      structureFileName,
                                                      loadStructure,
                                                      deleteStructure,
                                                      startFileName,
                                                      loadSites,
                                                      LinksAreNotOriented,
                                                      readHtmlAsBrowser,
                                                      filesInSite,
                                                      linksInFile,
                                                      searchSelectedStructure,
                                                      searchAllStructures,
                                                      cancelWork,
                                                      aimDirectory,
                                                      siteCount,
                                                      createSelectedStructure,
                                                      donotCreateOtherStructures};
    for (auto next = std::next(tabOrder.begin()); next != tabOrder.end(); ++next) {
        QWidget::setTabOrder(*std::prev(next), *next);
    }
    // The focus shows from the start, not only after the first key.
    focusRing_ = new TFocusRing(this);
    setAttribute(Qt::WA_KeyboardFocusChange);
    structureList->setFocus();
    focusRing_->ring(structureList);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now == nullptr || now->window() != this) {
            return; // a box or a popup has it for a while
        }
        QWidget* control = now;
        while (control != nullptr &&
               qobject_cast<TAnchorPanel*>(control->parentWidget()) == nullptr) {
            control = control->parentWidget();
        }
        focusRing_->ring(control);
        if (control != nullptr) {
            showInView(control);
        }
    });

    // The frame as designed around the client area, until the window system tells.
    const QSize border = WindowDesign.OuterSize - WindowDesign.WindowSize;
    const int side = border.width() / 2;
    const QMargins frame(side, border.height() - side, side, side);
    const QRect outer = fittedWindowFrame(screen()->availableGeometry(), frame);
    move(outer.topLeft());
    resize(outer.size().shrunkBy(frame));
    showText(startFileName, state_.startFileName());
    showText(aimDirectory, state_.aimDirectory());
    showText(siteCount, state_.siteCount());
    LinksAreNotOriented->setChecked(state_.LinksAreNotOriented());
    readHtmlAsBrowser->setChecked(state_.readHtmlAsBrowser());
    donotCreateOtherStructures->setChecked(state_.donotCreateOtherStructures());
    nameParts();
    connectCommands();
    connectEdits();
    connectPanel2Resize();
    showWork();
    command([this] { state_.FormCreate(); });
    // The drop-down list is filled once, at creation.
    for (const std::string& name : state_.structureFileNameList()) {
        structureFileName->addItem(toQString(name));
    }
    structureFileName->setCurrentIndex(-1);
    showEditText(TEditText::StructureFileName);
}

TfrmMaschenwart::~TfrmMaschenwart() {
    // Work still running stops where it can; pages being written are finished.
    state_.cancelWorkClick();
    // The work reads the state: it ends before the state goes.
    worker_.stop();
    // The views go before the state whose models they show.
    delete stack_;
    state_.FormDestroy();
}

void TfrmMaschenwart::showInView(QWidget* control) {
    const int margin = TFocusRing::Width;
    const QSize view = scroller_->viewport()->size();
    if (control->width() + 2 * margin <= view.width() &&
        control->height() + 2 * margin <= view.height()) {
        // The whole control, not only where a text cursor stands (a combo box's edit).
        const QRect place(control->mapTo(stack_, QPoint(0, 0)), control->size());
        scroller_->ensureVisible(place.center().x(), place.center().y(), place.width() / 2 + margin,
                                 place.height() / 2 + margin);
        return;
    }
    // A control larger than the view stays where it is while part of it shows (the scroll area
    // would move to one of its far edges); one out of sight comes in by its top left corner,
    // where reading begins.
    const QRect place(control->mapTo(scroller_->viewport(), QPoint(0, 0)), control->size());
    if (!scroller_->viewport()->rect().intersects(place)) {
        const QPoint corner = control->mapTo(stack_, QPoint(0, 0));
        scroller_->ensureVisible(corner.x(), corner.y(), margin, margin);
    }
}

void TfrmMaschenwart::closeEvent(QCloseEvent* event) {
    // Work still running stops where it can; the destructor waits for it, pages being written
    // included.
    state_.cancelWorkClick();
    QWidget::closeEvent(event);
}

void TfrmMaschenwart::buildPanel1() {
    Label1 = makeLabel(Panel1, "Label1",
                       keyed(texts::StructureHeading, QStringLiteral("Struktur&verwaltung")), true);
    Panel1->placeLabel(Label1, WindowDesign.Label1, AkLeft | AkTop);

    structureList = new TStructureListView;
    structureList->setObjectName(QStringLiteral("structureList"));
    structureList->setAccessibleName(shownCaption(Label1->text()));
    Label1->setBuddy(structureList);
    structureList->setModel(&state_.structureRows());
    structureList->setSelectionModel(&state_.rowSelection());
    structureList->setColumnWidth(0, 300);
    structureList->setColumnWidth(1, 200);
    structureList->setColumnWidth(2, 100);
    structureList->header()->setStretchLastSection(false);
    structureList->header()->setSectionsMovable(false);
    structureList->setRootIsDecorated(false);
    structureList->setItemsExpandable(false);
    structureList->setUniformRowHeights(true);
    structureList->setAllColumnsShowFocus(true);
    structureList->setSelectionMode(QAbstractItemView::SingleSelection);
    structureList->setSelectionBehavior(QAbstractItemView::SelectRows);
    structureList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // However low the panel, the list shows its heading and three rows.
    structureList->setMinimumHeight(structureList->header()->sizeHint().height() +
                                    3 * itemSize(structureList, QStringLiteral("Äg")).height() +
                                    2 * structureList->frameWidth());
    Panel1->place(structureList, WindowDesign.StructureList, AkLeft | AkTop | AkRight | AkBottom);

    Label5 = makeLabel(Panel1, "Label5",
                       keyed(texts::StructureFileLabel, QStringLiteral("Struktur&datei:")), false);
    Panel1->placeLabel(Label5, WindowDesign.Label5, AkLeft | AkBottom);

    structureFileName = new TNamedComboBox;
    structureFileName->setObjectName(QStringLiteral("structureFileName"));
    structureFileName->setEditable(true);
    structureFileName->setInsertPolicy(QComboBox::NoInsert);
    // Names are taken exactly as typed; completion would change their letter case.
    structureFileName->setCompleter(nullptr);
    Label5->setBuddy(structureFileName);
    structureFileName->lineEdit()->setAccessibleName(shownCaption(Label5->text()));
    structureFileName->view()->setAccessibleName(shownCaption(Label5->text()));
    Panel1->place(structureFileName, WindowDesign.StructureFileName, AkLeft | AkRight | AkBottom);

    loadStructure =
        makeButton("loadStructure", keyed(texts::LoadCaption, QStringLiteral("&laden")));
    Panel1->place(loadStructure, WindowDesign.LoadStructure, AkRight | AkBottom);
    deleteStructure =
        makeButton("deleteStructure", keyed(texts::UnloadCaption, QStringLiteral("&entladen")));
    Panel1->place(deleteStructure, WindowDesign.DeleteStructure, AkRight | AkBottom);
    ShowPicture = makeButton("showPicture",
                             keyed(texts::ShowPictureCaption, QStringLiteral("Bild a&nzeigen …")));
    Panel1->place(ShowPicture, WindowDesign.ShowPicture, AkRight | AkTop);
}

void TfrmMaschenwart::buildPanel2() {
    Label6 = makeLabel(Panel2, "Label6", toQString(texts::SearchHeading), true);
    Panel2->placeLabel(Label6, WindowDesign.Label6, AkLeft | AkTop);
    Label3 = makeLabel(Panel2, "Label3",
                       keyed(texts::StartPageLabel, QStringLiteral("&Hauptseite:")), false);
    Panel2->placeLabel(Label3, WindowDesign.Label3, AkLeft | AkTop);
    startFileName = makeEdit("startFileName");
    Label3->setBuddy(startFileName);
    Panel2->place(startFileName, WindowDesign.StartFileName, AkLeft | AkTop | AkRight);
    loadSites = makeButton("loadSites", keyed(texts::ReadCaption, QStringLiteral("e&inlesen")));
    Panel2->place(loadSites, WindowDesign.LoadSites, AkLeft | AkTop);
    LinksAreNotOriented = makeCheckBox(
        "LinksAreNotOriented",
        keyed(texts::UndirectedCaption, QStringLiteral("Links als &ungerichtet betrachten")));
    Panel2->place(LinksAreNotOriented, WindowDesign.LinksAreNotOriented, AkLeft | AkTop);
    readHtmlAsBrowser =
        makeCheckBox("readHtmlAsBrowser",
                     keyed(texts::HtmlCaption, QStringLiteral("HTML &wie ein Browser lesen")));
    Panel2->place(readHtmlAsBrowser, WindowDesign.ReadHtmlAsBrowser, AkLeft | AkTop);

    Label4 = makeLabel(Panel2, "Label4",
                       keyed(texts::PagesLabel, QStringLiteral("&Seiten innerhalb der Website:")),
                       false);
    Panel2->placeLabel(Label4, WindowDesign.Label4, AkLeft | AkTop);
    Label2 = makeLabel(
        Panel2, "Label2",
        keyed(texts::LinksLabel, QStringLiteral("Lin&ks auf der ausgewählten Seite::")), false);
    Panel2->placeLabel(Label2, WindowDesign.Label2, AkLeft | AkTop);
    filesInSite = makeListBox("filesInSite", state_.filesInSite(), Label4);
    Label4->setBuddy(filesInSite);
    Panel2->place(filesInSite, WindowDesign.FilesInSite, AkLeft | AkTop | AkBottom);
    linksInFile = makeListBox("linksInFile", state_.linksInFile(), Label2);
    Label2->setBuddy(linksInFile);
    Panel2->place(linksInFile, WindowDesign.LinksInFile, AkLeft | AkTop | AkBottom);

    searchSelectedStructure = makeButton(
        "searchSelectedStructure",
        keyed(texts::SearchSelectedCaption, QStringLiteral("aus&gewählte Struktur suchen")));
    Panel2->place(searchSelectedStructure, WindowDesign.SearchSelectedStructure, AkLeft | AkBottom);
    searchAllStructures =
        makeButton("searchAllStructures",
                   keyed(texts::SearchAllCaption, QStringLiteral("alle S&trukturen suchen")));
    Panel2->place(searchAllStructures, WindowDesign.SearchAllStructures, AkLeft | AkBottom);

    workProgress = new QProgressBar;
    workProgress->setObjectName(QStringLiteral("workProgress"));
    workProgress->setAccessibleName(toQString(texts::ProgressName));
    workProgress->setTextVisible(true);
    workProgress->setRange(0, 1);
    workProgress->setValue(0);
    workProgress->setFormat(QString());
    Panel2->place(workProgress, WindowDesign.WorkProgress, AkLeft | AkRight | AkBottom);
    cancelWork =
        makeButton("cancelWork", keyed(texts::CancelCaption, QStringLiteral("A&bbrechen")));
    Panel2->place(cancelWork, WindowDesign.CancelWork, AkRight | AkBottom);
}

void TfrmMaschenwart::buildPanel3() {
    Label7 = makeLabel(Panel3, "Label7", toQString(texts::GenerationHeading), true);
    Panel3->placeLabel(Label7, WindowDesign.Label7, AkLeft | AkTop);
    Label8 =
        makeLabel(Panel3, "Label8",
                  keyed(texts::TargetDirectoryLabel, QStringLiteral("&Zielverzeichnis:")), false);
    Panel3->placeLabel(Label8, WindowDesign.Label8, AkLeft | AkTop);
    aimDirectory = makeEdit("aimDirectory");
    Label8->setBuddy(aimDirectory);
    Panel3->place(aimDirectory, WindowDesign.AimDirectory, AkLeft | AkTop | AkRight);
    Label9 = makeLabel(Panel3, "Label9",
                       keyed(texts::PageCountLabel, QStringLiteral("Seiten&anzahl:")), false);
    Panel3->placeLabel(Label9, WindowDesign.Label9, AkLeft | AkTop);
    siteCount = makeEdit("siteCount");
    Label9->setBuddy(siteCount);
    Panel3->place(siteCount, WindowDesign.SiteCount, AkLeft | AkTop | AkRight);
    createSelectedStructure =
        makeButton("createSelectedStructure",
                   keyed(texts::GenerateCaption, QStringLiteral("ausgewählte Struktur e&rzeugen")));
    Panel3->place(createSelectedStructure, WindowDesign.CreateSelectedStructure, AkLeft | AkTop);
    donotCreateOtherStructures =
        makeCheckBox("donotCreateOtherStructures",
                     keyed(texts::AvoidOthersCaption,
                           QStringLiteral("andere Strukturen &möglichst nicht mit erzeugen")));
    Panel3->place(donotCreateOtherStructures, WindowDesign.DonotCreateOtherStructures,
                  AkLeft | AkTop);
}

void TfrmMaschenwart::nameParts() {
    const QString heading1 = shownCaption(Label1->text());
    Panel1->setAccessibleName(heading1);
    Panel2->setAccessibleName(Label6->text());
    Panel3->setAccessibleName(Label7->text());
    Splitter1->setAccessibleName(boundaryName(heading1, Label6->text()));
    Splitter2->setAccessibleName(boundaryName(Label6->text(), Label7->text()));
}

void TfrmMaschenwart::connectCommands() {
    const auto onClick = [this](QPushButton* button, void (TMaschenwartState::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { command([this, handler] { (state_.*handler)(); }); });
    };
    onClick(loadStructure, &TMaschenwartState::loadStructureClick);
    onClick(deleteStructure, &TMaschenwartState::deleteStructureClick);
    onClick(loadSites, &TMaschenwartState::loadSitesClick);
    onClick(searchSelectedStructure, &TMaschenwartState::searchSelectedStructureClick);
    onClick(searchAllStructures, &TMaschenwartState::searchAllStructuresClick);
    onClick(createSelectedStructure, &TMaschenwartState::createSelectedStructureClick);
    onClick(cancelWork, &TMaschenwartState::cancelWorkClick);
    connect(ShowPicture, &QPushButton::clicked, this, [this] { showPictureClick(); });
    // Help on F1 from either window; the design has no menu to hold it.
    auto* help = new QAction(this);
    help->setShortcut(QKeySequence::HelpContents);
    help->setShortcutContext(Qt::ApplicationShortcut);
    connect(help, &QAction::triggered, this, [this] { showHelp(); });
    addAction(help);
    // The picture follows the selection and what a search found.
    connect(&state_.rowSelection(), &QItemSelectionModel::selectionChanged, this,
            [this] { followSelection(); });
    connect(&state_.structureRows(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& first, const QModelIndex& last) {
                announceStatusCells(first.row(), last.row());
                // Another row's status leaves the picture as it is.
                const std::int32_t selected = state_.selectedRow();
                if (selected >= first.row() && selected <= last.row()) {
                    followSelection();
                }
            });
    connect(&state_.structureRows(), &QAbstractItemModel::rowsRemoved, this,
            [this] { followSelection(); });

    connect(filesInSite->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList selected = filesInSite->selectionModel()->selectedIndexes();
        if (selected.isEmpty()) {
            return;
        }
        const int page = selected.first().row();
        command([this, page] {
            state_.setFilesInSiteIndex(page);
            state_.filesInSiteClick();
        });
    });
}

void TfrmMaschenwart::connectEdits() {
    connect(structureFileName, &QComboBox::editTextChanged, this, [this](const QString& shown) {
        state_.setStructureFileName(typedBytes(shown, state_.structureFileName()));
    });
    // A name picked from the drop-down list keeps its bytes, whatever they look like shown.
    connect(structureFileName, &QComboBox::activated, this, [this](int index) {
        const auto& names = state_.structureFileNameList();
        if (index >= 0 && static_cast<std::size_t>(index) < names.size()) {
            state_.setStructureFileName(names[static_cast<std::size_t>(index)]);
        }
    });
    connect(startFileName, &QLineEdit::textChanged, this, [this](const QString& shown) {
        state_.setStartFileName(typedBytes(shown, state_.startFileName()));
    });
    connect(aimDirectory, &QLineEdit::textChanged, this, [this](const QString& shown) {
        state_.setAimDirectory(typedBytes(shown, state_.aimDirectory()));
    });
    connect(siteCount, &QLineEdit::textChanged, this, [this](const QString& shown) {
        state_.setSiteCount(typedBytes(shown, state_.siteCount()));
    });
    connect(LinksAreNotOriented, &QCheckBox::toggled, this,
            [this](bool ticked) { state_.setLinksAreNotOriented(ticked); });
    connect(readHtmlAsBrowser, &QCheckBox::toggled, this,
            [this](bool ticked) { state_.setReadHtmlAsBrowser(ticked); });
    connect(donotCreateOtherStructures, &QCheckBox::toggled, this,
            [this](bool ticked) { state_.setDonotCreateOtherStructures(ticked); });
}

void TfrmMaschenwart::connectPanel2Resize() {
    connect(Panel2, &TAnchorPanel::resized, this, [this] {
        command([this] {
            state_.setPanel2Width(Panel2->width());
            state_.Panel2Resize();
        });
        applyPanel2Geometry();
        fitProgressText();
    });
}

void TfrmMaschenwart::showWork() {
    const TBusy busy = state_.busyWith();
    const bool idle = busy == TBusy::Idle;
    // One work at a time; and nothing changes what the running work reads or fills.
    const std::initializer_list<std::pair<QWidget*, bool>> enabled = {
        {loadSites, idle},
        {searchSelectedStructure, idle},
        {searchAllStructures, idle},
        {createSelectedStructure, idle},
        {startFileName, busy != TBusy::Reading},
        {LinksAreNotOriented, busy != TBusy::Reading},
        {readHtmlAsBrowser, busy != TBusy::Reading},
        {filesInSite, busy != TBusy::Reading},
        {linksInFile, busy != TBusy::Reading},
        {aimDirectory, busy != TBusy::Generating},
        {siteCount, busy != TBusy::Generating},
        {donotCreateOtherStructures, busy != TBusy::Generating},
        {cancelWork, state_.cancellable()},
    };
    QWidget* focused = focusWidget();
    for (const auto& [control, on] : enabled) {
        control->setEnabled(on);
    }
    // A key that started the work leaves the focus where the work can be stopped.
    if (!idle && focused != nullptr && !focused->isEnabled() && cancelWork->isEnabled()) {
        cancelWork->setFocus(Qt::OtherFocusReason);
    }
    if (idle) {
        // After the handler that ended the work: its announcement of the result, if it makes
        // one, says more than the last count.
        QTimer::singleShot(0, this, [this] { speakProgress(true); });
        busyCursor_.reset();
    } else if (!busyCursor_) {
        // The window answers meanwhile: the arrow with the sign of work, not the wait cursor.
        busyCursor_.emplace(Qt::BusyCursor, true);
        showProgressText(QString()); // new work: the last one's text goes
        unspokenProgress_.clear();
    }
    if (idle) {
        workProgress->setRange(0, 1);
        workProgress->setValue(0);
    }
}

void TfrmMaschenwart::showProgress(const std::string& text, std::uint64_t done,
                                   std::uint64_t total) {
    if (state_.busyWith() == TBusy::Idle) {
        return; // told after a cancel: the work is over
    }
    if (total > 0 && total <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
        workProgress->setRange(0, static_cast<int>(total));
        workProgress->setValue(static_cast<int>(std::min(done, total)));
    } else {
        workProgress->setRange(0, 1);
        workProgress->setValue(0);
    }
    showProgressText(toQString(text));
    unspokenProgress_ = progressText_;
    speakProgress(false);
    if (cancelWork->isEnabled() && !state_.cancellable()) {
        showWork(); // the pages are being written now
    }
}

void TfrmMaschenwart::showProgressText(const QString& text) {
    progressText_ = text;
    workProgress->setToolTip(text);
    fitProgressText();
}

void TfrmMaschenwart::fitProgressText() {
    // The style draws the text inside the bar's frame, with a little room on either side.
    constexpr int Padding = 8;
    const int room = std::max(0, workProgress->contentsRect().width() - Padding);
    workProgress->setFormat(
        workProgress->fontMetrics().elidedText(progressText_, Qt::ElideRight, room));
}

void TfrmMaschenwart::speakProgress(bool finished) {
    constexpr std::chrono::seconds Pace{1};
    const auto now = std::chrono::steady_clock::now();
    if (unspokenProgress_.isEmpty() || (!finished && now - progressSpoken_ < Pace)) {
        return;
    }
    progressSpoken_ = now;
    const QString text = std::exchange(unspokenProgress_, QString());
    workProgress->setAccessibleDescription(text);
    QAccessibleValueChangeEvent changed(workProgress, text);
    accessibleUpdate(&changed);
}

void TfrmMaschenwart::announceStatusCells(int firstRow, int lastRow) {
    constexpr int StatusColumn = 2;
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(structureList);
    QAccessibleTableInterface* table = list != nullptr ? list->tableInterface() : nullptr;
    if (table == nullptr) {
        return;
    }
    for (int row = firstRow; row <= lastRow; ++row) {
        const QModelIndex status = state_.structureRows().index(row, StatusColumn);
        // A cleared status is no result; "wird getestet" gives way to the result within
        // moments, before a reader that asks could hear it.
        const QString text = status.data().toString();
        if (text.isEmpty() || text == toQString(texts::BeingTested)) {
            continue;
        }
        QAccessibleInterface* cell = table->cellAt(row, StatusColumn);
        if (cell != nullptr) {
            QAccessibleEvent changed(cell, QAccessible::NameChanged);
            accessibleUpdate(&changed);
        }
    }
}

void TfrmMaschenwart::announce(const std::string& text) {
    unspokenProgress_.clear(); // the result says more than the count before it
    const QString shown = toQString(text);
    showProgressText(shown);
    // Qt has no event that asks for an announcement; a screen reader reads the new value of a
    // progress display, and the description carries the same text for one that asks for it.
    workProgress->setAccessibleDescription(shown);
    QAccessibleValueChangeEvent changed(workProgress, shown);
    accessibleUpdate(&changed);
}

void TfrmMaschenwart::showPictureClick() {
    if (PictureWindow == nullptr) {
        PictureWindow = new TPictureWindow(
            state_, [this](const std::function<void()>& handler) { command(handler); },
            [this] { return dialogs_.askPictureFileName(PictureWindow); }, this);
        // Beside the main window where the screen has room, else over its right part.
        const QRect available = screen()->availableGeometry();
        const QRect frame = frameGeometry();
        const int left = std::min(frame.right() + 1, available.right() - PictureWindow->width());
        PictureWindow->move(std::max(available.left(), left), frame.top());
    }
    PictureWindow->showSelected();
    PictureWindow->show();
    PictureWindow->raise();
    PictureWindow->activateWindow();
    PictureWindow->view()->setFocus(Qt::OtherFocusReason);
}

void TfrmMaschenwart::showHelp() {
    if (HelpWindow == nullptr) {
        HelpWindow = new QDialog(this);
        HelpWindow->setObjectName(QStringLiteral("helpWindow"));
        HelpWindow->setWindowTitle(toQString(texts::HelpTitle));
        auto* text = new QTextBrowser(HelpWindow);
        text->setObjectName(QStringLiteral("helpText"));
        text->setAccessibleName(toQString(texts::HelpTitle));
        text->setPlainText(toQString(texts::windowGuide(workingDirectory())));
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, HelpWindow);
        buttons->setAccessibleName(QStringLiteral("Schaltflächen"));
        connect(buttons, &QDialogButtonBox::rejected, HelpWindow, &QDialog::close);
        auto* layout = new QVBoxLayout(HelpWindow);
        layout->addWidget(text);
        layout->addWidget(buttons);
        HelpWindow->resize(520, 460);
    }
    HelpWindow->show();
    HelpWindow->raise();
    HelpWindow->activateWindow();
}

void TfrmMaschenwart::followSelection() {
    if (PictureWindow != nullptr && PictureWindow->isVisible()) {
        PictureWindow->showSelected();
    }
}

void TfrmMaschenwart::command(const std::function<void()>& handler) {
    state_.runCommand(handler);
}

void TfrmMaschenwart::showEditText(TEditText which) {
    if (which == TEditText::AimDirectory) {
        showText(aimDirectory, state_.aimDirectory());
        return;
    }
    const QString text = toQString(state_.structureFileName());
    if (structureFileName->currentText() != text) {
        structureFileName->setEditText(text);
    }
}

void TfrmMaschenwart::applyPanel2Geometry() {
    filesInSite->setGeometry(WindowDesign.FilesInSite.left(), filesInSite->y(),
                             std::max(0, state_.filesInSiteWidth()), filesInSite->height());
    linksInFile->setGeometry(state_.linksInFileLeft(), linksInFile->y(),
                             std::max(0, state_.linksInFileWidth()), linksInFile->height());
    Label2->move(state_.label2Left(), Label2->y());
    setColumnCount(filesInSite, state_.columnCount());
    setColumnCount(linksInFile, state_.columnCount());
}

} // namespace kj
