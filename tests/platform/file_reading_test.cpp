#include "platform/file_reading.h"
#include "support/temp_dir.h"
#include "types/error.h"

#include <array>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace kj {
namespace {

TEST(FileAccess, NameHoldingANulByteNamesNoFile) {
    test::TempDir dir;
    const std::string name = dir.write("x.html", "<body>");
    const std::string cut = name + '\0' + "evil.html";
    EXPECT_TRUE(isExistingFile(name));
    EXPECT_FALSE(isExistingFile(cut));
    EXPECT_THROW(readFileBytes(cut), TError) << "opened under the cut name";
}

// A file read into a buffer gives what readFileBytes gives, where it is a regular file that fits;
// anything else it leaves to readFileBytes.
TEST(FileAccess, ReadingIntoABufferTakesRegularFilesThatFit) {
    test::TempDir dir;
    dir.write("small.html", "<body>");
    dir.write("fits.html", std::string(64, 'x'));
    dir.write("larger.html", std::string(65, 'x'));
    dir.write("empty.html", "");
    std::filesystem::create_directory(dir.file("folder.html"));
    ASSERT_EQ(::mkfifo(dir.file("fifo.html").c_str(), 0644), 0);
    const std::vector<std::pair<std::string, bool>> cases = {
        {"small.html", true},   {"fits.html", true},    {"empty.html", true},
        {"larger.html", false}, {"folder.html", false}, {"fifo.html", false},
        {"missing.html", false}};
    std::array<char, 64> buffer{};
    for (const auto& [name, taken] : cases) {
        SCOPED_TRACE(name);
        const std::optional<std::size_t> length =
            readRegularFileInto(dir.file(name).c_str(), buffer);
        ASSERT_EQ(length.has_value(), taken);
        if (taken) {
            EXPECT_EQ(std::string(buffer.data(), *length), readFileBytes(dir.file(name)));
        }
    }
}

// The working directory as the system holds it, whatever path it was entered by: a ".." from it
// is the system's parent. Paths longer than a first guess come whole; a removed directory has none.
TEST(FileAccess, WorkingDirectoryIsTheSystemsPath) {
    test::TempDir dir;
    const std::string deep =
        std::string(120, 'a') + "/" + std::string(120, 'b') + "/" + std::string(120, 'c') + "/html";
    std::filesystem::create_directories(dir.file(deep));
    std::filesystem::create_directory_symlink(deep, dir.file("link"));
    const std::string real = std::filesystem::canonical(dir.file(deep)).string();
    ASSERT_GT(real.size(), 256U);
    for (const std::string& entered : {dir.file(deep), dir.file("link"), dir.file("link/")}) {
        const test::WorkingDirectory cwd(entered);
        EXPECT_EQ(workingDirectory(), real) << entered;
    }
    const test::WorkingDirectory cwd(dir.file(deep));
    std::filesystem::remove(dir.file(deep));
    EXPECT_EQ(workingDirectory(), "");
}

} // namespace
} // namespace kj
