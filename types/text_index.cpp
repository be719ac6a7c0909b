/*
 * Finds a text's first position by hashing it and probing slot after slot, wrapping at the end.
 * Adding stores the bytes and their end even for a duplicate, but only a new text takes a slot.
 * Growth rebuilds the slots from the stored texts.
 */
#include "types/text_index.h"

#include "types/checked.h"

#include <algorithm>
#include <functional>

namespace kj {

namespace {

std::uint64_t hashOf(std::string_view key) {
    return std::hash<std::string_view>{}(key);
}

constexpr std::uint64_t LowerHalf = 0xFFFFFFFFU;

} // namespace

std::int32_t TTextIndex::find(std::string_view key) const {
    // With no slots, mask() would wrap around to all ones.
    if (slots_.empty()) {
        return -1;
    }
    const std::uint64_t hash = hashOf(key);
    for (std::size_t slot = hash & mask();; slot = (slot + 1) & mask()) {
        const std::uint64_t entry = at(slots_, slot);
        if (entry == 0) {
            return -1;
        }
        const auto position = static_cast<std::int32_t>((entry & LowerHalf) - 1);
        // Comparing the upper hash halves first mostly spares a read of keys_.
        if ((entry >> 32U) == (hash >> 32U) && keyOf(position) == key) {
            return position;
        }
    }
}

void TTextIndex::add(std::string_view key) {
    const std::int32_t position = count();
    checkedAdd(position, 1); // positions and position + 1 stay signed 32-bit numbers
    // The slots stay at most half full, so that a probe sequence ends soon.
    if ((ends_.size() + 1) * 2 > slots_.size()) {
        grow();
    }
    keys_.append(key);
    ends_.push_back(keys_.size());
    place(hashOf(key), key, position);
}

std::int32_t TTextIndex::count() const {
    return count32(ends_);
}

void TTextIndex::clear() {
    slots_.clear();
    keys_.clear();
    ends_.clear();
}

std::string_view TTextIndex::keyOf(std::int32_t position) const {
    // After "ab" and "c", ends_ holds 2 and 3, so position 1 spans bytes 2 to 3.
    const std::size_t begin = position == 0 ? 0 : at(ends_, position - 1);
    return std::string_view(keys_).substr(begin, at(ends_, position) - begin);
}

void TTextIndex::place(std::uint64_t hash, std::string_view key, std::int32_t position) {
    std::size_t slot = hash & mask();
    for (;; slot = (slot + 1) & mask()) {
        const std::uint64_t entry = at(slots_, slot);
        if (entry == 0) {
            break;
        }
        if ((entry >> 32U) == (hash >> 32U) &&
            keyOf(static_cast<std::int32_t>((entry & LowerHalf) - 1)) == key) {
            return; // an earlier position has this key
        }
    }
    // Position 0 is stored as 1, so a taken slot is never 0.
    at(slots_, slot) = (hash & ~LowerHalf) | (static_cast<std::uint64_t>(position) + 1);
}

void TTextIndex::grow() {
    // The size must stay a power of two for mask(); the 33rd text turns 64 slots into 128.
    slots_.assign(std::max<std::size_t>(64, slots_.size() * 2), 0);
    // Ascending order keeps the earliest position of a duplicate.
    for (std::int32_t position = 0; position < count(); ++position) {
        const std::string_view key = keyOf(position);
        place(hashOf(key), key, position);
    }
}

} // namespace kj
