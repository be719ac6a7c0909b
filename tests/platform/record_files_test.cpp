#include "platform/record_files.h"
#include "support/temp_dir.h"
#include "types/error.h"

#include <gtest/gtest.h>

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

TEST(RecordFiles, StringListFileSplitsLinesAndReportsMissingFile) {
    test::TempDir dir;
    const TStringList list = readStringListFile(dir.write("z.html", "a\nb"));
    EXPECT_EQ(list.count(), 2);
    EXPECT_THROW(readStringListFile(dir.file("nichts.html")), TError);
}

} // namespace
} // namespace kj
