#pragma once

#include "types/sites.h"
#include "types/structure.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A structure as a picture: its vertices, every step as an arrow, the vertex of the first step
// and the degree minima marked, paths told apart by colour; after a search, the pages it was
// found on.
namespace kj {

// Where a structure was found, kept apart from the site it was found in, so that the picture
// outlives a site read anew.
struct TFoundPages {
    std::vector<std::string> PageOf; // per vertex; empty for a vertex that occurs in no step
    // Vertex pairs (from, to) whose pages are linked in the site although no step asks for it;
    // with undirected links each pair once, from < to.
    std::vector<std::pair<std::int32_t, std::int32_t>> OtherLinks;
    bool Undirected = false;
};

// placement: the page of every vertex, -1 for a vertex without one.
TFoundPages foundPages(const TStructure& structure, const TSites& sites,
                       const std::vector<std::int32_t>& placement, bool undirected);

// Whether the structure is small enough to be drawn legibly (fitsInPicture of its vertices and
// steps).
bool structureFitsInPicture(const TStructure& structure);

// The structure in DOT, with the pages it was found on where found is given.
std::string structureDot(const TStructure& structure, const TFoundPages* found = nullptr);

// The arrows as a screen reader reads them, in the order of the steps: "0 → 1, 1 → 2", with the
// pages after a placement: "0 (0.html) → 1 (1.html)".
std::string arrowList(const TStructure& structure, const TFoundPages* found = nullptr);

} // namespace kj
