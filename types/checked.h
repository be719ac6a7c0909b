#pragma once

#include "types/error.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

namespace kj {

namespace detail {
// The throws of the checks below, kept out of line: a check on the decider's innermost paths is
// then a compare and a branch that the compiler inlines, where the throw's code in its body made
// it stop inlining them (a third more instructions in the searches of the cycle benchmark).
[[noreturn, gnu::cold, gnu::noinline]] inline void throwRange() {
    throw errors::range();
}
[[noreturn, gnu::cold, gnu::noinline]] inline void throwOverflow() {
    throw errors::overflow();
}
} // namespace detail

// Checked element access: any integer index, signed or not, outside the container raises the
// range error instead of reading past it.
template <typename Container, std::integral Index>
decltype(auto) at(Container&& container, Index index) {
    if (!std::in_range<std::size_t>(index) ||
        static_cast<std::size_t>(index) >= std::size(container)) {
        detail::throwRange();
    }
    return std::forward<Container>(container)[static_cast<std::size_t>(index)];
}

// Signed 32-bit arithmetic on sizes and indices; a result outside the range raises the
// overflow error.
inline std::int32_t checkedAdd(std::int32_t a, std::int32_t b) {
    std::int32_t result = 0;
    if (__builtin_add_overflow(a, b, &result)) {
        detail::throwOverflow();
    }
    return result;
}

inline std::int32_t checkedMul(std::int32_t a, std::int32_t b) {
    std::int32_t result = 0;
    if (__builtin_mul_overflow(a, b, &result)) {
        detail::throwOverflow();
    }
    return result;
}

// The size of a container as a signed 32-bit count; larger containers cannot be numbered.
template <typename Container> std::int32_t count32(const Container& container) {
    const auto size = std::size(container);
    if (!std::in_range<std::int32_t>(size)) {
        detail::throwOverflow();
    }
    return static_cast<std::int32_t>(size);
}

} // namespace kj
