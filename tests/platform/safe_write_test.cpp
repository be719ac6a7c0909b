#include "platform/safe_write.h"
#include "support/temp_dir.h"
#include "types/error.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace kj {
namespace {

namespace fs = std::filesystem;

std::size_t entriesIn(const std::string& directory) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(directory), fs::directory_iterator()));
}

TEST(TReplacingFile, NamesThatNameNoFileAreRefusedBeforeAnythingIsMade) {
    test::TempDir dir;
    fs::create_directory(dir.file("ordner"));
    for (const std::string& name :
         {std::string(), dir.file("ordner"), dir.file("ordner/"), dir.file("neu/"),
          dir.file("ordner/.."), dir.file("fehlt/x.txt")}) {
        try {
            writeFileBytes(name, "x");
            ADD_FAILURE() << "no error for " << name;
        } catch (const TError& error) {
            EXPECT_EQ(std::string(error.what()), "Datei " + name + " kann nicht erstellt werden");
        }
    }
    // Not the file "a": the name holding a NUL byte names no file at all.
    EXPECT_THROW(writeFileBytes(dir.file("a") + std::string(1, '\0') + "b", "x"), TError);
    EXPECT_EQ(entriesIn(dir.path()), 1U);
    EXPECT_EQ(entriesIn(dir.file("ordner")), 0U);
}

TEST(TReplacingFile, TheNameShowsTheOldFileUntilTheNewOneIsComplete) {
    test::TempDir dir;
    const std::string name = dir.write("t.txt", "alt");
    {
        TReplacingFile file(name);
        file.write("neu");
        EXPECT_EQ(test::readBytes(name), "alt");
        EXPECT_EQ(entriesIn(dir.path()), 2U) << "the temporary file beside it";
    } // gone without commit
    EXPECT_EQ(test::readBytes(name), "alt");
    EXPECT_EQ(entriesIn(dir.path()), 1U);

    TReplacingFile file(name);
    file.write("ne");
    file.write("u");
    file.commit();
    EXPECT_EQ(test::readBytes(name), "neu");
    EXPECT_EQ(entriesIn(dir.path()), 1U);
}

} // namespace
} // namespace kj
