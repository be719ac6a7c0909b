#pragma once

#include "maschenwart_u/window_state.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QLocale;
class QPushButton;
class QTreeView;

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

// Blocks of a mebibyte and more always come from the system and go back to it when freed. A long
// trace is let go piece by piece while its shown text fills, so the window's memory then stays
// near one trace; the C library would otherwise keep freed pieces for later blocks of their size.
// Called once at start, before any block is allocated.
void setLargeBlockPolicy();

// Qt's own texts (context menus, standard buttons) in the language of the locale, German when Qt
// has no translation for it. The translator stays installed for the application's lifetime.
void installQtTranslations(const QLocale& locale);

// The main window: the controls of the layout over a TMaschenwartState, which holds their
// content and runs the commands. The lists show the state's item models.
class TfrmMaschenwart : public QWidget {
    Q_OBJECT
public:
    TfrmMaschenwart(TQuotationSource& quotations, TDialogs& dialogs, QWidget* parent = nullptr);
    ~TfrmMaschenwart() override;

    const TMaschenwartState& state() const { return state_; }

    QComboBox* structureFileName;
    QPushButton* loadStructure;
    QTreeView* structureList;
    QPushButton* deleteStructure;
    QPushButton* loadSites;
    QLineEdit* startFileName;
    QListView* filesInSite;
    QListView* linksInFile;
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
    void showEditText(TEditText which);
    void applyPanel2Geometry();

    // One command: the handler in the error dispatcher.
    void command(const std::function<void()>& handler);

    std::unique_ptr<TServices> services_;
    TMaschenwartState state_;
    TPanelStack* stack_;
};

} // namespace kj
