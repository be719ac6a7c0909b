#include "csm/quotations.h"
#include "maschenwart_u/maschenwart_u.h"
#include "maschenwart_u/qt_text.h"
#include "platform/signal_cleanup.h"
#include "types/error.h"

#include <QApplication>
#include <QLocale>

#include <exception>
#include <optional>

int main(int argc, char* argv[]) {
    kj::installSignalCleanup();
    kj::setLargeBlockPolicy();
    // The application object comes first: the error box of a failed start needs it.
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Knotenjagd"));
    QApplication::setDesktopFileName(QStringLiteral("knotenjagd"));
    kj::installQtTranslations(QLocale());

    kj::TDialogs dialogs;
    std::optional<kj::TQuotationSource> quotations;
    try {
        quotations.emplace(kj::startQuotationSource());
    } catch (...) {
        dialogs.showError(nullptr, kj::toQString(kj::messageOf(std::current_exception())));
        return 1;
    }

    // The window goes first (FormDestroy), the quotation list after it.
    kj::TfrmMaschenwart frmMaschenwart(*quotations, dialogs);
    frmMaschenwart.show();
    return QApplication::exec();
}
