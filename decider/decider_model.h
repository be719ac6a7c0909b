#pragma once

// What the decider reads from its inputs, apart from any search over them: the pattern that a
// structure's steps make, and the site's links read backwards.

#include "types/checked.h"
#include "types/sites.h"
#include "types/structure.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kj::decider {

// The pattern that the steps make: the vertices that occur in some step, numbered in the order
// of their first step (so the first step's vertex is 0), and the links between them, each once.
// A vertex in no step needs no page and is not part of it.
class TPattern {
public:
    explicit TPattern(const TStructure& structure);

    std::int32_t size() const { return count32(vertexOf_); }
    // The structure's vertex that pattern vertex v stands for.
    std::int32_t structureVertex(std::int32_t v) const { return at(vertexOf_, v); }
    // The pattern's links out of and into v, without a link from v to itself.
    const std::vector<std::int32_t>& successors(std::int32_t v) const { return at(out_, v); }
    const std::vector<std::int32_t>& predecessors(std::int32_t v) const { return at(in_, v); }
    // Whether a step repeats v, so that its page must link to itself.
    bool hasLoop(std::int32_t v) const { return at(loop_, v) != 0; }
    std::size_t degree(std::int32_t v) const {
        return successors(v).size() + predecessors(v).size();
    }

private:
    std::vector<std::int32_t> vertexOf_;
    std::vector<std::vector<std::int32_t>> out_;
    std::vector<std::vector<std::int32_t>> in_;
    std::vector<std::uint8_t> loop_;
};

// What the decider needs of the site beyond its rows: the pages that link to each page (the
// columns of the matrix, as lists) and which pages link to themselves.
class TReverse {
public:
    explicit TReverse(const TSites& sites);

    // The pages with a link to page.
    std::span<const std::int32_t> of(std::int32_t page) const {
        const auto begin = static_cast<std::size_t>(at(start_, page));
        const auto end = static_cast<std::size_t>(at(start_, page + 1));
        return std::span<const std::int32_t>(list_).subspan(begin, end - begin);
    }
    bool selfLinked(std::int32_t page) const { return at(selfLinked_, page) != 0; }
    // The site's links, all pages' together.
    std::size_t linkCount() const { return list_.size(); }

private:
    std::vector<std::int32_t> start_; // predecessors of page p: list_[start_[p] .. start_[p + 1])
    std::vector<std::int32_t> list_;
    std::vector<std::uint8_t> selfLinked_;
};

} // namespace kj::decider
