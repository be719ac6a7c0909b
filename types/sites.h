#pragma once

#include "types/error.h"
#include "types/string_list.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kj {

// Cell i·Count + j is 1 when page i links to page j, else 0.
using TAdjanzenzMatrix = std::vector<std::uint8_t>;

// The cell of the link from -> to in a matrix of count·count cells: the one place that knows the
// layout. A page outside 0 … count − 1, or a matrix that does not hold the cell, raises the range
// error. Three comparisons that always hold in a filled record, so the search's hot path pays
// next to nothing for them.
template <typename Matrix>
decltype(auto) matrixCell(Matrix& matrix, std::int32_t count, std::int32_t from, std::int32_t to) {
    const auto pages = static_cast<std::uint32_t>(count);
    if (static_cast<std::uint32_t>(from) >= pages || static_cast<std::uint32_t>(to) >= pages) {
        throw errors::range();
    }
    const std::size_t index = static_cast<std::size_t>(from) * pages + static_cast<std::size_t>(to);
    if (index >= matrix.size()) {
        throw errors::range();
    }
    return matrix[index];
}

// The link graph of a site. Its rows (with InDegree and Files) are what every builder makes; the
// matrix is made from them only for a consumer that asks for it (addMatrix), since it takes
// Count² bytes and limits a site to MaxPageCount pages. A filled record keeps these invariants:
// - Count equals the lines of Files, the rows of Links and the entries of InDegree, and Matrix
//   has Count·Count cells, or none when nobody asked for it;
// - no row repeats a page, and a cell, where there is a matrix, is 1 exactly when its column
//   occurs in its row of Links;
// - InDegree[j] counts the rows that contain j;
// - no two lines of Files are equal without regard to case.
struct TSites {
    std::unique_ptr<TStringList> Files; // released explicitly by the holder
    std::vector<std::int32_t> InDegree;
    std::vector<std::vector<std::int32_t>> Links;
    TAdjanzenzMatrix Matrix;
    std::int32_t Count = 0;

    std::uint8_t& cell(std::int32_t from, std::int32_t to) {
        return matrixCell(Matrix, Count, from, to);
    }
    std::uint8_t cell(std::int32_t from, std::int32_t to) const {
        return matrixCell(Matrix, Count, from, to);
    }
    bool linked(std::int32_t from, std::int32_t to) const { return cell(from, to) != 0; }
};

// A matrix's Count·Count cells must stay a signed 32-bit number: the most pages of a site with a
// matrix.
inline constexpr std::int32_t MaxPageCount = 46340;

// Rule A without its matrix, for rows that repeat no page: InDegree[j] := the rows that contain j,
// which is what rule A counts once per cell. Count := the rows.
void inDegreesFromRows(TSites& sites);

// Rule A: sets the matrix cells of the rows' links (both directions when undirected) and counts
// InDegree once per cell that changes. The rows stay as they are.
void linksIntoMatrix(TSites& sites, bool undirected);

// Rule B: every row becomes the columns of its set matrix cells, ascending. With countInDegree
// each written entry also adds to InDegree, for a matrix whose in-degrees are not counted yet.
void rowsFromMatrix(TSites& sites, bool countInDegree);

// Rule B right after rule A undirected, as the crawl applies it: the same rows as rowsFromMatrix
// (every page that a page links to or that links to it, ascending and each once), built from the
// rows themselves, without a matrix.
void rowsFromUndirectedLinks(TSites& sites);

} // namespace kj
