// Starts the window as the program does, in the working directory, and drives it as a user
// would: types the structure file and loads it, types the main page and reads the site, then
// clicks "ausgewählte Struktur suchen" the given number of times. Prints the row's status, the
// size of the text on the clipboard and the time of each search, for scripts/measure-window.sh:
//   maschenwart_search START STF [SEARCHES]
// Run it on a real display server (xvfb-run), where the clipboard is the X selection.

#include "csm/quotations.h"
#include "maschenwart_u/maschenwart_u.h"
#include "tests/window/failing_dialogs.h"
#include "types/error.h"
#include "types/text.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

namespace {

void typeInto(QLineEdit* edit, const char* text) {
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromLocal8Bit(text));
}

} // namespace

int main(int argc, char* argv[]) {
    kj::setLargeBlockPolicy();
    QApplication application(argc, argv);
    kj::installQtTranslations(QLocale());
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: maschenwart_search START STF [SEARCHES]\n");
        return 2;
    }
    const int searches = argc == 4 ? std::atoi(argv[3]) : 1;
    std::optional<kj::TQuotationSource> quotations;
    try {
        quotations.emplace(kj::startQuotationSource());
    } catch (...) {
        std::fprintf(stderr, "maschenwart_search: %s\n",
                     kj::showText(kj::messageOf(std::current_exception())).c_str());
        return 1;
    }
    {
        kj::test::FailingDialogs dialogs("maschenwart_search");
        kj::TfrmMaschenwart window(*quotations, dialogs);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) {
            std::fprintf(stderr, "maschenwart_search: the window was not shown\n");
            return 1;
        }
        typeInto(window.structureFileName->lineEdit(), argv[2]);
        QTest::mouseClick(window.loadStructure, Qt::LeftButton);
        typeInto(window.startFileName, argv[1]);
        QTest::mouseClick(window.loadSites, Qt::LeftButton);
        for (int i = 0; i < searches; ++i) {
            QElapsedTimer timer;
            timer.start();
            QTest::mouseClick(window.searchSelectedStructure, Qt::LeftButton);
            const qint64 ms = timer.elapsed();
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            const qsizetype bytes =
                data == nullptr ? -1 : data->data(QStringLiteral("text/plain")).size();
            const QString status = window.structureList->model()->index(0, 2).data().toString();
            std::printf("search %d: %lld ms, status \"%s\", clipboard %lld bytes\n", i + 1,
                        static_cast<long long>(ms), status.toUtf8().constData(),
                        static_cast<long long>(bytes));
            std::fflush(stdout);
        }
    }
    return 0;
}
