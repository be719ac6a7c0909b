#include "types/sites.h"

#include "types/checked.h"
#include "types/error.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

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
    // Only the builders that made the matrix for the record's pages call this.
    assert(count >= 0 && sites.Matrix.size() == static_cast<std::size_t>(count) * count);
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

void inDegreesFromRows(TSites& sites) {
    const std::int32_t count = count32(sites.Links);
    std::vector<std::int32_t> inDegree(static_cast<std::size_t>(count), 0);
    for (const std::vector<std::int32_t>& row : sites.Links) {
        for (const std::int32_t t : row) {
            ++at(inDegree, t);
        }
    }
    sites.InDegree = std::move(inDegree);
    sites.Count = count;
}

void rowsFromUndirectedLinks(TSites& sites) {
    // Each row is given its room before it is filled: on a site of a million pages, rows grown
    // link by link would hold up to twice their links while both forms are alive.
    const std::int32_t count = count32(sites.Links);
    // A row holds at most every page twice before repeats go: 2 · (2³¹ − 1) fits 32 bits unsigned.
    std::vector<std::uint32_t> lengths(static_cast<std::size_t>(count), 0);
    for (std::int32_t i = 0; i < count; ++i) {
        for (const std::int32_t t : at(sites.Links, i)) {
            ++at(lengths, i);
            if (t != i) {
                ++at(lengths, t);
            }
        }
    }
    std::vector<std::vector<std::int32_t>> rows(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        at(rows, i).reserve(at(lengths, i));
    }
    for (std::int32_t i = 0; i < count; ++i) {
        for (const std::int32_t t : at(sites.Links, i)) {
            at(rows, i).push_back(t);
            if (t != i) {
                at(rows, t).push_back(i);
            }
        }
        // The row is read for the last time: its memory goes now, not with all the others.
        std::vector<std::int32_t>().swap(at(sites.Links, i));
    }
    for (std::vector<std::int32_t>& row : rows) {
        std::sort(row.begin(), row.end());
        const auto end = std::unique(row.begin(), row.end());
        if (end != row.end()) {
            row.erase(end, row.end());
            row.shrink_to_fit();
        }
    }
    sites.Links = std::move(rows);
}

} // namespace kj
