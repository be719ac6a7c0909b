/*
 * Checks which texts count as 32-bit integers, in decimal or hexadecimal, and how strToInt reports
 * a refused one.
 */
#include "types/error.h"
#include "types/int_parse.h"

#include <gtest/gtest.h>

namespace kj {
namespace {

TEST(IntParse, AcceptedForms) {
    // The sign stands before the hexadecimal mark: "-$10" is -(1 * 16 + 0) = -16.
    const std::vector<std::pair<const char*, std::int32_t>> cases = {
        {"10", 10},
        {" 12", 12},
        {"+7", 7},
        {"-3", -3},
        {"$1A", 26},
        {"0x1a", 26},
        {"X1f", 31},
        {"-$10", -16},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"007", 7},
        {"$7FFFFFFF", INT32_MAX},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(parseInt32(text), value) << text;
    }
}

TEST(IntParse, RefusedFormsNameTheText) {
    // "$80000000" is 2147483648, one past INT32_MAX, and must be refused, not wrapped to a
    // negative number. A leading space is accepted, a trailing one is not.
    for (const char* text : {"", " ", "abc", "12 ", "1a", "$", "0x", "+", "--1", "2147483648",
                             "-2147483649", "$80000000", "1 2", "\t5"}) {
        EXPECT_EQ(parseInt32(text), std::nullopt) << text;
    }
    try {
        strToInt("abc");
        FAIL();
    } catch (const TError& error) {
        EXPECT_STREQ(error.what(), "'abc' ist kein gültiger Integerwert");
    }
}

} // namespace
} // namespace kj
