// Starts the window as the program does, in the working directory, and drives it as a user
// would: types the structure file and loads it, types the main page and reads the site, then
// clicks "ausgewählte Struktur suchen" the given number of times. Prints, for each search, the
// row's status, its time (wall clock and processor) and the memory held after it (the resident
// set and the trace's memory file), then the text on the clipboard: its size and the time it took
// to ask for it, as a paste would. With --no-paste the clipboard is not asked for its text (it is
// shown only when asked), so that the run times the search alone. For scripts/measure-window.sh:
//   maschenwart_search [--no-paste] START STF [SEARCHES]
// Run it on a real display server (xvfb-run), where the clipboard is the X selection.

#include "maschenwart_u/maschenwart_u.h"
#include "tests/window/window_driver.h"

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
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

void typeInto(QLineEdit* edit, const char* text) {
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromLocal8Bit(text));
}

long long processorMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000LL +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

// The bytes in the process's memory files: memory of the process outside its resident set.
long long memoryFileKiB() {
    namespace fs = std::filesystem;
    long long bytes = 0;
    std::error_code failure;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd", failure)) {
        const std::string target = fs::read_symlink(entry.path(), failure).string();
        struct stat info {};
        if (!failure && target.rfind("/memfd:", 0) == 0 &&
            ::stat(entry.path().c_str(), &info) == 0) {
            bytes += static_cast<long long>(info.st_blocks) * 512;
        }
    }
    return bytes / 1024;
}

} // namespace

int main(int argc, char* argv[]) {
    kj::setLargeBlockPolicy();
    QApplication application(argc, argv);
    kj::installQtTranslations(QLocale());
    const bool paste = argc < 2 || std::strcmp(argv[1], "--no-paste") != 0;
    if (!paste) {
        --argc;
        ++argv;
    }
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: maschenwart_search [--no-paste] START STF [SEARCHES]\n");
        return 2;
    }
    const int searches = argc == 4 ? std::atoi(argv[3]) : 1;
    {
        const kj::test::DrivenWindow driven("maschenwart_search");
        kj::TfrmMaschenwart& window = *driven;
        typeInto(window.structureFileName->lineEdit(), argv[2]);
        QTest::mouseClick(window.loadStructure, Qt::LeftButton);
        typeInto(window.startFileName, argv[1]);
        kj::test::clickAndWait(window, window.loadSites);
        for (int i = 0; i < searches; ++i) {
            QElapsedTimer timer;
            timer.start();
            const long long processorBefore = processorMs();
            kj::test::clickAndWait(window, window.searchSelectedStructure);
            const qint64 ms = timer.elapsed();
            const long long processor = processorMs() - processorBefore;
            const QString status = window.structureList->model()->index(0, 2).data().toString();
            std::printf("search %d: %lld ms, processor %lld ms, status \"%s\", held %lld KiB "
                        "resident + %lld KiB memory file\n",
                        i + 1, static_cast<long long>(ms), processor, status.toUtf8().constData(),
                        kj::test::residentKiB(), memoryFileKiB());
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            if (!paste) {
                std::printf("clipboard offers text: %s\n",
                            data != nullptr && data->hasText() ? "yes" : "no");
            } else {
                timer.restart();
                const qsizetype bytes =
                    data == nullptr ? -1 : data->data(QStringLiteral("text/plain")).size();
                std::printf("clipboard %lld bytes, asked for in %lld ms\n",
                            static_cast<long long>(bytes), static_cast<long long>(timer.elapsed()));
            }
            std::fflush(stdout);
        }
    }
    return 0;
}
