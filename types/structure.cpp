/*
 * Turns the bytes of a structure file into a linked chain of path steps, and writes the same
 * layout back. Parsing runs through one reader whose position only moves forward, so the fields
 * must be taken in file order: vertex count, degree minima, name, vertex list. The vertex count is
 * checked before any array is sized by it, both here and in the early check of a file's head. Once
 * the steps are linked, walking the arrows needs nothing but the chain.
 */
#include "types/structure.h"

#include "types/checked.h"
#include "types/error.h"

#include <algorithm>
#include <cstring>

namespace kj {

namespace {

// Reads the little-endian 32-bit fields of a structure file in order; reading past the end
// means the file is truncated.
class TFieldReader {
public:
    TFieldReader(std::string_view bytes, std::string_view fileName)
        : bytes_(bytes), fileName_(fileName) {}

    std::size_t remaining() const { return bytes_.size() - position_; }
    bool atEnd() const { return position_ == bytes_.size(); }

    // Compares with what is left instead of adding to the position, so a huge byteCount cannot
    // overflow.
    void require(std::uint64_t byteCount) const {
        if (remaining() < byteCount) {
            throw errors::structureTruncated(fileName_);
        }
    }

    std::int32_t readInt32() {
        require(4);
        const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data() + position_);
        position_ += 4;
        // Put together byte by byte, so neither the host's byte order nor the alignment matters;
        // four bytes FF give -1.
        const std::uint32_t raw = p[0] | (std::uint32_t{p[1]} << 8U) |
                                  (std::uint32_t{p[2]} << 16U) | (std::uint32_t{p[3]} << 24U);
        return static_cast<std::int32_t>(raw);
    }

    std::string readBytes(std::size_t count) {
        require(count);
        std::string text(bytes_.substr(position_, count));
        position_ += count;
        return text;
    }

private:
    std::string_view bytes_;
    std::string_view fileName_;
    std::size_t position_ = 0;
};

std::vector<std::int32_t> readDegrees(TFieldReader& reader, std::int32_t m) {
    std::vector<std::int32_t> degrees(static_cast<std::size_t>(m));
    for (std::int32_t& degree : degrees) {
        degree = reader.readInt32();
    }
    return degrees;
}

// The vertex count m, checked before anything is sized, with bytesAfter bytes behind it in the
// file: a short file that claims a huge vertex count fails here.
std::int32_t checkedVertexCount(std::int32_t m, std::uint64_t bytesAfter,
                                std::string_view fileName) {
    if (m <= 0) {
        throw errors::range(); // no degree array can be sized, or its first element is missing
    }
    if (m > INT32_MAX / 4) {
        throw errors::range(); // the arrays' byte size leaves the 32-bit range
    }
    // Each vertex needs two degrees of 4 bytes, and the name length 4 more: m = 3 needs 28 bytes.
    if (bytesAfter < 8 * std::uint64_t{static_cast<std::uint32_t>(m)} + 4) {
        throw errors::structureTruncated(fileName);
    }
    return m;
}

} // namespace

void TStructure::checkHead(std::string_view head, std::uint64_t fileSize,
                           std::string_view fileName) {
    // With fewer than 4 bytes the subtraction below wraps around, but readInt32 throws, so the
    // wrapped size is never used.
    TFieldReader reader(head.substr(0, std::min<std::uint64_t>(head.size(), fileSize)), fileName);
    checkedVertexCount(reader.readInt32(), fileSize - HeadSize, fileName);
}

std::unique_ptr<TStructure> TStructure::fromBytes(std::string_view bytes,
                                                  std::string_view fileName) {
    // std::make_unique could not reach the private constructor.
    return std::unique_ptr<TStructure>(new TStructure(bytes, fileName, TParseTag{}));
}

TStructure::TStructure(std::string_view bytes, std::string_view fileName, TParseTag) {
    TFieldReader reader(bytes, fileName);
    const std::int32_t m = checkedVertexCount(reader.readInt32(), reader.remaining(), fileName);
    VertexCount = m;
    MinOutDegree = readDegrees(reader, m);
    MinInDegree = readDegrees(reader, m);

    const std::int32_t nameLength = reader.readInt32();
    if (nameLength < 1) {
        throw errors::range();
    }
    // A length beyond the end of the file raises the truncation error before a string of that size
    // is allocated.
    Name = reader.readBytes(static_cast<std::size_t>(nameLength));

    std::vector<std::uint8_t> pathStart(static_cast<std::size_t>(m), 0);
    Reached.assign(static_cast<std::size_t>(m), 0);
    // The element exists because m is at least 1.
    Reached[0] = 1;
    // An upper bound, as every step takes four bytes and the -1 marks take room too.
    steps_.reserve(reader.remaining() / 4);
    bool pendingStart = true;
    while (!reader.atEnd()) {
        const std::int32_t v = reader.readInt32();
        // A -1 at the beginning, or several in a row, only sets the flag again, so no empty path
        // arises.
        if (v == -1) {
            pendingStart = true;
            continue;
        }
        steps_.push_back(TPathStep{v, pendingStart, nullptr});
        // Raises the range error for a vertex outside 0 … m − 1, which also makes the unchecked
        // index into Reached below valid.
        std::uint8_t& startFlag = at(pathStart, v);
        if (pendingStart) {
            // File order decides: in 0 1 -1 2 1 -1 0 2 vertex 2 begins the second path before the
            // third enters it, so Reached[2] stays 0. In 0 2 -1 2 1 it is entered first and
            // becomes 1.
            startFlag = 1;
        } else if (startFlag == 0) {
            Reached[static_cast<std::size_t>(v)] = 1;
        }
        pendingStart = false;
    }
    if (steps_.empty()) {
        throw errors::structureWithoutSteps(fileName);
    }
    // Linked only now that the vector has stopped growing, since a reallocation would leave the
    // pointers dangling. The last step keeps its null Next, which ends the chain.
    for (std::size_t i = 0; i + 1 < steps_.size(); ++i) {
        steps_[i].Next = &steps_[i + 1];
    }
    FirstStep = steps_.data();
}

namespace {
void appendInt32(std::string& bytes, std::int32_t value) {
    const auto raw = static_cast<std::uint32_t>(value);
    // Lowest byte first, as readInt32 expects: 258 becomes 02 01 00 00.
    for (unsigned shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<char>((raw >> shift) & 0xFFU));
    }
}
} // namespace

// Nothing is checked here: both degree lists must hold m entries, or the reader would take the
// following fields from the wrong places.
std::string structureFileBytes(std::int32_t m, const std::vector<std::int32_t>& minOutDegree,
                               const std::vector<std::int32_t>& minInDegree, std::string_view name,
                               const std::vector<std::int32_t>& vertexList) {
    std::string bytes;
    appendInt32(bytes, m);
    for (const std::int32_t degree : minOutDegree) {
        appendInt32(bytes, degree);
    }
    for (const std::int32_t degree : minInDegree) {
        appendInt32(bytes, degree);
    }
    appendInt32(bytes, count32(name));
    bytes += name;
    for (const std::int32_t vertex : vertexList) {
        appendInt32(bytes, vertex);
    }
    return bytes;
}

void forEachArrow(const TStructure& structure,
                  const std::function<void(std::int32_t, std::int32_t, std::int32_t)>& arrow) {
    std::int32_t path = 0;
    // Stops at the last step, which has no successor to point to. The list 0 1 -1 2 0 gives the
    // arrows 0 to 1 on path 0 and 2 to 0 on path 1.
    for (const TPathStep* step = structure.FirstStep; step->Next != nullptr; step = step->Next) {
        if (step->Next->NewPath) {
            ++path;
            continue;
        }
        arrow(step->Vertex, step->Next->Vertex, path);
    }
}

} // namespace kj
