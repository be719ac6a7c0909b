#pragma once

// Sets of pages as bitsets, the decider's currency: one bit a page, so that narrowing a domain to
// a page's links or masking out the pages in use is a pass of word operations.

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace kj::decider {

using TWord = std::uint64_t;
constexpr std::size_t WordBits = std::numeric_limits<TWord>::digits;

// The words a set of the pages 0 .. pageCount - 1 takes.
constexpr std::size_t wordsFor(std::int32_t pageCount) {
    return (static_cast<std::size_t>(pageCount) + WordBits - 1) / WordBits;
}

// A page of a set is one of the site's the set was made for: only a bug of the decider's can ask
// for another.
inline bool pageOfSet(std::span<const TWord> bits, std::int32_t page) {
    return page >= 0 && static_cast<std::size_t>(page) / WordBits < bits.size();
}

inline bool hasPage(std::span<const TWord> bits, std::int32_t page) {
    assert(pageOfSet(bits, page));
    const auto p = static_cast<std::size_t>(page);
    return ((bits[p / WordBits] >> (p % WordBits)) & 1U) != 0;
}

inline void addPage(std::span<TWord> bits, std::int32_t page) {
    assert(pageOfSet(bits, page));
    const auto p = static_cast<std::size_t>(page);
    bits[p / WordBits] |= TWord{1} << (p % WordBits);
}

inline void removePage(std::span<TWord> bits, std::int32_t page) {
    assert(pageOfSet(bits, page));
    const auto p = static_cast<std::size_t>(page);
    bits[p / WordBits] &= ~(TWord{1} << (p % WordBits));
}

// The links of every page as a page set each, a row of words a page: the pages linked from a set
// of pages are then passes of word operations rather than a bit set per link, each bit set a
// store that the next link into the same word waits for. Built where the rows take no more words
// than the site has links, so that building them costs no more than one pass over the links; and,
// when asked, on every site of at most RegisterWords words a page set (512 pages), whose rows are
// then padded to RegisterWords words, at most 64 bytes a page, so that a union of rows can be
// taken in registers (paddedOf).
class TLinkRows {
public:
    static constexpr std::size_t RegisterWords = 8;

    TLinkRows() = default;
    // linksOf(p) gives the pages of p's row, for the pages 0 .. pageCount - 1.
    template <typename TLinksOf>
    TLinkRows(std::int32_t pageCount, std::size_t linkCount, bool padSmall, TLinksOf linksOf)
        : words_(wordsFor(pageCount)) {
        const bool padded = padSmall && words_ <= RegisterWords;
        if (pageCount <= 0 ||
            (!padded && static_cast<std::size_t>(pageCount) > linkCount / words_)) {
            return;
        }
        padded_ = padded;
        stride_ = padded ? RegisterWords : words_;
        rows_.assign(static_cast<std::size_t>(pageCount) * stride_, 0);
        for (std::int32_t p = 0; p < pageCount; ++p) {
            const std::span<TWord> row = rowOf(p);
            for (const std::int32_t q : linksOf(p)) {
                addPage(row, q);
            }
        }
    }

    // Whether the rows were built: on a dense site, or when asked on a small one, padded.
    bool built() const { return !rows_.empty(); }
    bool padded() const { return padded_; }
    std::span<const TWord> of(std::int32_t page) const {
        return std::span<const TWord>(rows_).subspan(offsetOf(page), words_);
    }
    // The row with its padding, on a padded site.
    std::span<const TWord, RegisterWords> paddedOf(std::int32_t page) const {
        assert(padded());
        return std::span<const TWord>(rows_).subspan(offsetOf(page)).first<RegisterWords>();
    }

private:
    std::size_t offsetOf(std::int32_t page) const {
        assert(stride_ > 0 && page >= 0 && static_cast<std::size_t>(page) < rows_.size() / stride_);
        return static_cast<std::size_t>(page) * stride_;
    }
    std::span<TWord> rowOf(std::int32_t page) {
        return std::span<TWord>(rows_).subspan(offsetOf(page), words_);
    }
    std::size_t words_ = 0;
    std::size_t stride_ = 0; // words from one row to the next
    bool padded_ = false;
    std::vector<TWord> rows_;
};

// A page set for one narrowing at a time that is empty between uses. It is filled only through
// a fill object, which empties it again when it goes out of scope, on every way out of the
// narrowing; so whoever reads the set next finds it empty without anyone having to clear it.
class TScratchSet {
public:
    explicit TScratchSet(std::size_t words) : words_(words, 0) {}
    TScratchSet(const TScratchSet&) = delete;
    TScratchSet& operator=(const TScratchSet&) = delete;

    // Any pages, or whole words of them; every word is emptied at the end.
    class TFill {
    public:
        TFill(const TFill&) = delete;
        TFill& operator=(const TFill&) = delete;
        ~TFill() { std::fill(words_.begin(), words_.end(), 0); }

        void add(std::int32_t page) { addPage(words_, page); }
        // The pages from first to before last, whole words where they fit.
        void addRange(std::int32_t first, std::int32_t last);
        std::span<TWord> words() { return words_; }
        std::span<const TWord> bits() const { return words_; }

    private:
        friend class TScratchSet;
        explicit TFill(std::span<TWord> words) : words_(words) {}
        std::span<TWord> words_;
    };

    // Exactly the listed pages, removed one by one at the end: cheaper than emptying every word
    // when the list is short against the site, as a page's links are.
    class TListed {
    public:
        TListed(const TListed&) = delete;
        TListed& operator=(const TListed&) = delete;
        ~TListed() {
            for (const std::int32_t page : pages_) {
                removePage(words_, page);
            }
        }

        std::span<const TWord> bits() const { return words_; }

    private:
        friend class TScratchSet;
        TListed(std::span<TWord> words, std::span<const std::int32_t> pages)
            : words_(words), pages_(pages) {
            for (const std::int32_t page : pages_) {
                addPage(words_, page);
            }
        }
        std::span<TWord> words_;
        std::span<const std::int32_t> pages_;
    };

    TFill fill() { return TFill(words_); }
    TListed listed(std::span<const std::int32_t> pages) { return TListed(words_, pages); }

    bool empty() const {
        return std::all_of(words_.begin(), words_.end(), [](TWord word) { return word == 0; });
    }

private:
    std::vector<TWord> words_;
};

inline void TScratchSet::TFill::addRange(std::int32_t first, std::int32_t last) {
    constexpr auto Bits = static_cast<std::int32_t>(WordBits);
    for (std::int32_t p = first; p < last; ++p) {
        if (p % Bits == 0 && last - p >= Bits) {
            words_[static_cast<std::size_t>(p) / WordBits] = ~TWord{0};
            p += Bits - 1;
        } else {
            add(p);
        }
    }
}

} // namespace kj::decider
