#include "platform/record_files.h"
#include "support/temp_dir.h"
#include "types/error.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace kj {
namespace {

TEST(RecordFiles, StructureFileOpensByNameAndReportsMissingOne) {
    test::TempDir dir;
    const std::string name = dir.write("pfad.stf", test::structureBytes(2, "Pfad", {0, 1}));
    EXPECT_EQ(readStructureFile(name)->Name, "Pfad");
    try {
        readStructureFile(dir.file("fehlt.stf"));
        FAIL();
    } catch (const TError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Datei " + dir.file("fehlt.stf") + " kann nicht geöffnet werden");
    }
    EXPECT_THROW(readStructureFile(dir.path()), TError) << "a directory is not a structure file";
}

// A file whose head already fails is never read whole: as large as no memory could hold, it
// fails at once with the head's error, as a short file with the same head does.
TEST(RecordFiles, StructureFileFailsByItsHeadBeforeItIsReadWhole) {
    struct HeadCase {
        std::string Head;
        std::uint64_t Size;
        std::string Error;
    };
    constexpr std::uint64_t Gigabyte = std::uint64_t{1} << 30U;
    const std::vector<HeadCase> cases = {
        {std::string(4, '\0'), Gigabyte, "Fehler bei Bereichsprüfung"},        // no vertex
        {std::string(4, '\0'), Gigabyte << 12U, "Fehler bei Bereichsprüfung"}, // no memory holds it
        {"\xff\xff\xff\x7f", Gigabyte << 12U, "Fehler bei Bereichsprüfung"},   // past 32-bit arrays
        {std::string("\0\0\0\x10", 4), Gigabyte, "Strukturdatei z.stf ist unvollständig"},
    };
    test::TempDir dir;
    const test::WorkingDirectory cwd(dir.path());
    for (const HeadCase& c : cases) {
        SCOPED_TRACE(c.Size);
        dir.write("z.stf", c.Head);
        ASSERT_EQ(::truncate("z.stf", static_cast<off_t>(c.Size)), 0); // sparse: zeros follow
        try {
            readStructureFile("z.stf");
            ADD_FAILURE() << "read";
        } catch (const TError& error) {
            EXPECT_EQ(std::string(error.what()), c.Error);
        }
    }
}

TEST(RecordFiles, StringListFileSplitsLinesAndReportsMissingFile) {
    test::TempDir dir;
    const TStringList list = readStringListFile(dir.write("z.html", "a\nb"));
    EXPECT_EQ(list.count(), 2);
    EXPECT_THROW(readStringListFile(dir.file("nichts.html")), TError);
}

} // namespace
} // namespace kj
