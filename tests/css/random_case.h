#pragma once

#include "support/fixtures.h"
#include "types/sites.h"
#include "types/structure.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace kj::test {

// A random site of a few pages and a structure of a few vertices over a few steps, with minima
// around the pages' degrees.
struct RandomCase {
    TSites Sites;
    std::unique_ptr<TStructure> Structure;
};

// At most maxPages pages; with undirected every link also stands the other way, as a site read
// with undirected links has it.
inline RandomCase randomCase(std::uint32_t seed, int maxPages = 9, bool undirected = false) {
    std::mt19937 random(seed);
    auto draw = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const int pageCount = draw(0, maxPages);
    const int density = draw(5, 80);
    std::vector<std::vector<std::int32_t>> rows(static_cast<std::size_t>(pageCount));
    for (int i = 0; i < pageCount; ++i) {
        for (int j = 0; j < pageCount; ++j) {
            if (draw(0, 99) < density) {
                rows[static_cast<std::size_t>(i)].push_back(j);
            }
        }
        std::shuffle(rows[static_cast<std::size_t>(i)].begin(),
                     rows[static_cast<std::size_t>(i)].end(), random);
    }
    if (undirected) {
        for (int i = 0; i < pageCount; ++i) {
            for (const std::int32_t j :
                 std::vector<std::int32_t>(rows[static_cast<std::size_t>(i)])) {
                auto& back = rows[static_cast<std::size_t>(j)];
                if (std::find(back.begin(), back.end(), i) == back.end()) {
                    back.push_back(i);
                }
            }
        }
    }
    const int m = draw(1, 7);
    std::vector<std::int32_t> minOut;
    std::vector<std::int32_t> minIn;
    for (int v = 0; v < m; ++v) {
        minOut.push_back(draw(0, 3) == 0 ? draw(-2, 5) : 0);
        minIn.push_back(draw(0, 3) == 0 ? draw(-2, 5) : 0);
    }
    std::vector<std::int32_t> vertices;
    const int entries = draw(1, 14);
    for (int k = 0; k < entries; ++k) {
        vertices.push_back(draw(0, 6) == 0 ? -1 : draw(0, m - 1));
    }
    vertices.push_back(draw(0, m - 1)); // at least one step
    return RandomCase{siteOf(rows), structureOf(m, minOut, minIn, vertices)};
}

} // namespace kj::test
