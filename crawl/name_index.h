#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kj {

// Names numbered in the order they are added, found by name in one open-addressing table: a
// lookup costs about two cache misses however many names there are, the slot and the key's
// bytes. The crawl keeps its page names here, byte for byte and case-blind.
class TNameIndex {
public:
    enum class TCompare : std::uint8_t {
        Exact,
        CaseBlind, // by caseBlindKey
    };
    // The name of a number, for an index over names that another keeps.
    using TNameOf = std::function<std::string_view(std::int32_t number)>;

    explicit TNameIndex(TCompare compare) : compare_(compare) {}
    // An index that keeps no names of its own but asks nameOf, which must give each name added
    // from then on; a name then costs only its slots.
    TNameIndex(TCompare compare, TNameOf nameOf) : compare_(compare), nameOf_(std::move(nameOf)) {}

    // The number of the name equal to name as compared, -1 if none.
    std::int32_t find(std::string_view name);
    // find for each of names, into numbers: the cache misses of all overlap instead of following
    // one another, which on a large site makes most of the time of finding a page's links.
    void find(const std::vector<std::string_view>& names, std::vector<std::int32_t>& numbers);
    // Adds name, which the index does not hold yet; its number.
    std::int32_t add(std::string_view name);
    std::int32_t count() const { return count_; }
    // Gives back the room kept for names to come.
    void shrinkToFit();
    // The key that the name of number is kept under, the name itself when compared exactly, in an
    // index that keeps its names.
    std::string_view key(std::int32_t number) const;

private:
    // Where the key is, in the slot, so that a lookup need not look its number up.
    struct TSlot {
        std::uint32_t Hash = 0; // the upper half of the key's hash
        std::int32_t Number = -1;
        // The key's start in keys_ times KeyLengthLimit (0 where the names are kept elsewhere),
        // plus its length.
        std::uint64_t Key = 0;
    };
    static constexpr std::uint64_t KeyLengthLimit = std::uint64_t{1} << 24U;
    static constexpr std::uint64_t KeyStartLimit = std::uint64_t{1} << 40U;

    // Makes key_ the key of name.
    void keyOf(std::string_view name);
    std::uint32_t hashOfKey() const;
    // The number of the name whose key is key_, with the hash hash_; -1 if none.
    std::int32_t probe();
    // The first free slot for a key of the hash.
    std::size_t freeSlot(std::uint32_t hash) const;
    // Whether the slot's name has the key key_.
    bool holdsKey(const TSlot& entry);
    std::size_t firstSlot(std::uint32_t hash) const { return hash & (slots_.size() - 1); }
    void grow();

    TCompare compare_;
    TNameOf nameOf_;
    std::int32_t count_ = 0;
    std::vector<TSlot> slots_;
    std::string keys_;                  // every name's key, one after the other
    std::vector<std::uint64_t> starts_; // where each name's key begins in keys_, if kept
    std::string_view key_;
    std::string keyBuffer_;
    std::string slotKeyBuffer_;
    std::uint32_t hash_ = 0;
    std::vector<std::uint32_t> hashes_; // of the names found at once
};

} // namespace kj
