#include "platform/site_matrix.h"

#include "platform/huge_pages.h"
#include "types/checked.h"
#include "types/error.h"

#include <utility>

namespace kj {

void prepareMatrix(TSites& sites, std::int32_t pageCount) {
    if (pageCount < 0 || pageCount > MaxPageCount) {
        throw errors::overflow();
    }
    const auto cells = static_cast<std::size_t>(checkedMul(pageCount, pageCount));
    // A fresh vector that reserves before it grows: its block is the one the advice was given
    // for, and growing within the capacity never moves it.
    TAdjanzenzMatrix matrix;
    matrix.reserve(cells);
    preferHugePages(matrix.data(), matrix.capacity());
    matrix.resize(cells, 0);
    std::vector<std::int32_t> inDegree(static_cast<std::size_t>(pageCount), 0);
    sites.Matrix = std::move(matrix);
    sites.InDegree = std::move(inDegree);
    sites.Count = pageCount;
}

void addMatrix(TSites& sites) {
    TSites withMatrix;
    prepareMatrix(withMatrix, count32(sites.Links));
    withMatrix.Links = std::move(sites.Links);
    try {
        linksIntoMatrix(withMatrix, false);
    } catch (...) {
        sites.Links = std::move(withMatrix.Links);
        throw;
    }
    sites.Links = std::move(withMatrix.Links);
    sites.Matrix = std::move(withMatrix.Matrix);
    sites.InDegree = std::move(withMatrix.InDegree);
    sites.Count = withMatrix.Count;
}

} // namespace kj
