/*
 * Gives names consecutive numbers from 0 and finds them again through a hash table with linear
 * probing. Lookups and additions first turn the name into a key with its hash, held in members
 * that the probing then compares against, so even a lookup changes the object. Keys lie end to end
 * in one string, or stay with the owner of the names, who is asked for them by number. Nothing is
 * ever removed, so a free slot ends a search.
 */
#include "crawl/name_index.h"

#include "types/checked.h"
#include "types/error.h"
#include "types/text.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace kj {

std::int32_t TNameIndex::find(std::string_view name) {
    if (slots_.empty()) {
        return -1;
    }
    keyOf(name);
    hash_ = hashOfKey();
    return probe();
}

void TNameIndex::find(const std::vector<std::string_view>& names,
                      std::vector<std::int32_t>& numbers) {
    numbers.assign(names.size(), -1);
    if (slots_.empty()) {
        return;
    }
    hashes_.clear();
    for (const std::string_view name : names) {
        keyOf(name);
        hashes_.push_back(hashOfKey());
        __builtin_prefetch(&at(slots_, firstSlot(hashes_.back())));
    }
    // Looks at the first slot only: a name pushed further along by a collision is still found
    // below, just without its bytes fetched early.
    for (const std::uint32_t hash : hashes_) {
        const TSlot& entry = at(slots_, firstSlot(hash));
        if (entry.Number != -1 && entry.Hash == hash && !nameOf_) {
            __builtin_prefetch(keys_.data() + entry.Key / KeyLengthLimit);
        }
    }
    // The key is made again because the members hold one key at a time; only the hashes were kept.
    for (std::size_t k = 0; k < names.size(); ++k) {
        keyOf(at(names, k));
        hash_ = at(hashes_, k);
        at(numbers, k) = probe();
    }
}

std::int32_t TNameIndex::probe() {
    // The mask wraps the search round: with 64 slots, slot 63 is followed by (63 + 1) & 63 = 0.
    for (std::size_t slot = firstSlot(hash_);; slot = (slot + 1) & (slots_.size() - 1)) {
        const TSlot& entry = at(slots_, slot);
        if (entry.Number == -1 || holdsKey(entry)) {
            return entry.Number;
        }
    }
}

std::size_t TNameIndex::freeSlot(std::uint32_t hash) const {
    std::size_t slot = firstSlot(hash);
    while (at(slots_, slot).Number != -1) {
        slot = (slot + 1) & (slots_.size() - 1);
    }
    return slot;
}

bool TNameIndex::holdsKey(const TSlot& entry) {
    // Hash and length come from the slot itself, so most mismatches end before any name is
    // touched.
    if (entry.Hash != hash_ || entry.Key % KeyLengthLimit != key_.size()) {
        return false;
    }
    if (!nameOf_) {
        return std::string_view(keys_).substr(entry.Key / KeyLengthLimit, key_.size()) == key_;
    }
    const std::string_view name = nameOf_(entry.Number);
    if (compare_ == TCompare::Exact) {
        return name == key_;
    }
    // Needs a buffer of its own, as key_ views keyBuffer_ here.
    caseBlindKeyInto(slotKeyBuffer_, name);
    return slotKeyBuffer_ == key_;
}

std::int32_t TNameIndex::add(std::string_view name) {
    if (count_ == std::numeric_limits<std::int32_t>::max()) {
        throw errors::overflow();
    }
    // At most half full, so that a probe ends soon.
    if ((static_cast<std::size_t>(count_) + 1) * 2 > slots_.size()) {
        // With 64 slots the 33rd name grows the table, since 33 * 2 > 64; an empty table grows on
        // the first. This comes before the slot is chosen, because growing moves the entries.
        grow();
    }
    keyOf(name);
    hash_ = hashOfKey();
    // Far beyond any name the system takes, so that a key's place fits a slot's word.
    if (key_.size() >= KeyLengthLimit || keys_.size() >= KeyStartLimit) {
        throw errors::overflow();
    }
    const std::size_t slot = freeSlot(hash_);
    const std::int32_t number = count_++;
    if (nameOf_) {
        at(slots_, slot) = TSlot{hash_, number, key_.size()};
        return number;
    }
    // A key of 5 bytes at start 10 is packed as 10 * KeyLengthLimit + 5; division gives back the
    // start, the remainder the length.
    at(slots_, slot) = TSlot{hash_, number, keys_.size() * KeyLengthLimit + key_.size()};
    starts_.push_back(keys_.size());
    keys_.append(key_);
    return number;
}

void TNameIndex::shrinkToFit() {
    keys_.shrink_to_fit();
    starts_.shrink_to_fit();
}

std::string_view TNameIndex::key(std::int32_t number) const {
    const auto index = static_cast<std::size_t>(number);
    const std::uint64_t start = at(starts_, index);
    const std::uint64_t end = index + 1 < starts_.size() ? starts_[index + 1] : keys_.size();
    return std::string_view(keys_).substr(start, end - start);
}

void TNameIndex::keyOf(std::string_view name) {
    if (compare_ == TCompare::CaseBlind) {
        caseBlindKeyInto(keyBuffer_, name);
        key_ = keyBuffer_;
    } else {
        key_ = name;
    }
}

std::uint32_t TNameIndex::hashOfKey() const {
    return static_cast<std::uint32_t>(std::hash<std::string_view>{}(key_) >> 32U);
}

void TNameIndex::grow() {
    // Doubling from 64 keeps the size a power of two, which the slot masks rely on.
    std::vector<TSlot> old(std::max<std::size_t>(64, slots_.size() * 2)); // half full: no overflow
    old.swap(slots_);
    for (const TSlot& entry : old) {
        if (entry.Number != -1) {
            // The stored hash is enough to place an entry anew, and its number stays the same.
            at(slots_, freeSlot(entry.Hash)) = entry;
        }
    }
}

} // namespace kj
