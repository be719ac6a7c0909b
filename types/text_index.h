#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kj {

// The positions 0, 1, 2, … of a list of texts by their exact bytes: answers like a search of the
// list from its start, in constant time. Open addressing over one block of texts: a question
// costs far fewer cache misses than in a map of nodes, which matters to the crawl, which asks
// once per link. TStringList keeps its case-blind keys here (caseBlindKey).
class TTextIndex {
public:
    // The first position of this text, -1 if none.
    std::int32_t find(std::string_view key) const;
    // Gives the next position, count(), this text. A text that an earlier position has already
    // keeps answering with that earlier position.
    void add(std::string_view key);
    std::int32_t count() const;
    void clear();

private:
    std::size_t mask() const { return slots_.size() - 1; }
    std::string_view keyOf(std::int32_t position) const;
    // Takes the first free slot of the hash's probe sequence unless the text is there already.
    void place(std::uint64_t hash, std::string_view key, std::int32_t position);
    void grow();

    std::vector<std::uint64_t> slots_; // upper hash half, and position + 1 below; 0 when free
    std::string keys_;                 // every position's text, one after the other
    std::vector<std::size_t> ends_;    // where each position's text ends in keys_
};

} // namespace kj
