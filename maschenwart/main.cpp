#include "csm/quotations.h"
#include "maschenwart_u/maschenwart_u.h"
#include "types/error.h"
#include "types/text.h"

#include <QApplication>
#include <QLocale>

#include <exception>

int main(int argc, char* argv[]) {
    kj::SetLargeBlockPolicy();
    // The application object comes first: the error box of a failed start needs it.
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Knotenjagd"));
    QApplication::setDesktopFileName(QStringLiteral("knotenjagd"));
    kj::InstallQtTranslations(QLocale());

    kj::TDialogs dialogs;
    try {
        kj::StartQuotationSource();
    } catch (...) {
        dialogs.showError(nullptr, kj::toQString(kj::messageOf(std::current_exception())));
        return 1;
    }

    int status = 0;
    {
        kj::TfrmMaschenwart frmMaschenwart(kj::Quotations(), dialogs);
        frmMaschenwart.show();
        status = QApplication::exec();
    } // FormDestroy runs here, before the quotation list goes.
    kj::EndQuotationSource();
    return status;
}
