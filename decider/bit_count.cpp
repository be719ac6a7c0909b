/*
 * Counts the pages in bit sets, one word at a time, using the processor's popcnt instruction where
 * it may. Each public count passes its rule to one dispatcher, which reads a process-wide choice
 * and runs the rule in a portable function or in one built for the instruction. The choice is made
 * during static initialisation and can be changed later; both ways give the same numbers, so it
 * affects speed alone. The spans of one call must have equal word counts, which only assertions
 * check.
 */
#include "decider/bit_count.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cassert>
#include <cstdlib>
#include <type_traits>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KJ_CHOOSES_BIT_COUNTING 1
#else
#define KJ_CHOOSES_BIT_COUNTING 0
#endif

namespace kj::decider {

namespace {

// Each rule once, as a function object that its callers below inline: inside a function built for
// the instruction, the count of a word becomes that instruction.
struct TCountFree {
    // Bits 1110 with 0100 taken leave 1010, a count of 2.
    [[gnu::always_inline]] std::int32_t operator()(std::span<const TWord> bits,
                                                   std::span<const TWord> taken) const {
        std::int32_t count = 0;
        for (std::size_t i = 0; i < bits.size(); ++i) {
            count += std::popcount(bits[i] & ~taken[i]);
        }
        return count;
    }
};

// Starts from the free pages and intersects them with every set: sets 0111 and 1110 with 0001
// taken leave 0110, a count of 2. With no sets, every zero bit of taken counts.
struct TCountCommonFree {
    [[gnu::always_inline]] std::int32_t operator()(std::span<const std::span<const TWord>> sets,
                                                   std::span<const TWord> taken) const {
        std::int32_t count = 0;
        for (std::size_t i = 0; i < taken.size(); ++i) {
            TWord word = ~taken[i];
            for (const std::span<const TWord> set : sets) {
                word &= set[i];
            }
            count += std::popcount(word);
        }
        return count;
    }
};

// Changes pages in place and counts the whole union, not just the bits added. Pages 0001, bits
// 0110 and taken 0010 make pages 0101 and return 2. Bits already in pages stay, even if taken.
struct TAddFreeAndCount {
    [[gnu::always_inline]] std::int32_t operator()(std::span<TWord> pages,
                                                   std::span<const TWord> bits,
                                                   std::span<const TWord> taken) const {
        std::int32_t count = 0;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            pages[i] |= bits[i] & ~taken[i];
            count += std::popcount(pages[i]);
        }
        return count;
    }
};

// Asks which version a count reaches, through the same choice the counts go through.
struct TVersion {};

// TVersion has no call operator, so the branch must be chosen at compile time. Arguments go by
// value because spans are only views: writes through them still reach the caller's words.
template <typename TRule, typename... TArgs> std::int32_t portably(TArgs... args) {
    if constexpr (std::is_same_v<TRule, TVersion>) {
        return static_cast<std::int32_t>(TBitCounting::Portable);
    } else {
        return TRule{}(args...);
    }
}

#if KJ_CHOOSES_BIT_COUNTING

// Must run only where the processor has popcnt, since elsewhere the instruction may be illegal;
// count() ensures this by following the stored choice.
template <typename TRule, typename... TArgs>
[[gnu::target("popcnt")]] std::int32_t byInstruction(TArgs... args) {
    if constexpr (std::is_same_v<TRule, TVersion>) {
        return static_cast<std::int32_t>(TBitCounting::Instruction);
    } else {
        return TRule{}(args...);
    }
}

bool hasInstruction() {
    // Needed because the first call comes from a static initialiser, possibly before the runtime
    // has filled in the processor data.
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt") != 0;
}

#else

bool hasInstruction() {
    return false;
}

#endif

// Portable is granted without asking the processor; a wish for the instruction falls back to
// Portable where it is lacking.
TBitCounting possible(TBitCounting wanted) {
    return wanted == TBitCounting::Instruction && hasInstruction() ? TBitCounting::Instruction
                                                                   : TBitCounting::Portable;
}

TBitCounting atStart() {
    // Any non-empty value selects the portable version, even "0"; an unset or empty variable
    // leaves the choice to the processor.
    const char* portable = std::getenv("KJ_NO_POPCNT");
    return possible(portable != nullptr && *portable != '\0' ? TBitCounting::Portable
                                                             : TBitCounting::Instruction);
}

// Read by every count, written at start and by chooseBitCounting.
std::atomic<TBitCounting> chosen{atStart()};

template <typename TRule, typename... TArgs> std::int32_t count(TArgs... args) {
#if KJ_CHOOSES_BIT_COUNTING
    // Relaxed order is enough: no other data depends on this value, and a count that races with a
    // change is right either way.
    if (chosen.load(std::memory_order_relaxed) == TBitCounting::Instruction) {
        return byInstruction<TRule>(args...);
    }
#endif
    return portably<TRule>(args...);
}

} // namespace

TBitCounting bitCounting() {
    return static_cast<TBitCounting>(count<TVersion>());
}

// Returns the version now in effect, which differs from the wanted one when the processor lacks
// the instruction.
TBitCounting chooseBitCounting(TBitCounting wanted) {
    chosen.store(possible(wanted), std::memory_order_relaxed);
    return bitCounting();
}

std::int32_t countFree(std::span<const TWord> bits, std::span<const TWord> taken) {
    assert(bits.size() == taken.size() && "page sets of one site have as many words");
    return count<TCountFree>(bits, taken);
}

std::int32_t countCommonFree(std::span<const std::span<const TWord>> sets,
                             std::span<const TWord> taken) {
    assert(std::all_of(sets.begin(), sets.end(),
                       [&](std::span<const TWord> set) { return set.size() == taken.size(); }) &&
           "page sets of one site have as many words");
    return count<TCountCommonFree>(sets, taken);
}

std::int32_t addFreeAndCount(std::span<TWord> pages, std::span<const TWord> bits,
                             std::span<const TWord> taken) {
    assert(pages.size() == bits.size() && bits.size() == taken.size() &&
           "page sets of one site have as many words");
    return count<TAddFreeAndCount>(pages, bits, taken);
}

} // namespace kj::decider
