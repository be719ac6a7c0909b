#pragma once

#include "types/string_list.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kj {

// Cell i·Count + j is 1 when page i links to page j, else 0.
using TAdjanzenzMatrix = std::vector<std::uint8_t>;

// The link graph of a site. A filled record keeps these invariants:
// - Count equals the lines of Files, the rows of Links and the entries of InDegree, and Matrix
//   has Count·Count cells;
// - a cell is 1 exactly when its column occurs in its row of Links, and no row repeats a page;
// - InDegree[j] counts the rows that contain j;
// - no two lines of Files are equal without regard to case.
struct TSites {
    std::unique_ptr<TStringList> Files; // released explicitly by the holder
    std::vector<std::int32_t> InDegree;
    std::vector<std::vector<std::int32_t>> Links;
    TAdjanzenzMatrix Matrix;
    std::int32_t Count = 0;

    bool linked(std::int32_t from, std::int32_t to) const {
        return Matrix[static_cast<std::size_t>(from) * static_cast<std::size_t>(Count) +
                      static_cast<std::size_t>(to)] != 0;
    }
};

// Count·Count must stay a signed 32-bit number.
inline constexpr std::int32_t MaxPageCount = 46340;

// Count := pageCount, InDegree := zeros, Matrix := zeros. A page count above MaxPageCount raises
// the overflow error before any matrix is made.
void PrepareMatrix(TSites& sites, std::int32_t pageCount);

// Rule A: sets the matrix cells of the rows' links (both directions when undirected) and counts
// InDegree once per cell that changes. The rows stay as they are.
void LinksIntoMatrix(TSites& sites, bool undirected);

// Rule B: every row becomes the columns of its set matrix cells, ascending. With countInDegree
// each written entry also adds to InDegree, for a matrix whose in-degrees are not counted yet.
void RowsFromMatrix(TSites& sites, bool countInDegree);

} // namespace kj
