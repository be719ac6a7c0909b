#include "types/text.h"

#include <gtest/gtest.h>

namespace kj {
namespace {

TEST(ShowText, ValidUtf8StaysOtherBytesAreCodePage1252) {
    EXPECT_EQ(showText("Stra\xC3\x9F"
                       "e"),
              "Straße");
    EXPECT_EQ(showText("Stra\xDF"
                       "e"),
              "Straße");
    EXPECT_EQ(showText("\x80 \x9F \x81"), "€ Ÿ \xC2\x81");
    EXPECT_EQ(showText("\xC3\xA4\xE4"), "ää") << "a valid run and a lone byte side by side";
    EXPECT_EQ(showText("\xC0\xAF"), "À¯") << "an overlong form is not UTF-8";
    EXPECT_EQ(showText("\xED\xA0\x80"), "í\xC2\xA0€") << "a surrogate is not UTF-8";
    EXPECT_EQ(showText("\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80");
}

TEST(CaseBlind, UnicodeLowerCaseInBothEncodings) {
    EXPECT_TRUE(equalsCaseBlind("\xC4pfel.HTML", "äpfel.html"));
    EXPECT_TRUE(equalsCaseBlind("ÄPFEL", "äpfel"));
    EXPECT_TRUE(equalsCaseBlind("ΣΟΦΙΑ", "σοφια"));
    EXPECT_FALSE(equalsCaseBlind("a.html", "a.htm"));
}

TEST(CaseBlind, AsciiFoldingLeavesOtherBytes) {
    EXPECT_EQ(lowerAscii("Test.STF"), "test.stf");
    EXPECT_NE(lowerAscii("Ä.stf"), lowerAscii("ä.stf"));
}

} // namespace
} // namespace kj
