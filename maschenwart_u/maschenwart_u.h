#pragma once

#include "maschenwart_u/window_state.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace kj {

class TAnchorPanel;
class TPanelStack;
class TSplitterBar;

// The modal boxes of the window. Tests put in their own that record the texts instead.
class TDialogs {
public:
    virtual ~TDialogs() = default;
    // A modal box with the text and one "OK" button.
    virtual void showMessage(QWidget* parent, const QString& text);
    // The default error box: modal, error icon, "OK".
    virtual void showError(QWidget* parent, const QString& text);
};

// The main window: the controls of the layout over a TMaschenwartState, which holds their
// content and runs the commands.
class TfrmMaschenwart : public QWidget {
    Q_OBJECT
public:
    TfrmMaschenwart(TQuotationSource& quotations, TDialogs& dialogs, QWidget* parent = nullptr);
    ~TfrmMaschenwart() override;

    const TMaschenwartState& state() const { return state_; }

    QComboBox* structureFileName;
    QPushButton* loadStructure;
    QTreeWidget* structureList;
    QPushButton* deleteStructure;
    QPushButton* loadSites;
    QLineEdit* startFileName;
    QListWidget* filesInSite;
    QListWidget* linksInFile;
    QCheckBox* LinksAreNotOriented;
    QPushButton* searchSelectedStructure;
    QPushButton* searchAllStructures;
    QPushButton* createSelectedStructure;
    QLineEdit* aimDirectory;
    QLineEdit* siteCount;
    QCheckBox* donotCreateOtherStructures;
    QLabel* Label5;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label1;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label8;
    QLabel* Label9;
    TSplitterBar* Splitter1;
    TSplitterBar* Splitter2;
    TAnchorPanel* Panel1;
    TAnchorPanel* Panel2;
    TAnchorPanel* Panel3;

private:
    class TServices;
    friend class TServices;

    void buildPanel1();
    void buildPanel2();
    void buildPanel3();
    void connectEvents();

    // One command: the user's edits into the state, the handler in the error dispatcher, the
    // state back into the controls.
    void command(const std::function<void()>& handler);
    void pullFromWidgets();
    void pushToWidgets();
    void pushRows();
    void pushListBoxes();

    void structureListSelectionChanged();
    void filesInSiteSelectionChanged();

    std::unique_ptr<TServices> services_;
    TMaschenwartState state_;
    TPanelStack* stack_;
    bool pushing_ = false; // the controls are being set from the state, not by the user
};

} // namespace kj
