#pragma once

// The domains of the decider's search: for every pattern vertex the set of pages it may still
// take, kept as bitsets, with the trail that undoes the search's changes to them.

#include "css/page_set.h"
#include "types/checked.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace kj::decider {

// A vertex's domain is its page set without the pages taken: the pages some vertex stands on are
// one set, masked out wherever a domain is read, so that taking a page costs one bit rather
// than a pass over every domain (the all-different condition, checked forward). Each domain's
// size counts its free pages; the search keeps the sizes, for it knows when a taken page leaves
// a domain.
//
// Changes during the search are trailed word by word: a mark before a branch and a restore to it
// after cost what the branch changed, not the size of the domains.
class TDomains {
public:
    // Where the trail stood; restore() goes back to it.
    struct TMark {
        std::size_t Words;
        std::size_t Sizes;
    };

    // Every domain empty, every page free.
    TDomains(std::int32_t vertexCount, std::int32_t pageCount);

    std::size_t words() const { return words_; }
    std::span<const TWord> of(std::int32_t v) const {
        return std::span<const TWord>(sets_).subspan(static_cast<std::size_t>(v) * words_, words_);
    }
    bool contains(std::int32_t v, std::int32_t page) const { return hasPage(of(v), page); }
    std::int32_t size(std::int32_t v) const { return at(sizes_, v); }

    // Before the search: v's domain becomes the pages that admits(page) accepts. Nothing is
    // taken yet, so they are all free.
    template <typename TAdmits> void admitWhere(std::int32_t v, TAdmits admits) {
        const std::span<TWord> bits = set(v);
        std::int32_t count = 0;
        for (std::int32_t page = 0; page < pageCount_; ++page) {
            if (admits(page)) {
                addPage(bits, page);
                ++count;
            }
        }
        at(sizes_, v) = count;
    }

    // The pages some vertex stands on. Taking and releasing is not trailed: the search releases
    // the page of each level it leaves.
    std::span<const TWord> taken() const { return taken_; }
    void take(std::int32_t page) { addPage(taken_, page); }
    void release(std::int32_t page) { removePage(taken_, page); }

    // The free pages of v's domain, counted.
    std::int32_t freeCount(std::int32_t v) const {
        const std::span<const TWord> bits = of(v);
        std::int32_t count = 0;
        for (std::size_t i = 0; i < words_; ++i) {
            count += std::popcount(bits[i] & ~taken_[i]);
        }
        return count;
    }

    // The first free page of v's domain after the page after, or -1.
    std::int32_t nextFree(std::int32_t v, std::int32_t after) const;

    // v's domain keeps only the pages in keep; whether it lost any.
    bool keepOnly(std::int32_t v, std::span<const TWord> keep) {
        const std::span<TWord> bits = set(v);
        const std::size_t base = static_cast<std::size_t>(v) * words_;
        bool changed = false;
        for (std::size_t i = 0; i < words_; ++i) {
            const TWord kept = bits[i] & keep[i];
            if (kept != bits[i]) {
                wordTrail_.emplace_back(base + i, bits[i]);
                bits[i] = kept;
                changed = true;
            }
        }
        return changed;
    }

    void setSize(std::int32_t v, std::int32_t size) {
        std::int32_t& current = at(sizes_, v);
        sizeTrail_.emplace_back(v, current);
        current = size;
    }

    TMark mark() const { return TMark{wordTrail_.size(), sizeTrail_.size()}; }
    // Undoes every change to the sets and sizes made since mark.
    void restore(const TMark& mark);

private:
    std::span<TWord> set(std::int32_t v) {
        return std::span<TWord>(sets_).subspan(static_cast<std::size_t>(v) * words_, words_);
    }

    std::int32_t pageCount_;
    std::size_t words_;
    std::vector<TWord> sets_; // one page set of words_ words per vertex
    std::vector<std::int32_t> sizes_;
    std::vector<TWord> taken_;
    std::vector<std::pair<std::size_t, TWord>> wordTrail_; // index into sets_, the word before
    std::vector<std::pair<std::int32_t, std::int32_t>> sizeTrail_; // vertex, the size before
};

// A word at a time: the first word is cut below the page after after, then the words are read
// until one holds a free page.
inline std::int32_t TDomains::nextFree(std::int32_t v, std::int32_t after) const {
    const std::span<const TWord> bits = of(v);
    auto p = static_cast<std::size_t>(after + 1);
    std::size_t i = p / WordBits;
    if (i >= words_) {
        return -1;
    }
    TWord word = bits[i] & ~taken_[i] & (~TWord{0} << (p % WordBits));
    while (word == 0) {
        if (++i == words_) {
            return -1;
        }
        word = bits[i] & ~taken_[i];
    }
    return static_cast<std::int32_t>(i * WordBits +
                                     static_cast<std::size_t>(std::countr_zero(word)));
}

inline void TDomains::restore(const TMark& mark) {
    while (wordTrail_.size() > mark.Words) {
        const auto& [index, old] = wordTrail_.back();
        at(sets_, index) = old;
        wordTrail_.pop_back();
    }
    while (sizeTrail_.size() > mark.Sizes) {
        const auto& [v, old] = sizeTrail_.back();
        at(sizes_, v) = old;
        sizeTrail_.pop_back();
    }
}

} // namespace kj::decider
