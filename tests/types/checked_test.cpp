/*
 * Checks the index, sum, product and count helpers from one table. Each case holds a call, which
 * outcome runs and turns into a string, either the number returned or the message of the TError,
 * so that results and failures are compared in the same way.
 */
#include "types/checked.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace kj {
namespace {

// The message of the error raise throws, or what it returned.
std::string outcome(const std::function<std::int64_t()>& raise) {
    try {
        // The result is widened to 64 bits after the helper has returned, so the widening cannot
        // hide a 32-bit overflow.
        return std::to_string(raise());
    } catch (const TError& error) {
        return error.what();
    }
}

TEST(Checked, OutOfRangeAndOverflowRaiseTheGermanErrors) {
    const std::vector<int> three{10, 20, 30};
    constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();
    struct TCase {
        const char* Name;
        std::function<std::int64_t()> Raise;
        std::string Expected;
    };
    // Cases lie on both sides of a limit: 46340 squared is 2147395600 and fits below 2147483647,
    // while 46341 squared is 2147488281 and does not.
    const TCase cases[] = {
        {"last index", [&] { return at(three, 2); }, "30"},
        {"index of the size", [&] { return at(three, 3); }, "Fehler bei Bereichsprüfung"},
        {"negative index", [&] { return at(three, -1); }, "Fehler bei Bereichsprüfung"},
        {"huge unsigned index",
         [&] { return at(three, std::numeric_limits<std::uint64_t>::max()); },
         "Fehler bei Bereichsprüfung"},
        {"sum at the top", [] { return checkedAdd(Max - 1, 1); }, std::to_string(Max)},
        {"sum past the top", [] { return checkedAdd(Max, 1); }, "Integerüberlauf"},
        {"sum past the bottom", [] { return checkedAdd(Min, -1); }, "Integerüberlauf"},
        {"product in range", [] { return checkedMul(46340, 46340); }, "2147395600"},
        {"product past the top", [] { return checkedMul(46341, 46341); }, "Integerüberlauf"},
        {"count of a small container", [&] { return count32(three); }, "3"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(outcome(c.Raise), c.Expected) << c.Name;
    }
}

} // namespace
} // namespace kj
