#include "types/sites.h"

#include "types/checked.h"
#include "types/error.h"

#include <algorithm>
#include <cstring>

namespace kj {

void linksIntoMatrix(TSites& sites, bool undirected) {
    const std::int32_t count = sites.Count;
    for (std::int32_t i = 0; i < count; ++i) {
        for (const std::int32_t t : at(sites.Links, i)) {
            std::int32_t& targetInDegree = at(sites.InDegree, t);
            std::uint8_t& forward = sites.cell(i, t);
            if (forward == 0) {
                forward = 1;
                ++targetInDegree;
            }
            if (undirected) {
                std::uint8_t& backward = sites.cell(t, i);
                if (backward == 0) {
                    backward = 1;
                    ++at(sites.InDegree, i);
                }
            }
        }
    }
}

void rowsFromMatrix(TSites& sites, bool countInDegree) {
    const std::int32_t count = sites.Count;
    if (count < 0 || sites.Matrix.size() != static_cast<std::size_t>(count) * count) {
        throw errors::range();
    }
    sites.Links.resize(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint8_t* row = &sites.cell(i, 0);
        std::vector<std::int32_t>& links = at(sites.Links, i);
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

void rowsFromUndirectedLinks(TSites& sites) {
    std::vector<std::vector<std::int32_t>> rows(sites.Links.size());
    for (std::int32_t i = 0; i < count32(sites.Links); ++i) {
        for (const std::int32_t t : at(sites.Links, i)) {
            at(rows, i).push_back(t);
            if (t != i) {
                at(rows, t).push_back(i);
            }
        }
    }
    for (std::vector<std::int32_t>& row : rows) {
        std::sort(row.begin(), row.end());
        row.erase(std::unique(row.begin(), row.end()), row.end());
        row.shrink_to_fit();
    }
    sites.Links = std::move(rows);
}

} // namespace kj
