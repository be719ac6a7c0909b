/*
 * Creates and displays structure files from the command line. makeStf turns option text into
 * integer lists, settles the vertex count, pads the degree lists to it, checks the path vertices
 * against it and writes the encoded bytes as its last step, so a refused call leaves the output
 * file untouched. showStf loads such a file and gives it out as labelled text lines or as a drawn
 * picture.
 */
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/formats.h"
#include "cli/output.h"
#include "picture/graph_picture.h"
#include "picture/structure_picture.h"
#include "platform/record_files.h"
#include "platform/safe_write.h"
#include "types/messages.h"
#include "types/structure.h"
#include "types/text.h"

#include <algorithm>
#include <iostream>
#include <limits>
#include <sstream>
#include <utility>

namespace kj::cli {

namespace {

// The vertex count of make-stf: given, or the length of the degree lists, or the largest
// vertex + 1. Counted in 64 bits, so that a count beyond the structure's range is refused as
// such rather than wrapping.
std::int64_t vertexCountOf(const TMakeStfOptions& options, const std::vector<std::int32_t>& minOut,
                           const std::vector<std::int32_t>& minIn,
                           const std::vector<std::vector<std::int32_t>>& paths) {
    // An explicit count returns before the lists are compared: with a count of 5, a min-out list
    // of 3 and a min-in list of 2 are both accepted, and padTo later fills each to 5.
    if (options.Vertices) {
        // A number beyond 32 bits is out of the structure's range like any other too large.
        const auto given = decimalArgument(*options.Vertices);
        if (!given) {
            throw TUsageError(texts::notAWholeNumber(
                nameOf(MakeStfOptions, &TMakeStfOptions::Vertices), *options.Vertices));
        }
        return *given;
    }
    if (!minOut.empty() && !minIn.empty() && minOut.size() != minIn.size()) {
        throw TUsageError(std::string(texts::DegreeListsDiffer));
    }
    // One list is enough: lengths 3 and 0 give 3. The paths are not consulted here, so one that
    // names vertex 3 is then refused by makeStf's range check.
    if (!minOut.empty() || !minIn.empty()) {
        const std::size_t longest = std::max(minOut.size(), minIn.size());
        return std::in_range<std::int64_t>(longest) ? static_cast<std::int64_t>(longest)
                                                    : std::numeric_limits<std::int64_t>::max();
    }
    std::int32_t largest = 0;
    for (const auto& path : paths) {
        largest = std::max(largest, *std::max_element(path.begin(), path.end()));
    }
    // Widened before the addition, because 2147483647 + 1 would overflow 32 bits. The path 0,3,1
    // gives 4 vertices, numbered 0 to 3.
    return std::int64_t{largest} + 1;
}

std::vector<std::int32_t> degreesOf(const std::optional<std::string>& given,
                                    std::string_view option) {
    return given ? intList(*given, option) : std::vector<std::int32_t>{};
}

// Missing minima are 0.
void padTo(std::vector<std::int32_t>& degrees, std::int32_t m, std::string_view option) {
    // Must come before the resize, which would silently cut off surplus entries.
    if (degrees.size() > static_cast<std::size_t>(m)) {
        throw TUsageError(texts::degreeListTooLong(option, m));
    }
    degrees.resize(static_cast<std::size_t>(m), 0);
}

void printList(std::ostream& out, const std::string& label, const auto& values) {
    out << label << ":";
    for (const auto value : values) {
        // The cast makes elements of a character type print as numbers instead of characters.
        out << ' ' << static_cast<std::int32_t>(value);
    }
    out << '\n';
}

} // namespace

int makeStf(const TCall<TMakeStfOptions>& call) {
    constexpr std::string_view MinOutName = nameOf(MakeStfOptions, &TMakeStfOptions::MinOut);
    constexpr std::string_view MinInName = nameOf(MakeStfOptions, &TMakeStfOptions::MinIn);
    const TMakeStfOptions& options = call.Options;
    const std::string out = call.positional(1, 1).front();
    const auto& name = options.Name;
    if (!name || name->empty()) {
        throw TUsageError(std::string(texts::EmptyName));
    }
    std::vector<std::vector<std::int32_t>> paths;
    for (const std::string& path : options.Paths) {
        paths.push_back(intList(path, nameOf(MakeStfOptions, &TMakeStfOptions::Paths)));
    }
    if (paths.empty()) {
        throw TUsageError(std::string(texts::NoPath));
    }
    std::vector<std::int32_t> minOut = degreesOf(options.MinOut, MinOutName);
    std::vector<std::int32_t> minIn = degreesOf(options.MinIn, MinInName);
    const std::int64_t count = vertexCountOf(options, minOut, minIn, paths);
    // The upper bound is 2147483647 / 4 = 536870911. This test is what makes the narrowing to 32
    // bits below lossless.
    if (count < 1 || count > std::numeric_limits<std::int32_t>::max() / 4) {
        throw TUsageError(std::string(texts::VertexCountOutOfRange));
    }
    const auto m = static_cast<std::int32_t>(count);
    padTo(minOut, m, MinOutName);
    padTo(minIn, m, MinInName);

    std::vector<std::int32_t> vertexList;
    for (const std::vector<std::int32_t>& path : paths) {
        // A -1 goes between paths, not before the first or after the last: 0,1 and 2,3 become 0 1
        // -1 2 3. It cannot be mistaken for a vertex, since the check below refuses negative ones.
        if (!vertexList.empty()) {
            vertexList.push_back(-1);
        }
        for (const std::int32_t vertex : path) {
            if (vertex < 0 || vertex >= m) {
                throw TUsageError(texts::vertexOutOfRange(vertex, m));
            }
            vertexList.push_back(vertex);
        }
    }
    const std::string bytes = structureFileBytes(m, minOut, minIn, *name, vertexList);
    writeFileBytes(out, bytes);
    return 0;
}

namespace {

std::string structureText(const TStructure& structure) {
    std::ostringstream out;
    out << "name: " << showText(structure.Name) << '\n';
    out << "vertices: " << structure.VertexCount << '\n';
    printList(out, "min-out", structure.MinOutDegree);
    printList(out, "min-in", structure.MinInDegree);
    std::vector<std::int32_t> path;
    for (const TPathStep* step = structure.FirstStep; step != nullptr; step = step->Next) {
        path.push_back(step->Vertex);
        // A path ends at the last step or just before a step marked NewPath. Steps 0, 1, 2
        // (NewPath), 3 print as "path: 0 1" and "path: 2 3"; without steps no path line appears.
        if (step->Next == nullptr || step->Next->NewPath) {
            printList(out, "path", path);
            path.clear();
        }
    }
    printList(out, "reached", structure.Reached);
    return std::move(out).str();
}

} // namespace

int showStf(const TCall<TShowStfOptions>& call) {
    // Settled before the file is read, so a wrong format word is reported even when the file
    // cannot be loaded.
    const TFormat format =
        formatOf(call.Options.Format, {TFormat::Text, TFormat::Svg, TFormat::Png});
    const std::unique_ptr<TStructure> loaded = readStructureFile(call.positional(1, 1).front());
    const TStructure& structure = *loaded;
    if (format == TFormat::Text) {
        writeResult(call.Options.Output, structureText(structure));
        return 0;
    }
    if (!structureFitsInPicture(structure)) {
        throw TError(std::string(texts::StructureTooLargeForPicture));
    }
    writeResult(call.Options.Output,
                drawDot(structureDot(structure), pictureFormatOf(format)).Bytes);
    return 0;
}

} // namespace kj::cli
