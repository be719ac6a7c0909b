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
