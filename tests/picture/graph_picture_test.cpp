/*
 * Checks that drawDot answers unreadable dot text with a TError in either format, and that
 * fitsInPicture limits nodes and edges by their sum.
 */
#include "picture/graph_picture.h"
#include "types/error.h"
#include "types/messages.h"

#include <gtest/gtest.h>

namespace kj {
namespace {

TEST(DrawDot, TextGraphvizCannotReadIsAnErrorOfOurOwn) {
    for (const std::string_view dot : {"", "digraph {", "digraph { 0 -> }", "kein Graph"}) {
        for (const TPictureFormat format : {TPictureFormat::Svg, TPictureFormat::Png}) {
            try {
                drawDot(dot, format);
                // Does not end the test, so the remaining texts and formats are still tried.
                ADD_FAILURE() << "drawn: " << dot;
            } catch (const TError& error) {
                EXPECT_EQ(error.what(), texts::PictureFailed) << dot;
            }
        }
    }
}

TEST(FitsInPicture, AtMostFiveThousandNodesAndEdgesTogether) {
    EXPECT_TRUE(fitsInPicture(5000, 0));
    EXPECT_TRUE(fitsInPicture(1, 4999));
    EXPECT_FALSE(fitsInPicture(5001, 0));
    // 2500 + 2501 = 5001, one too many.
    EXPECT_FALSE(fitsInPicture(2500, 2501));
}

} // namespace
} // namespace kj
