// The pages and traces that generate writes, pinned as hashes of their bytes: the values were
// taken from the program as it built its page graph in a Count·Count matrix, so that any later
// way of building the graph must give the same bytes for the same seed and options.
#include "support/case_name.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

namespace kj {
namespace {

using test::runCli;

// FNV-1a over 64 bits: no library, and a changed byte anywhere changes it.
class TBytesHash {
public:
    void add(std::string_view bytes) {
        for (const char c : bytes) {
            value_ = (value_ ^ static_cast<std::uint8_t>(c)) * 0x100000001B3ULL;
        }
    }
    // The part with its length before it, so that no two splits of the same bytes agree.
    void addPart(std::string_view bytes) {
        add(std::to_string(bytes.size()));
        add(std::string_view("\0", 1));
        add(bytes);
    }
    std::string hex() const {
        std::ostringstream text;
        text << std::hex << std::setw(16) << std::setfill('0') << value_;
        return text.str();
    }

private:
    std::uint64_t value_ = 0xCBF29CE484222325ULL;
};

// Twenty authors of three quotations each, so that the draws of every seed differ.
std::string quotationFile() {
    std::string file;
    for (int author = 0; author < 20; ++author) {
        file += " <B>Verfasser " + std::to_string(author) + "</B> (1700-1780)<br>\r\n";
        for (int quote = 0; quote < 3; ++quote) {
            file += "Zitat " + std::to_string(author) + "." + std::to_string(quote) +
                    " \xFC"
                    "ber dies und das.<br>\r\n";
        }
    }
    return file;
}

// The structures of the table: paths, a fork, a loose vertex, cycles of two (a link both ways,
// as an undirected reading gives it) and three, a diamond, a star with degree minima, a link
// into the first vertex, a single vertex.
void writeStructures(const test::TempDir& dir) {
    dir.write("pfad.stf", test::structureBytes(3, "Pfad", {0, 1, 2}));
    dir.write("gabel.stf", test::structureBytes(3, "Gabel", {0, 1, -1, 0, 2}));
    dir.write("link.stf", test::structureBytes(2, "Link", {0, 1}));
    dir.write("lose.stf", test::structureBytes(3, "Lose", {0, 1}));
    dir.write("hinundher.stf", test::structureBytes(2, "Hin und her", {0, 1, 0}));
    dir.write("dreieck.stf", test::structureBytes(3, "Dreieck", {0, 1, 2, 0}));
    dir.write("raute.stf", test::structureBytes(4, "Raute", {0, 1, 3, -1, 0, 2, 3}));
    dir.write("stern.stf", test::structureBytes(4, {3, 0, 0, 0}, {0, 1, 1, 1}, "Stern",
                                                {0, 1, -1, 0, 2, -1, 0, 3}));
    dir.write("rueck.stf", test::structureBytes(2,
                                                "R\xFC"
                                                "ck",
                                                {1, 0}));
    dir.write("eins.stf", test::structureBytes(1, "Eins", {0}));
}

struct PagesCase {
    std::string Name;
    std::vector<std::string> Arguments; // after "generate --dir site"
    int ExitCode;
    std::string Hash; // of the exit code, standard error, every page and the trace
};

class GeneratedPages : public testing::TestWithParam<PagesCase> {};

TEST_P(GeneratedPages, AreTheBytesOfTheMatrixBuild) {
    const PagesCase& c = GetParam();
    const test::TempDir dir;
    dir.write("zitate.html", quotationFile());
    writeStructures(dir);
    std::filesystem::create_directory(dir.file("site"));
    std::vector<std::string> arguments{"generate", "--dir", "site"};
    arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
    const auto result = runCli(arguments, dir.path());
    EXPECT_EQ(result.exitCode, c.ExitCode) << result.err;

    TBytesHash hash;
    hash.addPart(std::to_string(result.exitCode));
    hash.addPart(result.err);
    hash.addPart(result.out);
    std::vector<std::string> pages;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("site"))) {
        pages.push_back(entry.path().filename().string());
    }
    std::sort(pages.begin(), pages.end());
    for (const std::string& page : pages) {
        hash.addPart(page);
        hash.addPart(test::readBytes(dir.file("site/" + page)));
    }
    if (std::filesystem::exists(dir.file("t.txt"))) {
        hash.addPart(test::readBytes(dir.file("t.txt")));
    }
    EXPECT_EQ(hash.hex(), c.Hash) << pages.size() << " pages";
}

INSTANTIATE_TEST_SUITE_P(
    Table, GeneratedPages,
    testing::Values(
        PagesCase{"PathSeven", {"--seed", "0", "-n", "7", "pfad.stf"}, 0, "a39b5d15060ac9ba"},
        PagesCase{"PathThousand", {"--seed", "7", "-n", "1000", "pfad.stf"}, 0, "34e57a25f9bfb15c"},
        PagesCase{
            "PathAvoidingFork",
            {"--seed", "1", "--avoid", "gabel.stf", "--trace", "t.txt", "-n", "7", "pfad.stf"},
            0,
            "7676508d744e5763"},
        PagesCase{"PathAvoidingForkAndLink",
                  {"--seed", "2", "--avoid", "gabel.stf", "--avoid", "link.stf", "--trace", "t.txt",
                   "-n", "20", "pfad.stf"},
                  3,
                  "b4bff2a777f4a331"},
        PagesCase{"LooseVertex", {"--seed", "3", "-n", "7", "lose.stf"}, 0, "dee78b5ff66c5b6b"},
        PagesCase{
            "LooseVertexAvoidingFork",
            {"--seed", "4", "--avoid", "gabel.stf", "--trace", "t.txt", "-n", "500", "lose.stf"},
            3,
            "6bbcbb241710c5e0"},
        PagesCase{
            "LinkToItself",
            {"--seed", "5", "--avoid", "pfad.stf", "--trace", "t.txt", "-n", "4", "rueck.stf"},
            3,
            "b3ff95cdc72c2900"},
        PagesCase{"BothWaysAvoidingTriangle",
                  {"--seed", "6", "--avoid", "dreieck.stf", "--trace", "t.txt", "-n", "301",
                   "hinundher.stf"},
                  0,
                  "73eb951a497c8bd7"},
        PagesCase{"TriangleAvoidingBothWays",
                  {"--seed", "8", "--avoid", "hinundher.stf", "--trace", "t.txt", "-n", "10",
                   "dreieck.stf"},
                  0,
                  "6e51b12bc90c19d0"},
        PagesCase{"DiamondAvoidingStarAndTriangle",
                  {"--seed", "9", "--avoid", "stern.stf", "--avoid", "dreieck.stf", "-n", "2000",
                   "raute.stf"},
                  0,
                  "58abe366950cc8d8"},
        PagesCase{"DiamondAvoidingStarAndTriangleTraced",
                  {"--seed", "10", "--avoid", "stern.stf", "--avoid", "dreieck.stf", "--trace",
                   "t.txt", "-n", "203", "raute.stf"},
                  0,
                  "9b7c0a7bb97aa2a8"},
        PagesCase{
            "OneCopy",
            {"--seed", "11", "--avoid", "stern.stf", "--trace", "t.txt", "-n", "4", "raute.stf"},
            0,
            "ff8917eed8fca388"},
        PagesCase{
            "OneCopyAndAPart",
            {"--seed", "12", "--avoid", "link.stf", "--trace", "t.txt", "-n", "6", "raute.stf"},
            3,
            "2d4406108491a036"},
        PagesCase{"SinglePage", {"--seed", "13", "-n", "1", "eins.stf"}, 0, "ad06ea8ba0d4c3dc"},
        PagesCase{
            "SingleVertexAvoidingLink",
            {"--seed", "14", "--avoid", "link.stf", "--trace", "t.txt", "-n", "5", "eins.stf"},
            3,
            "8a6c99d83a6618fb"},
        PagesCase{"BothWaysAvoidingStar",
                  {"--seed", "99", "--avoid", "stern.stf", "-n", "3000", "hinundher.stf"},
                  0,
                  "7ca1e57f6165a1f5"},
        PagesCase{"BelowVertexCount",
                  {"--seed", "15", "--avoid", "link.stf", "-n", "3", "raute.stf"},
                  1,
                  "48170b3f600545e3"}),
    test::CaseName());

} // namespace
} // namespace kj
