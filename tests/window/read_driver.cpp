// Starts the window as the program does, in the working directory, and reads a site as a user
// would: types the main page and clicks "einlesen". Prints the resident memory of the shown
// window before the read, the read's time from the click to its end, and the pages read:
//   maschenwart_read START
// and, to give scripts/measure-window-read.sh a site that stays, writes the benchmarks'
// web-like site of PAGES pages into the new folder DIR:
//   maschenwart_read --write-site PAGES DIR
// Run the window on a real display server (xvfb-run).

#include "bench/site_generator.h"
#include "maschenwart_u/maschenwart_u.h"
#include "tests/window/window_driver.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

int writeSite(int pages, const char* directory) {
    const kj::bench::TGeneratedSite site(pages, 1);
    const std::filesystem::path from = std::filesystem::path(site.fileOf(0)).parent_path();
    std::filesystem::copy(from, directory, std::filesystem::copy_options::recursive);
    std::printf("site of %d pages, %lld links, %lld bytes in %s\n", site.pages(),
                static_cast<long long>(site.links()), static_cast<long long>(site.bytes()),
                directory);
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc == 4 && std::strcmp(argv[1], "--write-site") == 0) {
        return writeSite(std::atoi(argv[2]), argv[3]);
    }
    kj::setLargeBlockPolicy();
    QApplication application(argc, argv);
    kj::installQtTranslations(QLocale());
    if (argc != 2) {
        std::fprintf(stderr, "usage: maschenwart_read START | --write-site PAGES DIR\n");
        return 2;
    }
    const kj::test::DrivenWindow driven("maschenwart_read");
    kj::TfrmMaschenwart& window = *driven;
    window.startFileName->selectAll();
    QTest::keyClicks(window.startFileName, QString::fromLocal8Bit(argv[1]));
    QCoreApplication::processEvents();
    const long long atStart = kj::test::residentKiB();
    QElapsedTimer timer;
    timer.start();
    kj::test::clickAndWait(window, window.loadSites);
    const qint64 ms = timer.elapsed();
    // The list shows its entries, as the user sees them once the read has ended.
    QCoreApplication::processEvents();
    std::printf("start %lld KiB, read %lld ms, %d pages, after %lld KiB\n", atStart,
                static_cast<long long>(ms), window.filesInSite->model()->rowCount(),
                kj::test::residentKiB());
    return 0;
}
