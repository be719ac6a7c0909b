#pragma once

#include "types/sites.h"

#include <cstdint>

namespace kj {

// The one way a builder makes the matrix: Count := pageCount, InDegree := zeros, Matrix := a
// fresh block of Count·Count zeros that asks for huge pages before it is filled (for thousands of
// pages the faults of small pages cost more than everything else a builder does). A page count
// above MaxPageCount raises the overflow error before any matrix is made; on any error the record
// is left as it was.
void prepareMatrix(TSites& sites, std::int32_t pageCount);

// The matrix of a filled record that has none, for a consumer that asks for one: prepareMatrix
// for its rows, then rule A directed over them, which counts the same in-degrees again (the rows
// of an undirected record hold both directions already). On any error the record is left as it
// was.
void addMatrix(TSites& sites);

} // namespace kj
