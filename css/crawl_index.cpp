/*
 * Maps page names, compared case-blind, to their crawl records by open addressing with linear
 * probing. Slots hold only the place and length of a key, whose bytes stand in keys_. Number -1
 * marks a free slot, so an added page needs another number; entries are not removed, which lets a
 * probe stop at the first free slot. Lookups overwrite key_ and hash_ too, so they must not
 * overlap with other calls.
 */
#include "css/crawl_index.h"

#include "types/checked.h"
#include "types/error.h"
#include "types/text.h"

#include <algorithm>
#include <functional>

namespace kj {

TCrawlIndex::TPage* TCrawlIndex::find(std::string_view name, TSpelling& spelling) {
    // Without slots the mask in firstSlot would wrap around.
    if (slots_.empty()) {
        return nullptr;
    }
    const bool nameIsKey = keyOf(name);
    for (std::size_t slot = firstSlot(hash_);; slot = (slot + 1) & (slots_.size() - 1)) {
        TSlot& entry = at(slots_, slot);
        if (entry.Page.Number == -1) {
            return nullptr;
        }
        const std::uint32_t length = entry.KeyLength & ~SpeltAsKey;
        if (entry.Hash == hash_ && length == key_.size() &&
            std::string_view(keys_).substr(entry.KeyStart, length) == key_) {
            const bool pageIsKey = (entry.KeyLength & SpeltAsKey) != 0;
            // Two names that both equal the key equal each other; if just one does, they differ.
            spelling = nameIsKey && pageIsKey   ? TSpelling::Same
                       : nameIsKey || pageIsKey ? TSpelling::Other
                                                : TSpelling::Unknown;
            return &entry.Page;
        }
    }
}

void TCrawlIndex::add(std::string_view name, const TPage& page) {
    // At most half full, so that a probe ends soon.
    if ((count_ + 1) * 2 > slots_.size()) {
        grow();
    }
    const bool nameIsKey = keyOf(name);
    // The top bit of KeyLength is the flag, so a length must stay below it.
    if (key_.size() >= SpeltAsKey) {
        throw errors::overflow();
    }
    std::size_t slot = firstSlot(hash_);
    while (at(slots_, slot).Page.Number != -1) {
        slot = (slot + 1) & (slots_.size() - 1);
    }
    at(slots_, slot) =
        TSlot{hash_, static_cast<std::uint32_t>(key_.size()) | (nameIsKey ? SpeltAsKey : 0U),
              keys_.size(), page};
    keys_.append(key_);
    ++count_;
}

bool TCrawlIndex::keyOf(std::string_view name) {
    caseBlindKeyInto(key_, name);
    hash_ = static_cast<std::uint32_t>(std::hash<std::string_view>{}(key_) >> 32U);
    return key_ == name;
}

void TCrawlIndex::grow() {
    // Starting at 64 and doubling keeps the size a power of two, as the slot mask requires.
    std::vector<TSlot> old(std::max<std::size_t>(64, slots_.size() * 2)); // half full: no overflow
    old.swap(slots_);
    for (const TSlot& entry : old) {
        if (entry.Page.Number != -1) {
            std::size_t slot = firstSlot(entry.Hash);
            while (at(slots_, slot).Page.Number != -1) {
                slot = (slot + 1) & (slots_.size() - 1);
            }
            at(slots_, slot) = entry;
        }
    }
}

} // namespace kj
