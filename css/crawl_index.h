#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kj {

// The pages of a crawl by their names compared case-blind (caseBlindKey), each with what the
// crawl keeps of it, in one open-addressing table: a link costs about two cache misses however
// large the site, the slot and the name's bytes, where a list of names with an index and the
// crawl's own arrays beside it cost five or six. On a site of a hundred thousand pages most of
// them go to memory.
class TCrawlIndex {
public:
    struct TPage {
        std::int32_t Number = -1;
        // The page on whose row this page stands already.
        std::int32_t FoundOn = -1;
        // What TFileExistence keeps for the page's name.
        std::uint64_t AnsweredBy = 0;
    };
    // Whether a name found is the page's name byte for byte.
    enum class TSpelling : std::uint8_t {
        Same,
        Other,
        Unknown, // both differ from their case-blind key: compare them
    };

    // The page whose name equals name case-blind, nullptr if none; it stays where it is until the
    // next add.
    TPage* find(std::string_view name, TSpelling& spelling);
    // Adds page under name, which no page has yet case-blind.
    void add(std::string_view name, const TPage& page);

private:
    struct TSlot {
        std::uint32_t Hash = 0;      // the upper half of the key's hash
        std::uint32_t KeyLength = 0; // with SpeltAsKey: the page's name is its key
        std::uint64_t KeyStart = 0;
        TPage Page;
    };
    static constexpr std::uint32_t SpeltAsKey = 0x80000000U;

    // Makes key_ the case-blind key of name and its hash; whether name is its own key.
    bool keyOf(std::string_view name);
    std::size_t firstSlot(std::uint32_t hash) const { return hash & (slots_.size() - 1); }
    void grow();

    std::vector<TSlot> slots_;
    std::string keys_; // every page's key, one after the other
    std::size_t count_ = 0;
    std::string key_;
    std::uint32_t hash_ = 0;
};

} // namespace kj
