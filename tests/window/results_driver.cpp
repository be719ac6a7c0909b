// Starts the window as the program does, in the working directory, loads the given structures,
// reads the site from 0.html and searches all structures, then lets the window answer for a
// moment and ends; for the test that listens to it on the accessibility bus:
//   maschenwart_results STF...
// Run it on a real display server (xvfb-run), where Qt's bridge to the bus works.

#include "maschenwart_u/maschenwart_u.h"
#include "tests/window/window_driver.h"

#include <QApplication>
#include <QComboBox>
#include <QLocale>
#include <QPushButton>
#include <QTest>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    kj::installQtTranslations(QLocale());
    const kj::test::DrivenWindow driven("maschenwart_results");
    kj::TfrmMaschenwart& window = *driven;
    for (int i = 1; i < argc; ++i) {
        // Set, not typed: a listener on the bus must not change what reaches the field.
        window.structureFileName->setEditText(QString::fromLocal8Bit(argv[i]));
        QTest::mouseClick(window.loadStructure, Qt::LeftButton);
    }
    kj::test::clickAndWait(window, window.loadSites);
    kj::test::clickAndWait(window, window.searchAllStructures);
    // The listener asks the window about each event as it arrives: the window answers meanwhile.
    QTest::qWait(1000);
    return 0;
}
