#include "platform/file_reading.h"
#include "support/temp_dir.h"
#include "types/error.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace kj
