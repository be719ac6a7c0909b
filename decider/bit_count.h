#pragma once

// Counting the pages of page sets. Every x86-64 processor of the last fifteen years counts the set
// bits of a word in one instruction, but the amd64 baseline has no such instruction: the counting
// picks it once, at start, where the processor has it, and otherwise counts with the arithmetic
// every processor runs. The choice is made per set, never per word, so that the loops over the
// words stay the compiler's. The environment variable KJ_NO_POPCNT, set and not empty at start,
// keeps the arithmetic.

#include "decider/page_set.h"

#include <cstdint>
#include <span>

namespace kj::decider {

// How the bits are counted: by the processor's instruction, or portably.
enum class TBitCounting { Instruction, Portable };

// The way the counts go now, as the version they reach reports it.
TBitCounting bitCounting();

// Counts the wanted way from now on where the processor can (the instruction only where it has
// it, and only on x86-64); returns the way in use then.
TBitCounting chooseBitCounting(TBitCounting wanted);

// The pages of bits that are not taken (both sets of as many words).
std::int32_t countFree(std::span<const TWord> bits, std::span<const TWord> taken);

// The pages not taken that are in every one of sets.
std::int32_t countCommonFree(std::span<const std::span<const TWord>> sets,
                             std::span<const TWord> taken);

// Adds to pages those of bits that are not taken; the pages then in pages.
std::int32_t addFreeAndCount(std::span<TWord> pages, std::span<const TWord> bits,
                             std::span<const TWord> taken);

} // namespace kj::decider
