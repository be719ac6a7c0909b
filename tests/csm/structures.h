#pragma once

#include "support/temp_dir.h"
#include "types/structure.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace kj::test {

// A structure with all degree minima 0, from its vertex list (-1 between paths).
inline std::unique_ptr<TStructure> makeStructure(std::int32_t m,
                                                 const std::vector<std::int32_t>& vertices,
                                                 std::string_view name = "S") {
    return TStructure::fromBytes(structureBytes(m, name, vertices), "test.stf");
}

} // namespace kj::test
