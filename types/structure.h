#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kj {

// One step of a structure's path chain, in file order.
struct TPathStep {
    std::int32_t Vertex = 0;
    bool NewPath = false; // the step begins a path: no pattern edge leads into it
    const TPathStep* Next = nullptr;
};

// A structure pattern read from a structure file. It never changes after loading; everybody
// else reads its fields. Construction either yields a complete structure or throws and leaves
// nothing behind.
class TStructure {
public:
    // Parses the bytes of a structure file; the name only appears in error messages.
    static std::unique_ptr<TStructure> fromBytes(std::string_view bytes, std::string_view fileName);
    // How many of a structure file's first bytes checkHead looks at: its vertex count.
    static constexpr std::size_t HeadSize = 4;
    // Checks a file of fileSize bytes by its first HeadSize bytes (all of them in a shorter file)
    // before it is read whole: raises what fromBytes would raise first for every file of that
    // size and head, such as a vertex count that is no count or that the size cannot hold.
    static void checkHead(std::string_view head, std::uint64_t fileSize, std::string_view fileName);

    TStructure(const TStructure&) = delete;
    TStructure& operator=(const TStructure&) = delete;
    virtual ~TStructure() = default;

    const TPathStep* FirstStep = nullptr; // never null
    std::int32_t VertexCount = 0;         // at least 1
    std::vector<std::int32_t> MinInDegree;
    std::vector<std::int32_t> MinOutDegree;
    std::string Name; // at least one byte
    // Reached[v]: v = 0, or v is entered by a pattern edge before any path begins at it.
    std::vector<std::uint8_t> Reached;

    std::int32_t stepCount() const { return static_cast<std::int32_t>(steps_.size()); }

private:
    struct TParseTag {};
    TStructure(std::string_view bytes, std::string_view fileName, TParseTag);

    // The steps live in one block, so that a chain of millions of steps is released without
    // recursion; Next points into it.
    std::vector<TPathStep> steps_;
};

// Every step that follows a link, as the arrow from its vertex to the next step's vertex, in file
// order, with the path it belongs to (0 for the first): the steps that begin a path have none.
void forEachArrow(
    const TStructure& structure,
    const std::function<void(std::int32_t from, std::int32_t to, std::int32_t path)>& arrow);

// The bytes of a structure file: m, the out-degree minima, the in-degree minima, the name and
// the vertex list (-1 ends a path), as the constructor reads them. For the tools that write
// structure files; the window only reads them.
std::string structureFileBytes(std::int32_t m, const std::vector<std::int32_t>& minOutDegree,
                               const std::vector<std::int32_t>& minInDegree, std::string_view name,
                               const std::vector<std::int32_t>& vertexList);

} // namespace kj
