/*
 * Checks the list of lines: look-up without regard to case or encoding, look-up after the list
 * changes, and splitting and joining of text. A look-up gives the first matching position or -1,
 * and it has to stay right between any two changes.
 */
#include "support/temp_dir.h"
#include "types/error.h"
#include "types/string_list.h"

#include <gtest/gtest.h>

namespace kj {
namespace {

TEST(StringList, LookupIsCaseBlindAndFindsFirst) {
    TStringList list;
    list.add("Seite.HTML");
    list.add("\xC4rger.html"); // Ärger in code page 1252
    list.add("seite.html");
    EXPECT_EQ(list.indexOf("SEITE.html"), 0);
    EXPECT_EQ(list.indexOf("\xE4rger.html"), 1);
    EXPECT_EQ(list.indexOf("ärger.HTML"), 1) << "UTF-8 ä equals code page 1252 Ä";
    EXPECT_EQ(list.indexOf("andere.html"), -1);
}

TEST(StringList, LookupOfManyLinesFindsTheFirstOfEqualLines) {
    TStringList list;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 1000; ++i) {
            list.add((round == 0 ? "p" : "P") + std::to_string(i) + ".html");
            // Looking up after every add mixes searches with growth. In the second round "P7.html"
            // lands at 1007, yet the answer must still be 7.
            ASSERT_EQ(list.indexOf("p" + std::to_string(i) + ".HTML"), i);
        }
    }
    EXPECT_EQ(list.indexOf("p1000.html"), -1);
    EXPECT_EQ(list.count(), 2000);
}

TEST(StringList, LookupFollowsAddRemoveAndClear) {
    TStringList list;
    list.add("a");
    // A miss must not be remembered: "b" is added next and has to be found.
    EXPECT_EQ(list.indexOf("b"), -1);
    list.add("b");
    EXPECT_EQ(list.indexOf("B"), 1);
    list.removeAt(0);
    EXPECT_EQ(list.indexOf("b"), 0);
    EXPECT_EQ(list.indexOf("a"), -1);
    list.clear();
    EXPECT_EQ(list.indexOf("b"), -1);
    list.add("c");
    EXPECT_EQ(list.indexOf("C"), 0);
    EXPECT_THROW(list.removeAt(1), TError);
    EXPECT_THROW(list[-1], TError);
}

TEST(StringList, TextFormsAndLineBreaks) {
    TStringList list;
    // CR LF, a lone CR and a lone LF each end one line. The empty line in the middle stays, but
    // the final break opens no further line.
    list.setText("eins\r\nzwei\rdrei\nvier\n\nsechs\r\n");
    EXPECT_EQ(list.lines(),
              (std::vector<std::string>{"eins", "zwei", "drei", "vier", "", "sechs"}));
    EXPECT_EQ(list.text(), "eins\r\nzwei\r\ndrei\r\nvier\r\n\r\nsechs\r\n");
    list.setText("ohne Umbruch");
    EXPECT_EQ(list.count(), 1);
    list.setText("");
    EXPECT_TRUE(list.empty());
}

} // namespace
} // namespace kj
