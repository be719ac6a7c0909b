#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kj {

// A text as a signed 32-bit integer: leading blanks skipped, an optional sign, then decimal
// digits, or hexadecimal digits behind "$", "x" or "0x" (letters in either case); nothing may
// follow the digits and the value must fit. Any other text gives no value.
std::optional<std::int32_t> parseInt32(std::string_view text);

// The same, raising "'%s' ist kein gültiger Integerwert" for a text that is not an integer.
std::int32_t strToInt(std::string_view text);

} // namespace kj
