/*
 * Reads a signed 32-bit integer in one pass from left to right: blanks, sign, base prefix, digits.
 * parseInt32 reports failure as an empty optional; strToInt wraps it for callers that want an
 * error raised.
 */
#include "types/int_parse.h"

#include "types/error.h"

namespace kj {

namespace {

int digitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    // 99 exceeds either base, so the caller's one comparison rejects foreign characters as well as
    // "A" in a decimal number.
    return 99;
}

std::size_t hexPrefixLength(std::string_view rest) {
    if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X')) {
        return 1;
    }
    if (rest.starts_with("0x") || rest.starts_with("0X")) {
        return 2;
    }
    return 0;
}

} // namespace

std::optional<std::int32_t> parseInt32(std::string_view text) {
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos) {
        return std::nullopt;
    }
    const bool negative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+') {
        ++i;
    }
    const std::size_t prefix = hexPrefixLength(text.substr(i));
    const int base = prefix > 0 ? 16 : 10;
    i += prefix;
    // A sign or prefix without digits, such as "-" or "$", is no number.
    if (i == text.size()) {
        return std::nullopt;
    }
    // Accumulate the magnitude in 64 bits; anything past 2^31 no longer fits either sign.
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = digitValue(text[i]);
        if (digit >= base) {
            return std::nullopt;
        }
        magnitude = magnitude * base + digit;
        // Stopping here keeps the next product far below the 64-bit limit; 2^31 itself must pass
        // so that -2147483648 can be read.
        if (magnitude > std::int64_t{1} << 31) {
            return std::nullopt;
        }
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    // Left to reject is +2147483648; "$80000000" ends here too and does not wrap to a negative
    // number.
    if (value > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::int32_t strToInt(std::string_view text) {
    const auto value = parseInt32(text);
    if (!value) {
        throw errors::notAnInteger(text);
    }
    return *value;
}

} // namespace kj
