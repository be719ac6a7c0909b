// Starts the window as the program does, in the working directory, clicks through loading
// structures, reading the site and searching, opens the picture of a contained structure and
// saves a picture of both windows side by side:
//   maschenwart_screenshot OUT.png
// Run it on a real display server (scripts/screenshot.sh uses xvfb-run) for real fonts and style.

#include "maschenwart_u/maschenwart_u.h"
#include "maschenwart_u/picture_window.h"
#include "tests/window/window_driver.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

void click(QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    kj::installQtTranslations(QLocale());
    if (argc != 2) {
        std::fprintf(stderr, "usage: maschenwart_screenshot OUT.png\n");
        return 2;
    }
    int status = 0;
    {
        const kj::test::DrivenWindow driven("maschenwart_screenshot");
        kj::TfrmMaschenwart& window = *driven;
        for (const char* name : {"dreieck.stf", "kreis.stf", "stern.stf", "zwei-pfade.stf"}) {
            QLineEdit* edit = window.structureFileName->lineEdit();
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromUtf8(name));
            click(window.loadStructure);
        }
        kj::test::clickAndWait(window, window.loadSites);
        kj::test::clickAndWait(window, window.searchAllStructures);
        // Dragging the upper splitter bar resizes the site panel, which lays the pages out in
        // columns.
        QWidget* bar = window.findChild<QWidget*>(QStringLiteral("Splitter1"));
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(100, 1));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(100, -20));
        // A page with its links, and a row selected, as a user would leave it.
        QListView* pages = window.filesInSite;
        QTest::mouseClick(pages->viewport(), Qt::LeftButton, {},
                          pages->visualRect(pages->model()->index(0, 0)).center());
        QTreeView* rows = window.structureList;
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                          rows->visualRect(rows->model()->index(0, 0)).center());
        click(window.ShowPicture);
        QTest::qWait(300);
        const QPixmap main = window.grab();
        const QPixmap picture = window.PictureWindow->grab();
        QPixmap both(main.width() + picture.width(), std::max(main.height(), picture.height()));
        both.fill(Qt::white);
        QPainter painter(&both);
        painter.drawPixmap(0, 0, main);
        painter.drawPixmap(main.width(), 0, picture);
        painter.end();
        if (!both.save(QString::fromLocal8Bit(argv[1]))) {
            std::fprintf(stderr, "maschenwart_screenshot: cannot write %s\n", argv[1]);
            status = 1;
        }
    }
    return status;
}
