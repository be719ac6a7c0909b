#pragma once

// The domains of the decider's search: for every pattern vertex the set of pages it may still
// take, kept as bitsets, with the trail that undoes the search's changes to them.

#include "decider/bit_count.h"
#include "decider/page_set.h"
#include "types/checked.h"

#include <algorithm>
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
// A domain starts as its filter's pages, the static conditions a page must meet for the vertex;
// vertices with the same conditions share one filter. Changes during the search are trailed: a
// domain's first narrowing as the vertex alone (a restore copies the filter back), later ones
// word by word. A mark before a branch and a restore to it after cost what the branch changed,
// and the trail of a deep search holds what its levels narrowed, not a domain's words per level.
class TDomains {
public:
    // Where the trail stood; restore() goes back to it.
    struct TMark {
        std::size_t Words;
        std::size_t Sizes;
        std::size_t Firsts;
    };

    // Every domain empty, every page free.
    TDomains(std::int32_t vertexCount, std::int32_t pageCount);

    std::size_t words() const { return words_; }
    std::span<const TWord> of(std::int32_t v) const {
        return std::span<const TWord>(sets_).subspan(static_cast<std::size_t>(v) * words_, words_);
    }
    bool contains(std::int32_t v, std::int32_t page) const { return hasPage(of(v), page); }
    std::int32_t size(std::int32_t v) const { return at(sizes_, v); }

    // Before the search: a filter, the pages that admits(page) accepts; returns its number.
    template <typename TAdmits> std::int32_t addFilter(TAdmits admits) {
        const std::size_t base = filters_.size();
        filters_.resize(base + words_, 0);
        const std::span<TWord> bits = std::span<TWord>(filters_).subspan(base, words_);
        std::int32_t count = 0;
        for (std::int32_t page = 0; page < pageCount_; ++page) {
            if (admits(page)) {
                addPage(bits, page);
                ++count;
            }
        }
        filterSizes_.push_back(count);
        return count32(filterSizes_) - 1;
    }

    // Before the search: v's domain becomes the filter's pages. Nothing is taken yet, so they are
    // all free.
    void startFrom(std::int32_t v, std::int32_t filter) {
        const std::span<const TWord> source = filterSet(filter);
        std::copy(source.begin(), source.end(), set(v).begin());
        at(sizes_, v) = at(filterSizes_, filter);
        at(filterOf_, v) = filter;
        at(unnarrowed_, v) = 1;
    }

    // The pages some vertex stands on. Taking and releasing is not trailed: the search releases
    // the page of each level it leaves.
    std::span<const TWord> taken() const { return taken_; }
    void take(std::int32_t page) { addPage(taken_, page); }
    void release(std::int32_t page) { removePage(taken_, page); }

    // The free pages of v's domain, counted.
    std::int32_t freeCount(std::int32_t v) const { return countFree(of(v), taken_); }

    // The first free page of v's domain after the page after, or -1.
    std::int32_t nextFree(std::int32_t v, std::int32_t after) const;

    // v's domain keeps only the pages in keep; whether it lost any.
    bool keepOnly(std::int32_t v, std::span<const TWord> keep) {
        if (at(unnarrowed_, v) != 0) {
            return narrowFirst(v, keep);
        }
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

    // A placement's page leaves or re-enters v's free pages. Not trailed: the search gives the
    // page back to the same domains when it leaves the placement (see TDeciderSearch::undo), so
    // that the trail grows with what narrowings change rather than with the pattern's size at
    // every level of a deep search.
    void leaveFree(std::int32_t v) { --at(sizes_, v); }
    void reenterFree(std::int32_t v) { ++at(sizes_, v); }

    void setSize(std::int32_t v, std::int32_t size) {
        std::int32_t& current = at(sizes_, v);
        sizeTrail_.emplace_back(v, current);
        current = size;
    }

    TMark mark() const { return TMark{wordTrail_.size(), sizeTrail_.size(), firstTrail_.size()}; }
    // Undoes every change to the sets and sizes made since mark.
    void restore(const TMark& mark);

private:
    std::span<TWord> set(std::int32_t v) {
        return std::span<TWord>(sets_).subspan(static_cast<std::size_t>(v) * words_, words_);
    }
    std::span<const TWord> filterSet(std::int32_t filter) const {
        return std::span<const TWord>(filters_).subspan(static_cast<std::size_t>(filter) * words_,
                                                        words_);
    }

    // The first narrowing of a domain that still holds its filter's pages is trailed as one
    // entry, the vertex: restoring it copies the filter back. Later narrowings change only the
    // few words the domain still has, so the trail stays in proportion to what a search narrows,
    // not to the pattern's size times the site's.
    bool narrowFirst(std::int32_t v, std::span<const TWord> keep) {
        const std::span<TWord> bits = set(v);
        TWord lost = 0;
        for (std::size_t i = 0; i < words_; ++i) {
            lost |= bits[i] & ~keep[i];
            bits[i] &= keep[i];
        }
        if (lost == 0) {
            return false; // nothing changed, and the domain still is its filter's pages
        }
        firstTrail_.push_back(v);
        at(unnarrowed_, v) = 0;
        return true;
    }

    std::int32_t pageCount_;
    std::size_t words_;
    std::vector<TWord> sets_; // one page set of words_ words per vertex
    std::vector<std::int32_t> sizes_;
    std::vector<TWord> filters_; // one page set of words_ words per filter
    std::vector<std::int32_t> filterSizes_;
    std::vector<std::int32_t> filterOf_;   // each vertex's filter
    std::vector<std::uint8_t> unnarrowed_; // whether the domain still is its filter's pages
    std::vector<std::int32_t> firstTrail_; // vertices narrowed for the first time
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
    // After the words: a domain's later narrowings lie above its first on the trail.
    while (firstTrail_.size() > mark.Firsts) {
        const std::int32_t v = firstTrail_.back();
        const std::span<const TWord> source = filterSet(at(filterOf_, v));
        std::copy(source.begin(), source.end(), set(v).begin());
        at(unnarrowed_, v) = 1;
        firstTrail_.pop_back();
    }
}

} // namespace kj::decider
