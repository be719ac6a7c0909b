#include "cli/version.h"
#include "csm/quotations.h"
#include "maschenwart/notice.h"
#include "maschenwart_u/maschenwart_u.h"
#include "maschenwart_u/qt_text.h"
#include "platform/signal_cleanup.h"
#include "types/error.h"
#include "types/messages.h"

#include <QApplication>
#include <QLocale>

#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

namespace {

// "--help" and "--version" answer on standard output before any window exists, so that they
// work without a display; every other argument is Qt's, as it always was. Returns the exit code
// when the call was such a question.
std::optional<int> answerQuestion(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--help" || word == "-h" || word == "--version") {
            const std::string text = word == "--version"
                                         ? "maschenwart " + std::string(kj::Version) + "\n"
                                         : kj::texts::windowHelp();
            std::cout << text << std::flush;
            if (!std::cout) {
                std::cerr << kj::texts::OutputFailed << '\n';
                return 1;
            }
            return 0;
        }
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char* argv[]) {
    std::optional<std::string> notice;
    try {
        notice = kj::takeNotice(argc, argv);
    } catch (const kj::TError& error) {
        std::cerr << "maschenwart: " << error.what() << '\n' << kj::texts::windowUsage();
        return 2;
    }
    if (const std::optional<int> code = answerQuestion(argc, argv)) {
        return *code;
    }
    kj::installSignalCleanup();
    kj::setLargeBlockPolicy();
    // The application object comes first: the error box of a failed start needs it.
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Knotenjagd"));
    QApplication::setDesktopFileName(QStringLiteral("knotenjagd"));
    kj::installQtTranslations(QLocale());

    kj::TDialogs dialogs;
    if (notice) {
        kj::showNotice(dialogs, *notice);
        return 0;
    }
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
