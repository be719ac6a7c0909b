/*
 * Checks how bytes of mixed encoding are shown as UTF-8, whole or in blocks, and how texts are
 * compared without regard to case. Valid UTF-8 passes unchanged, and any other byte is taken as
 * code page 1252.
 */
#include "types/text.h"

#include <gtest/gtest.h>

namespace kj {
namespace {

TEST(ShowText, ValidUtf8StaysOtherBytesAreCodePage1252) {
    // The literal is split because the e would otherwise be read as a further digit of the
    // hexadecimal escape.
    EXPECT_EQ(showText("Stra\xC3\x9F"
                       "e"),
              "Straße");
    EXPECT_EQ(showText("Stra\xDF"
                       "e"),
              "Straße");
    // Byte 81 has no character in code page 1252 and comes out as the control character U+0081.
    EXPECT_EQ(showText("\x80 \x9F \x81"), "€ Ÿ \xC2\x81");
    EXPECT_EQ(showText("\xC3\xA4\xE4"), "ää") << "a valid run and a lone byte side by side";
    EXPECT_EQ(showText("\xC0\xAF"), "À¯") << "an overlong form is not UTF-8";
    EXPECT_EQ(showText("\xED\xA0\x80"), "í\xC2\xA0€") << "a surrogate is not UTF-8";
    EXPECT_EQ(showText("\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80");
}

// Split anywhere, once or twice, into blocks of any size (empty ones included), a text shows as
// it does whole.
TEST(ShowText, BlocksShowAsTheJoinedText) {
    for (const std::string& text :
         {std::string("a\xC3\xA4\xE4\xE2\x82\xAC\xF0\x9F\x98\x80z"),
          std::string("\xE2\x82\xC3\xA4\xF0\x9F\x98\xC0\xAF\xED\xA0\x80\xE2"),
          std::string("0123456789abcdef\xE4xyz0123456789\xC3\xA4"), std::string("\xF0\x9F"),
          std::string("")}) {
        const std::string expected = showText(text);
        // Equal cut positions give an empty middle block, and cuts at 0 or at the end give empty
        // outer ones.
        for (std::size_t i = 0; i <= text.size(); ++i) {
            for (std::size_t j = i; j <= text.size(); ++j) {
                std::string shown;
                const TShownText::TOut out = [&shown](std::string_view run) { shown += run; };
                TShownText blocks;
                for (const std::string& block :
                     {text.substr(0, i), text.substr(i, j - i), text.substr(j)}) {
                    blocks.put(block, out);
                }
                // A sequence still incomplete after the last block, such as F0 9F, can be settled
                // only here, when no more bytes can follow.
                blocks.finish(out);
                EXPECT_EQ(shown, expected) << i << ' ' << j;
            }
        }
    }
}

TEST(CaseBlind, UnicodeLowerCaseInBothEncodings) {
    // Ä is one byte on the left and ä two on the right, so a comparison byte by byte would fail.
    EXPECT_TRUE(equalsCaseBlind("\xC4pfel.HTML", "äpfel.html"));
    EXPECT_TRUE(equalsCaseBlind("ÄPFEL", "äpfel"));
    EXPECT_TRUE(equalsCaseBlind("ΣΟΦΙΑ", "σοφια"));
    EXPECT_FALSE(equalsCaseBlind("a.html", "a.htm"));
}

TEST(CaseBlind, AsciiFoldingLeavesOtherBytes) {
    EXPECT_EQ(lowerAscii("Test.STF"), "test.stf");
    // In UTF-8 the two letters differ in their second byte, which ASCII folding leaves alone.
    EXPECT_NE(lowerAscii("Ä.stf"), lowerAscii("ä.stf"));
}

} // namespace
} // namespace kj
