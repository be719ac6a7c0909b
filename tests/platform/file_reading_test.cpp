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

} // namespace
} // namespace kj
