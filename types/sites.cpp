#include "types/sites.h"

#include "types/checked.h"
#include "types/error.h"

#include <cstring>

namespace kj {

void PrepareMatrix(TSites& sites, std::int32_t pageCount) {
    if (pageCount < 0 || pageCount > MaxPageCount) {
        throw errors::overflow();
    }
    const std::int32_t cells = checkedMul(pageCount, pageCount);
    sites.Count = pageCount;
    sites.InDegree.assign(static_cast<std::size_t>(pageCount), 0);
    sites.Matrix.assign(static_cast<std::size_t>(cells), 0);
}

void LinksIntoMatrix(TSites& sites, bool undirected) {
    const std::int32_t count = sites.Count;
    for (std::int32_t i = 0; i < count; ++i) {
        for (const std::int32_t t : at(sites.Links, i)) {
            std::int32_t& targetInDegree = at(sites.InDegree, t); // also checks t against Count
            std::uint8_t& forward = at(sites.Matrix, i * count + t);
            if (forward == 0) {
                forward = 1;
                ++targetInDegree;
            }
            if (undirected) {
                std::uint8_t& backward = at(sites.Matrix, t * count + i);
                if (backward == 0) {
                    backward = 1;
                    ++at(sites.InDegree, i);
                }
            }
        }
    }
}

void RowsFromMatrix(TSites& sites, bool countInDegree) {
    const auto count = static_cast<std::size_t>(sites.Count);
    if (sites.Matrix.size() != count * count) {
        throw errors::range();
    }
    sites.Links.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* row = sites.Matrix.data() + i * count;
        std::vector<std::int32_t>& links = sites.Links[i];
        links.clear();
        // Rows are sparse: jump from set cell to set cell instead of testing every byte.
        const std::uint8_t* cell = row;
        const std::uint8_t* end = row + count;
        while (cell < end) {
            const void* found = std::memchr(cell, 1, static_cast<std::size_t>(end - cell));
            if (found == nullptr) {
                break;
            }
            cell = static_cast<const std::uint8_t*>(found);
            const auto column = static_cast<std::int32_t>(cell - row);
            links.push_back(column);
            if (countInDegree) {
                ++at(sites.InDegree, column);
            }
            ++cell;
        }
    }
}

} // namespace kj
