#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <algorithm>

namespace kj {

// The window as designed, in pixels: its place on the screen and its size, each panel's designed
// size, and in the coordinates of its panel every control's rectangle and every label's top left
// corner (a label is as large as its text). The widgets are placed from it, the window state's
// Panel2Resize geometry starts from it, and the tests compare with it.
struct TWindowDesign {
    QPoint WindowPosition; // of the frame
    QSize WindowSize;      // the client area
    QSize OuterSize;       // with the frame
    QSize Panel1;
    QSize Panel2;
    QSize Panel3;

    // Panel1
    QPoint Label1;
    QRect ShowPicture; // beyond the design: in the free end of the heading's row
    QRect StructureList;
    QPoint Label5;
    QRect StructureFileName;
    QRect LoadStructure;
    QRect DeleteStructure;

    // Panel2
    QPoint Label6;
    QPoint Label3;
    QRect StartFileName;
    QRect LoadSites;
    QRect LinksAreNotOriented;
    QRect ReadHtmlAsBrowser;
    QPoint Label4;
    QPoint Label2;
    QRect FilesInSite;
    QRect LinksInFile;
    QRect SearchSelectedStructure;
    QRect SearchAllStructures;
    QRect WorkProgress;
    QRect CancelWork;

    // Panel3
    QPoint Label7;
    QPoint Label8;
    QRect AimDirectory;
    QPoint Label9;
    QRect SiteCount;
    QRect CreateSelectedStructure;
    QRect DonotCreateOtherStructures;
};

inline constexpr TWindowDesign WindowDesign{
    .WindowPosition = {216, 99},
    .WindowSize = {617, 567},
    .OuterSize = {625, 594},
    .Panel1 = {617, 169},
    .Panel2 = {617, 287},
    .Panel3 = {617, 105},

    .Label1 = {8, 4},
    .ShowPicture = {505, 0, 105, 19},
    .StructureList = {6, 20, 604, 115},
    .Label5 = {8, 146},
    .StructureFileName = {80, 141, 369, 21},
    .LoadStructure = {454, 139, 75, 25},
    .DeleteStructure = {535, 139, 75, 25},

    .Label6 = {8, 4},
    .Label3 = {14, 26},
    .StartFileName = {73, 23, 536, 21},
    .LoadSites = {16, 47, 75, 25},
    .LinksAreNotOriented = {96, 51, 233, 17},
    .ReadHtmlAsBrowser = {335, 51, 274, 17},
    .Label4 = {8, 81},
    .Label2 = {220, 81},
    .FilesInSite = {8, 96, 209, 155},
    .LinksInFile = {221, 96, 198, 155},
    .SearchSelectedStructure = {8, 256, 153, 25},
    .SearchAllStructures = {162, 256, 153, 25},
    .WorkProgress = {320, 256, 209, 25},
    .CancelWork = {535, 256, 75, 25},

    .Label7 = {8, 4},
    .Label8 = {8, 24},
    .AimDirectory = {88, 21, 522, 21},
    .Label9 = {8, 46},
    .SiteCount = {88, 43, 522, 21},
    .CreateSelectedStructure = {8, 72, 185, 25},
    .DonotCreateOtherStructures = {198, 76, 331, 17},
};

// The frame of the window on a screen whose free area is available, with the frame's margins
// around the client area: the designed place and size where they fit, otherwise no larger than
// the free area and moved as little as needed to lie inside it.
inline QRect fittedWindowFrame(QRect available, QMargins frame) {
    const QSize client = WindowDesign.WindowSize;
    const QSize outer(std::min(client.width() + frame.left() + frame.right(), available.width()),
                      std::min(client.height() + frame.top() + frame.bottom(), available.height()));
    const auto place = [](int designed, int size, int first, int room) {
        return std::max(first, std::min(designed, first + room - size));
    };
    return {
        place(WindowDesign.WindowPosition.x(), outer.width(), available.left(), available.width()),
        place(WindowDesign.WindowPosition.y(), outer.height(), available.top(), available.height()),
        outer.width(), outer.height()};
}

} // namespace kj
