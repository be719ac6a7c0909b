#pragma once

// The number of a structure's placements in a site: exact however large, for the placements of
// a few vertices on a dense site of thousands of pages pass 2^64 soon.

#include <boost/multiprecision/cpp_int.hpp>

namespace kj {

using TPlacementCount = boost::multiprecision::cpp_int;

} // namespace kj
