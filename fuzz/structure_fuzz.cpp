// Structure files from anywhere: either a structure that keeps every invariant, or the system's
// error, never a crash or a huge allocation.
#include "fuzz/fuzz_check.h"
#include "types/error.h"
#include "types/structure.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

void checkInvariants(const kj::TStructure& structure, std::size_t fileSize) {
    const auto m = static_cast<std::size_t>(structure.VertexCount);
    FUZZ_CHECK(structure.VertexCount >= 1);
    FUZZ_CHECK(structure.MinInDegree.size() == m && structure.MinOutDegree.size() == m);
    FUZZ_CHECK(structure.Reached.size() == m && structure.Reached[0] == 1);
    FUZZ_CHECK(!structure.Name.empty());
    FUZZ_CHECK(8 + 8 * m + structure.Name.size() + 4 * structure.stepCount() <= fileSize);
    FUZZ_CHECK(structure.FirstStep != nullptr && structure.FirstStep->NewPath);
    // Recompute the reached flags: vertex 0, and every vertex entered by an edge before a path
    // begins at it.
    std::vector<std::uint8_t> reached(m, 0);
    std::vector<std::uint8_t> started(m, 0);
    reached[0] = 1;
    std::int32_t steps = 0;
    for (const kj::TPathStep* step = structure.FirstStep; step != nullptr; step = step->Next) {
        FUZZ_CHECK(step->Vertex >= 0 && static_cast<std::size_t>(step->Vertex) < m);
        const auto v = static_cast<std::size_t>(step->Vertex);
        if (step->NewPath) {
            started[v] = 1;
        } else if (started[v] == 0) {
            reached[v] = 1;
        }
        ++steps;
    }
    FUZZ_CHECK(steps == structure.stepCount());
    FUZZ_CHECK(reached == structure.Reached);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const auto structure = kj::TStructure::fromBytes(bytes, "fuzz.stf");
        checkInvariants(*structure, size);
    } catch (const kj::TError&) {
        // malformed files are refused with the system's error
    }
    return 0;
}
