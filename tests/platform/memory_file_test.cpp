/*
 * Appends pieces of many sizes to a TMemoryFile and compares what comes back with a plain string
 * built alongside. The bytes are fetched whole or block by block through a callback, where read
 * keeps them and consume gives them up. Clearing, moving and a callback that throws are covered
 * too.
 */
#include "platform/memory_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kj {
namespace {

// Short pieces stay in the buffer, long ones pass it; either way the bytes come back in order, in
// blocks of at most a mebibyte.
TEST(TMemoryFile, BytesComeBackInOrder) {
    struct TCase {
        const char* Name;
        std::vector<std::size_t> Pieces; // sizes of the appended pieces
    };
    const std::vector<TCase> cases = {
        {"nothing", {}},
        {"short, no file", {5, 0, 17}},
        {"past the buffer in small steps", std::vector<std::size_t>(3000, 1000)},
        {"one huge piece", {3'000'001}},
        {"huge between short", {10, 2'500'000, 3, 1 << 20, 7}},
    };
    for (const TCase& test : cases) {
        TMemoryFile file;
        std::string expected;
        char next = 'a';
        for (const std::size_t size : test.Pieces) {
            const std::string piece(size, next);
            // Neighbouring pieces get different letters, so swapped, lost or repeated pieces show
            // up in the comparison; after 'z' the letters start again at 'a'.
            next = next == 'z' ? 'a' : static_cast<char>(next + 1);
            file.append(piece);
            expected += piece;
        }
        EXPECT_EQ(file.size(), expected.size()) << test.Name;
        EXPECT_GE(file.reservedBytes(), expected.size()) << test.Name;
        EXPECT_EQ(file.bytes(), expected) << test.Name;

        std::string read;
        std::size_t largest = 0;
        file.read([&](std::string_view block) {
            read += block;
            largest = std::max(largest, block.size());
        });
        EXPECT_EQ(read, expected) << test.Name;
        EXPECT_LE(largest, std::size_t{1} << 20U) << test.Name;
        EXPECT_EQ(file.size(), expected.size()) << test.Name << ": reading keeps the bytes";

        // From here on only the new owner is asked; it must hold the whole content, whether that
        // is empty, short or several blocks long.
        TMemoryFile moved = std::move(file);
        std::string consumed;
        moved.consume([&](std::string_view block) { consumed += block; });
        EXPECT_EQ(consumed, expected) << test.Name;
        EXPECT_EQ(moved.size(), 0U) << test.Name << ": consuming lets the bytes go";
        EXPECT_EQ(moved.bytes(), "") << test.Name;
    }
}

TEST(TMemoryFile, ClearedFileTakesNewBytes) {
    TMemoryFile file;
    file.append(std::string(2'000'000, 'x'));
    file.clear();
    EXPECT_EQ(file.size(), 0U);
    // The new content, 1500003 bytes, is shorter than the cleared 2000000, so an 'x' left over at
    // either end would break the comparison.
    file.append("neu");
    file.append(std::string(1'500'000, 'y'));
    EXPECT_EQ(file.bytes(), "neu" + std::string(1'500'000, 'y'));
}

TEST(TMemoryFile, ConsumeThatFailsStillEmptiesTheFile) {
    TMemoryFile file;
    file.append(std::string(3'000'000, 'z'));
    int blocks = 0;
    EXPECT_THROW(file.consume([&](std::string_view) {
        // With at most 1048576 bytes a block, 3000000 bytes need at least three, so the throw at
        // the second leaves bytes not yet handed out.
        if (++blocks == 2) {
            throw std::runtime_error("abgebrochen");
        }
    }),
                 std::runtime_error);
    EXPECT_EQ(file.size(), 0U);
}

} // namespace
} // namespace kj
