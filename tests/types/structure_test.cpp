/*
 * Checks the structure file format from both sides: the writer against literal bytes, and the
 * reader on valid, odd and malformed input. Most tests build bytes with the writer, load them into
 * a TStructure and compare its step chain, flattened by stepsOf, or its Reached flags. The
 * malformed cases compare the exact error message, which also fixes which check comes first.
 */
#include "support/case_name.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "types/error.h"
#include "types/structure.h"

#include <gtest/gtest.h>

namespace kj {
namespace {

using test::structureBytes;
using test::structureOf;

struct Step {
    std::int32_t Vertex;
    bool NewPath;
    bool operator==(const Step&) const = default;
};

std::vector<Step> stepsOf(const TStructure& structure) {
    std::vector<Step> steps;
    // The steps form a singly linked chain that ends in null; copying it to a vector lets a test
    // compare it in one go.
    for (const TPathStep* step = structure.FirstStep; step != nullptr; step = step->Next) {
        steps.push_back({step->Vertex, step->NewPath});
    }
    return steps;
}

// The layout, written out byte by byte rather than taken from the writer the other tests use:
// little-endian 32-bit m, out-degree minima, in-degree minima, name length; the name's bytes;
// the vertex list.
TEST(StructureFile, WriterLaysOutTheFileAsTheReaderReadsIt) {
    // The length 42 = 4 + 8 + 8 + 4 + 2 + 16 must be given, because the literal contains zero
    // bytes and would otherwise end at the first one.
    const std::string expected("\x02\x00\x00\x00"
                               "\x01\x00\x00\x00\xFE\xFF\xFF\xFF"
                               "\x00\x01\x00\x00\x03\x00\x00\x00"
                               "\x02\x00\x00\x00"
                               "\xC4s"
                               "\x00\x00\x00\x00\x01\x00\x00\x00\xFF\xFF\xFF\xFF\x01\x00\x00\x00",
                               42);
    const std::string bytes = structureFileBytes(2, {1, -2}, {256, 3}, "\xC4s", {0, 1, -1, 1});
    EXPECT_EQ(bytes, expected);
    const auto structure = TStructure::fromBytes(expected, "p.stf");
    EXPECT_EQ(structure->MinOutDegree, (std::vector<std::int32_t>{1, -2}));
    EXPECT_EQ(structure->MinInDegree, (std::vector<std::int32_t>{256, 3}));
    EXPECT_EQ(structure->Name, "\xC4s");
    // The -1 in the vertex list is not a step of its own; it makes the next vertex start a new
    // path.
    EXPECT_EQ(stepsOf(*structure), (std::vector<Step>{{0, true}, {1, false}, {1, true}}));
}

TEST(StructureFile, ShortestValidFileHasOneStep) {
    const std::string bytes = structureBytes(1, "A", {0});
    // 4 bytes for m, 4 for each of the two minima, 4 for the name length, 1 for the name and 4 for
    // the vertex give 21.
    ASSERT_EQ(bytes.size(), 21U);
    const auto structure = TStructure::fromBytes(bytes, "a.stf");
    EXPECT_EQ(structure->VertexCount, 1);
    EXPECT_EQ(structure->Name, "A");
    EXPECT_EQ(stepsOf(*structure), (std::vector<Step>{{0, true}}));
    EXPECT_EQ(structure->Reached, (std::vector<std::uint8_t>{1}));
}

TEST(StructureFile, DegreesAreReadOutDegreesFirst) {
    const auto structure =
        TStructure::fromBytes(structureBytes(3, {1, 2, -3}, {4, 0, 6}, "Pfad", {0, 1, 2}), "p.stf");
    // Negative minima load unchanged, unlike a negative vertex, which is either a separator or an
    // error.
    EXPECT_EQ(structure->MinOutDegree, (std::vector<std::int32_t>{1, 2, -3}));
    EXPECT_EQ(structure->MinInDegree, (std::vector<std::int32_t>{4, 0, 6}));
    EXPECT_EQ(structure->Name, "Pfad");
}

TEST(StructureFile, MinusOneSeparatesPathsWithoutEmptyOnes) {
    // Separators at the start, doubled in the middle and at the end must not produce empty paths.
    const auto structure = structureOf(2, {-1, 0, 1, -1, -1, 1, 0, -1});
    EXPECT_EQ(stepsOf(*structure),
              (std::vector<Step>{{0, true}, {1, false}, {1, true}, {0, false}}));
    EXPECT_EQ(structure->Reached, (std::vector<std::uint8_t>{1, 1}));
}

struct ReachedCase {
    const char* Name;
    std::int32_t M;
    std::vector<std::int32_t> Vertices;
    std::vector<std::uint8_t> Reached;
};

class ReachedFlags : public testing::TestWithParam<ReachedCase> {};

TEST_P(ReachedFlags, FollowFileOrder) {
    const auto structure = structureOf(GetParam().M, GetParam().Vertices);
    EXPECT_EQ(structure->Reached, GetParam().Reached);
}

// The first appearance of a vertex decides its flag: 1 if it follows another vertex in a path, 0
// if it starts one. In {2, 3, -1, 1, 2} vertex 2 starts a path before it is entered, so it stays
// 0. Vertex 0 is 1 even when the file does not use it, and other unused vertices are 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReachedFlags,
    testing::Values(ReachedCase{"EnteredBeforeStart", 4, {1, 2, -1, 2, 3}, {1, 0, 1, 1}},
                    ReachedCase{"StartedBeforeEntered", 4, {2, 3, -1, 1, 2}, {1, 0, 0, 1}},
                    ReachedCase{"VertexZeroUnused", 4, {3, 1}, {1, 1, 0, 0}},
                    ReachedCase{"RepeatedVertex", 2, {1, 1}, {1, 0}}),
    test::CaseName());

TEST(StructureFile, ChainStartsAtFirstVertexOfFile) {
    const auto structure = structureOf(4, {3, 1});
    EXPECT_EQ(stepsOf(*structure), (std::vector<Step>{{3, true}, {1, false}}));
}

struct MalformedCase {
    const char* Name;
    std::string Bytes;
    std::string Message;
};

class MalformedFile : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedFile, FailsWithItsError) {
    try {
        // The name given here appears in the expected messages Truncated and NoSteps, so the three
        // must agree.
        TStructure::fromBytes(GetParam().Bytes, "x.stf");
        FAIL() << "loaded";
    } catch (const TError& error) {
        EXPECT_EQ(std::string(error.what()), GetParam().Message);
    }
}

const std::string Range = "Fehler bei Bereichsprüfung";
const std::string Truncated = "Strukturdatei x.stf ist unvollständig";
const std::string NoSteps = "Strukturdatei x.stf enthält keinen Weg";

// Just the vertex count, followed by some zero bytes: what a file claiming m vertices starts with.
std::string claim(std::int32_t m) {
    // The four bytes serve as a buffer to overwrite. Passing a huge m to structureBytes would
    // allocate all its minima, 2 GB for 500000000.
    std::string bytes = structureBytes(1, "", {}).substr(0, 4);
    bytes[0] = static_cast<char>(m & 0xFF);
    bytes[1] = static_cast<char>((m >> 8) & 0xFF);
    bytes[2] = static_cast<char>((m >> 16) & 0xFF);
    bytes[3] = static_cast<char>((m >> 24) & 0xFF);
    return bytes + std::string(16, '\0');
}

std::string withoutTail(std::string bytes, std::size_t cut) {
    // cut must not exceed the size, or the unsigned subtraction wraps round.
    bytes.resize(bytes.size() - cut);
    return bytes;
}

// 536870912 * 4 is 2^31, one more than a signed 32-bit size can hold, so it is a range error
// whatever the file's length. 500000000 * 4 still fits, so that claim fails for lack of bytes.
// Cutting at 10 ends within the second out-degree minimum, and cutting at 18 leaves two of the
// four name bytes after a 16-byte head.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedFile,
    testing::Values(
        MalformedCase{"VertexEqualToM", structureBytes(3, "S", {0, 3}), Range},
        MalformedCase{"VertexMinusTwo", structureBytes(3, "S", {0, -2}), Range},
        MalformedCase{"ZeroVertices", structureBytes(0, "S", {0}), Range},
        MalformedCase{"NegativeVertexCount", structureBytes(-5, "S", {0}), Range},
        MalformedCase{"ArrayBytesBeyond32Bits", claim(536870912), Range},
        MalformedCase{"EmptyFile", "", Truncated},
        MalformedCase{"EmptyName", structureBytes(1, "", {0}), Range},
        MalformedCase{"EndsAfterName", structureBytes(1, "A", {}), NoSteps},
        MalformedCase{"OnlyPathEnds", structureBytes(2, "A", {-1, -1}), NoSteps},
        MalformedCase{"EndsInsideDegrees", structureBytes(2, "A", {0}).substr(0, 10), Truncated},
        MalformedCase{"EndsInsideName", structureBytes(1, "Name", {0}).substr(0, 18), Truncated},
        MalformedCase{"EndsInsideVertex", withoutTail(structureBytes(2, "A", {0, 1}), 2),
                      Truncated},
        MalformedCase{"HugeClaimInShortFile", claim(500000000), Truncated}),
    test::CaseName());

// The release at the end of the test matters as much as the loading: freeing such a long chain by
// one nested call per step could exhaust the stack.
TEST(StructureFile, MillionsOfStepsLoadAndRelease) {
    std::vector<std::int32_t> vertices(3'000'000);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        vertices[i] = static_cast<std::int32_t>(i % 3);
    }
    const auto structure = structureOf(3, vertices);
    EXPECT_EQ(structure->stepCount(), 3'000'000);
}

} // namespace
} // namespace kj
