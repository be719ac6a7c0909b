#include "types/text.h"

#include <QChar>
#include <gtest/gtest.h>
#include <vector>

namespace kj {
namespace {

// The case-blind key's lower case and Qt's QChar, which the window's texts use, map every code
// point alike, so that a name is found in the window and on the command line alike.
TEST(CaseMapping, LowerCaseAgreesWithQtOnEveryCodePoint) {
    std::vector<char32_t> differing;
    for (char32_t code = 0; code <= 0x10FFFF; ++code) {
        if (lowerCase(code) != QChar::toLower(code)) {
            differing.push_back(code);
        }
    }
    EXPECT_EQ(differing, std::vector<char32_t>{});
    EXPECT_EQ(lowerCase(U'\u00C4'), U'\u00E4');
    EXPECT_EQ(lowerCase(U'\u0410'), U'\u0430'); // Cyrillic A
}

} // namespace
} // namespace kj
