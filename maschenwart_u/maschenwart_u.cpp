#include "maschenwart_u/maschenwart_u.h"

#include "maschenwart_u/override_cursor.h"
#include "maschenwart_u/panel_layout.h"
#include "maschenwart_u/qt_text.h"
#include "types/error.h"
#include "types/text.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>

namespace kj {

namespace {

constexpr int entryHeight = 13;

// List box entries are 13 pixels high, as the layout has them.
class TEntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(entryHeight);
        return size;
    }
};

void showBox(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, QStringLiteral("Knotenjagd"), text, QMessageBox::Ok, parent);
    box.exec();
}

// Made inside its panel, so that it is measured in the panel's font.
QLabel* makeLabel(QWidget* panel, const char* name, const char* text, bool bold) {
    auto* label = new QLabel(QString::fromUtf8(text), panel);
    label->setObjectName(QString::fromUtf8(name));
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

QPushButton* makeButton(const char* name, const char* caption) {
    auto* button = new QPushButton(QString::fromUtf8(caption));
    button->setObjectName(QString::fromUtf8(name));
    button->setAutoDefault(false);
    return button;
}

QLineEdit* makeEdit(const char* name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromUtf8(name));
    return edit;
}

QCheckBox* makeCheckBox(const char* name, const char* caption) {
    auto* box = new QCheckBox(QString::fromUtf8(caption));
    box->setObjectName(QString::fromUtf8(name));
    return box;
}

QListWidget* makeListBox(const char* name) {
    auto* list = new QListWidget;
    list->setObjectName(QString::fromUtf8(name));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setFlow(QListView::TopToBottom);
    list->setResizeMode(QListView::Adjust);
    list->setUniformItemSizes(true);
    list->setItemDelegate(new TEntryDelegate(list));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return list;
}

// k = 0: one column that scrolls vertically. k >= 1: k columns side by side, filled top to
// bottom and then left to right, scrolling horizontally.
void setColumnCount(QListWidget* list, std::int32_t k) {
    if (k < 1) {
        list->setWrapping(false);
        list->setGridSize(QSize());
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        return;
    }
    const int width = std::max(1, TMaschenwartState::columnWidth(list->width(), k));
    list->setWrapping(true);
    list->setGridSize(QSize(width, entryHeight));
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

bool sameEntries(const QListWidget* list, const std::vector<std::string>& entries) {
    if (list->count() != static_cast<int>(entries.size())) {
        return false;
    }
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() != toQString(entries[static_cast<std::size_t>(i)])) {
            return false;
        }
    }
    return true;
}

void pushEntries(QListWidget* list, const std::vector<std::string>& entries) {
    if (sameEntries(list, entries)) {
        return;
    }
    list->clear();
    for (const std::string& entry : entries) {
        list->addItem(toQString(entry));
    }
}

void pushText(QLineEdit* edit, const std::string& bytes) {
    const QString text = toQString(bytes);
    if (edit->text() != text) {
        edit->setText(text);
    }
}

// Typed text becomes bytes as UTF-8; text that still shows the state's bytes keeps them, so that
// a name that is not UTF-8 survives being shown.
void pullText(const QString& shown, std::string& bytes) {
    if (shown != toQString(bytes)) {
        bytes = shown.toUtf8().toStdString();
    }
}

} // namespace

void TDialogs::showMessage(QWidget* parent, const QString& text) {
    showBox(parent, QMessageBox::NoIcon, text);
}

void TDialogs::showError(QWidget* parent, const QString& text) {
    showBox(parent, QMessageBox::Critical, text);
}

class TfrmMaschenwart::TServices : public TWindowServices, public Clipboard {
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
    Clipboard& clipboard() override { return *this; }
    void setText(std::string_view bytes) override {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (clipboard == nullptr) {
            throw errors::clipboard();
        }
        clipboard->setText(toQString(bytes));
    }
    void processPendingMessages() override {
        window_.pushToWidgets();
        QCoreApplication::processEvents();
        // What the user typed meanwhile must not be overwritten when the command ends.
        window_.pullFromWidgets();
    }
    std::int32_t textWidth(std::string_view text) override {
        return QFontMetrics(window_.filesInSite->font()).horizontalAdvance(toQString(text));
    }

private:
    TfrmMaschenwart& window_;
    TDialogs& dialogs_;
};

TfrmMaschenwart::TfrmMaschenwart(TQuotationSource& quotations, TDialogs& dialogs, QWidget* parent)
    : QWidget(parent), services_(std::make_unique<TServices>(*this, dialogs)),
      state_(*services_, quotations) {
    setObjectName(QStringLiteral("frmMaschenwart"));
    setWindowTitle(QStringLiteral("Aufgabe 2: Knotenjagd"));
    QFont small = font();
    small.setPointSize(8);
    small.setStretch(QFont::SemiCondensed);
    setFont(small);

    Panel1 = new TAnchorPanel(QStringLiteral("Panel1"), QSize(617, 169), this);
    Panel2 = new TAnchorPanel(QStringLiteral("Panel2"), QSize(617, 287), this);
    Panel3 = new TAnchorPanel(QStringLiteral("Panel3"), QSize(617, 105), this);
    buildPanel1();
    buildPanel2();
    buildPanel3();
    stack_ = new TPanelStack(this, Panel1, Panel2, Panel3, 287, 105);
    Splitter1 = stack_->findChild<TSplitterBar*>(QStringLiteral("Splitter1"));
    Splitter2 = stack_->findChild<TSplitterBar*>(QStringLiteral("Splitter2"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);

    QWidget::setTabOrder(loadStructure, structureList);
    QWidget::setTabOrder(structureList, deleteStructure);
    QWidget::setTabOrder(deleteStructure, structureFileName);
    QWidget::setTabOrder(structureFileName, loadSites);
    QWidget::setTabOrder(loadSites, startFileName);
    QWidget::setTabOrder(startFileName, filesInSite);
    QWidget::setTabOrder(filesInSite, linksInFile);
    QWidget::setTabOrder(linksInFile, LinksAreNotOriented);
    QWidget::setTabOrder(LinksAreNotOriented, searchSelectedStructure);
    QWidget::setTabOrder(searchSelectedStructure, searchAllStructures);
    QWidget::setTabOrder(searchAllStructures, aimDirectory);
    QWidget::setTabOrder(aimDirectory, siteCount);
    QWidget::setTabOrder(siteCount, createSelectedStructure);
    QWidget::setTabOrder(createSelectedStructure, donotCreateOtherStructures);

    move(216, 99);
    resize(617, 567);
    pushToWidgets();
    connectEvents();
    command([this] { state_.FormCreate(); });
}

TfrmMaschenwart::~TfrmMaschenwart() {
    state_.FormDestroy();
}

void TfrmMaschenwart::buildPanel1() {
    Label1 = makeLabel(Panel1, "Label1", "Strukturverwaltung", true);
    Panel1->placeLabel(Label1, {8, 4}, akLeft | akTop);

    structureList = new QTreeWidget;
    structureList->setObjectName(QStringLiteral("structureList"));
    structureList->setColumnCount(3);
    structureList->setHeaderLabels({QStringLiteral("Strukturname"), QStringLiteral("Strukturdatei"),
                                    QStringLiteral("Status")});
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
    Panel1->place(structureList, {6, 20, 604, 115}, akLeft | akTop | akRight | akBottom);

    Label5 = makeLabel(Panel1, "Label5", "Strukturdatei:", false);
    Panel1->placeLabel(Label5, {8, 146}, akLeft | akBottom);

    structureFileName = new QComboBox;
    structureFileName->setObjectName(QStringLiteral("structureFileName"));
    structureFileName->setEditable(true);
    structureFileName->setInsertPolicy(QComboBox::NoInsert);
    // Names are taken exactly as typed; completion would change their letter case.
    structureFileName->setCompleter(nullptr);
    Label5->setBuddy(structureFileName);
    Panel1->place(structureFileName, {80, 141, 369, 21}, akLeft | akRight | akBottom);

    loadStructure = makeButton("loadStructure", "laden");
    Panel1->place(loadStructure, {454, 139, 75, 25}, akRight | akBottom);
    deleteStructure = makeButton("deleteStructure", "entladen");
    Panel1->place(deleteStructure, {535, 139, 75, 25}, akRight | akBottom);
}

void TfrmMaschenwart::buildPanel2() {
    Label6 = makeLabel(Panel2, "Label6", "Struktursuche", true);
    Panel2->placeLabel(Label6, {8, 4}, akLeft | akTop);
    Label3 = makeLabel(Panel2, "Label3", "Hauptseite:", false);
    Panel2->placeLabel(Label3, {14, 26}, akLeft | akTop);
    startFileName = makeEdit("startFileName");
    Label3->setBuddy(startFileName);
    Panel2->place(startFileName, {73, 23, 536, 21}, akLeft | akTop | akRight);
    loadSites = makeButton("loadSites", "einlesen");
    Panel2->place(loadSites, {16, 47, 75, 25}, akLeft | akTop);
    LinksAreNotOriented = makeCheckBox("LinksAreNotOriented", "Links als ungerichtet betrachten");
    Panel2->place(LinksAreNotOriented, {96, 51, 233, 17}, akLeft | akTop);

    Label4 = makeLabel(Panel2, "Label4", "Seiten innerhalb der Website:", false);
    Panel2->placeLabel(Label4, {8, 81}, akLeft | akTop);
    Label2 = makeLabel(Panel2, "Label2", "Links auf der ausgewählten Seite::", false);
    Panel2->placeLabel(Label2, {220, 81}, akLeft | akTop);
    filesInSite = makeListBox("filesInSite");
    Label4->setBuddy(filesInSite);
    Panel2->place(filesInSite, {8, 96, 209, 155}, akLeft | akTop | akBottom);
    linksInFile = makeListBox("linksInFile");
    Label2->setBuddy(linksInFile);
    Panel2->place(linksInFile, {221, 96, 198, 155}, akLeft | akTop | akBottom);

    searchSelectedStructure = makeButton("searchSelectedStructure", "ausgewählte Struktur suchen");
    Panel2->place(searchSelectedStructure, {8, 256, 153, 25}, akLeft | akBottom);
    searchAllStructures = makeButton("searchAllStructures", "alle Strukturen suchen");
    Panel2->place(searchAllStructures, {162, 256, 153, 25}, akLeft | akBottom);
}

void TfrmMaschenwart::buildPanel3() {
    Label7 = makeLabel(Panel3, "Label7", "Seitenerzeugung", true);
    Panel3->placeLabel(Label7, {8, 4}, akLeft | akTop);
    Label8 = makeLabel(Panel3, "Label8", "Zielverzeichnis:", false);
    Panel3->placeLabel(Label8, {8, 24}, akLeft | akTop);
    aimDirectory = makeEdit("aimDirectory");
    Label8->setBuddy(aimDirectory);
    Panel3->place(aimDirectory, {88, 21, 522, 21}, akLeft | akTop | akRight);
    Label9 = makeLabel(Panel3, "Label9", "Seitenanzahl:", false);
    Panel3->placeLabel(Label9, {8, 46}, akLeft | akTop);
    siteCount = makeEdit("siteCount");
    Label9->setBuddy(siteCount);
    Panel3->place(siteCount, {88, 43, 522, 21}, akLeft | akTop | akRight);
    createSelectedStructure =
        makeButton("createSelectedStructure", "ausgewählte Struktur erzeugen");
    Panel3->place(createSelectedStructure, {8, 72, 185, 25}, akLeft | akTop);
    donotCreateOtherStructures = makeCheckBox("donotCreateOtherStructures",
                                              "andere Strukturen möglichst nicht mit erzeugen");
    Panel3->place(donotCreateOtherStructures, {198, 76, 331, 17}, akLeft | akTop);
}

void TfrmMaschenwart::connectEvents() {
    // busy: the command reads, searches or generates, which may take long; the wait cursor goes
    // before the error box of a command that fails.
    const auto onClick = [this](QPushButton* button, void (TMaschenwartState::*handler)(),
                                bool busy) {
        connect(button, &QPushButton::clicked, this, [this, handler, busy] {
            command([this, handler, busy] {
                const TOverrideCursor wait(Qt::WaitCursor, busy);
                (state_.*handler)();
            });
        });
    };
    onClick(loadStructure, &TMaschenwartState::loadStructureClick, false);
    onClick(deleteStructure, &TMaschenwartState::deleteStructureClick, false);
    onClick(loadSites, &TMaschenwartState::loadSitesClick, true);
    onClick(searchSelectedStructure, &TMaschenwartState::searchSelectedStructureClick, true);
    onClick(searchAllStructures, &TMaschenwartState::searchAllStructuresClick, true);
    onClick(createSelectedStructure, &TMaschenwartState::createSelectedStructureClick, true);

    connect(structureList, &QTreeWidget::itemSelectionChanged, this,
            &TfrmMaschenwart::structureListSelectionChanged);
    connect(filesInSite, &QListWidget::itemSelectionChanged, this,
            &TfrmMaschenwart::filesInSiteSelectionChanged);
    // A name picked from the drop-down list keeps its bytes, whatever they look like shown.
    connect(structureFileName, &QComboBox::activated, this, [this](int index) {
        if (!pushing_ && index >= 0 &&
            static_cast<std::size_t>(index) < state_.structureFileNameList.size()) {
            state_.structureFileName =
                state_.structureFileNameList[static_cast<std::size_t>(index)];
        }
    });
    connect(Panel2, &TAnchorPanel::resized, this, [this] {
        command([this] {
            state_.panel2Width = Panel2->width();
            state_.Panel2Resize();
        });
    });
}

void TfrmMaschenwart::command(const std::function<void()>& handler) {
    pullFromWidgets();
    state_.runCommand(handler);
    pushToWidgets();
}

void TfrmMaschenwart::structureListSelectionChanged() {
    if (pushing_) {
        return;
    }
    const QList<QTreeWidgetItem*> selected = structureList->selectedItems();
    const int row = selected.isEmpty() ? -1 : structureList->indexOfTopLevelItem(selected.first());
    command([this, row] { state_.selectRow(row); });
}

void TfrmMaschenwart::filesInSiteSelectionChanged() {
    if (pushing_) {
        return;
    }
    const QList<QListWidgetItem*> selected = filesInSite->selectedItems();
    if (selected.isEmpty()) {
        return;
    }
    const int page = filesInSite->row(selected.first());
    command([this, page] {
        state_.filesInSiteIndex = page;
        state_.filesInSiteClick();
    });
}

void TfrmMaschenwart::pullFromWidgets() {
    pullText(structureFileName->currentText(), state_.structureFileName);
    pullText(startFileName->text(), state_.startFileName);
    pullText(aimDirectory->text(), state_.aimDirectory);
    pullText(siteCount->text(), state_.siteCount);
    state_.LinksAreNotOriented = LinksAreNotOriented->isChecked();
    state_.donotCreateOtherStructures = donotCreateOtherStructures->isChecked();
}

void TfrmMaschenwart::pushToWidgets() {
    const bool wasPushing = pushing_;
    pushing_ = true;

    const auto& names = state_.structureFileNameList;
    bool sameNames = structureFileName->count() == static_cast<int>(names.size());
    for (int i = 0; sameNames && i < structureFileName->count(); ++i) {
        sameNames = structureFileName->itemText(i) == toQString(names[static_cast<std::size_t>(i)]);
    }
    if (!sameNames) {
        structureFileName->clear();
        for (const std::string& name : names) {
            structureFileName->addItem(toQString(name));
        }
        structureFileName->setCurrentIndex(-1);
    }
    const QString comboText = toQString(state_.structureFileName);
    if (structureFileName->currentText() != comboText) {
        structureFileName->setEditText(comboText);
    }

    pushRows();
    pushText(startFileName, state_.startFileName);
    LinksAreNotOriented->setChecked(state_.LinksAreNotOriented);
    pushListBoxes();
    pushText(aimDirectory, state_.aimDirectory);
    pushText(siteCount, state_.siteCount);
    donotCreateOtherStructures->setChecked(state_.donotCreateOtherStructures);

    pushing_ = wasPushing;
}

void TfrmMaschenwart::pushRows() {
    const auto& rows = state_.rows();
    // Rows are only appended and removed, so the items follow by removing those whose row is
    // gone and appending the new ones; the list keeps its scroll position.
    const auto idOf = [](const QTreeWidgetItem* item) {
        return static_cast<std::uint64_t>(item->data(0, Qt::UserRole).toULongLong());
    };
    std::size_t kept = 0;
    for (int i = 0; i < structureList->topLevelItemCount();) {
        QTreeWidgetItem* item = structureList->topLevelItem(i);
        if (kept < rows.size() && idOf(item) == rows[kept].Id) {
            ++kept;
            ++i;
        } else {
            delete structureList->takeTopLevelItem(i);
        }
    }
    QList<QTreeWidgetItem*> added;
    for (std::size_t i = kept; i < rows.size(); ++i) {
        auto* item = new QTreeWidgetItem;
        item->setData(0, Qt::UserRole, QVariant::fromValue<qulonglong>(rows[i].Id));
        added.append(item);
    }
    structureList->addTopLevelItems(added);
    for (int i = 0; i < structureList->topLevelItemCount(); ++i) {
        const TStructureRow& row = rows[static_cast<std::size_t>(i)];
        QTreeWidgetItem* item = structureList->topLevelItem(i);
        const QString texts[] = {toQString(row.Caption), toQString(row.FileName),
                                 toQString(row.Status)};
        for (int column = 0; column < 3; ++column) {
            if (item->text(column) != texts[column]) {
                item->setText(column, texts[column]);
            }
        }
    }

    const int selected = state_.selectedRow();
    QTreeWidgetItem* wanted = selected >= 0 ? structureList->topLevelItem(selected) : nullptr;
    const QList<QTreeWidgetItem*> shown = structureList->selectedItems();
    if (wanted == nullptr) {
        if (!shown.isEmpty()) {
            structureList->clearSelection();
        }
    } else if (shown.size() != 1 || shown.first() != wanted) {
        structureList->setCurrentItem(wanted);
        wanted->setSelected(true);
    }
}

void TfrmMaschenwart::pushListBoxes() {
    pushEntries(filesInSite, state_.filesInSite);
    const int page = state_.filesInSiteIndex;
    if (page < 0) {
        if (!filesInSite->selectedItems().isEmpty()) {
            filesInSite->clearSelection();
        }
    } else if (filesInSite->currentRow() != page || filesInSite->selectedItems().isEmpty()) {
        filesInSite->setCurrentRow(page);
    }
    pushEntries(linksInFile, state_.linksInFile);

    const int listTop = filesInSite->y();
    const int listHeight = filesInSite->height();
    filesInSite->setGeometry(TMaschenwartState::filesInSiteLeft, listTop,
                             std::max(0, state_.filesInSiteWidth), listHeight);
    linksInFile->setGeometry(state_.linksInFileLeft, linksInFile->y(),
                             std::max(0, state_.linksInFileWidth), linksInFile->height());
    Label2->move(state_.label2Left, Label2->y());
    setColumnCount(filesInSite, state_.columnCount);
    setColumnCount(linksInFile, state_.columnCount);
}

} // namespace kj
