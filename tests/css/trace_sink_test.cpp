/*
 * Checks the sinks that keep a search's trace in memory or in a file, driving them by hand as a
 * search would: begin, append the lines, end. The memory tests look at the bound and at long
 * texts; the file tests at when the file appears, which trace it holds and what a failure leaves
 * behind.
 */
#include "css/trace_sink.h"
#include "support/temp_dir.h"
#include "types/error.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>

namespace kj {
namespace {

// Each line is 6 bytes, so three fill the bound of 18 exactly and do not count as a cut; the
// fourth does.
TEST(TMemoryTrace, KeepsLinesUpToTheBoundThenOnlyTheCutMark) {
    TMemoryTrace trace(18);
    trace.beginSearch();
    for (int i = 0; i < 3; ++i) {
        trace.append("\r\nabc\t");
    }
    EXPECT_FALSE(trace.truncated());
    EXPECT_TRUE(trace.keepsLines());
    trace.append("\r\nabc\t");
    EXPECT_FALSE(trace.keepsLines());
    trace.append("x"); // a later line that would fit is not kept either
    trace.endSearch();
    EXPECT_EQ(trace.text(), "\r\nabc\t\r\nabc\t\r\nabc\t\r\n[Protokoll abgeschnitten]");
    // The size counts the cut mark too: 18 bytes of lines and 27 of mark.
    EXPECT_EQ(trace.size(), trace.text().size());

    trace.beginSearch();
    EXPECT_EQ(trace.text(), "") << "each search starts afresh";
    EXPECT_FALSE(trace.truncated());
    EXPECT_TRUE(trace.keepsLines());
}

// Many short lines and one huge piece must come back in order with nothing lost where stored
// pieces meet.
TEST(TMemoryTrace, LongTraceComesBackWhole) {
    TMemoryTrace trace;
    trace.beginSearch();
    std::string expected;
    for (int i = 0; i < 200'000; ++i) {
        const std::string line = "\r\n" + std::to_string(i) + ", -1 (0->1)\t";
        trace.append(line);
        expected += line;
    }
    const std::string huge(3'000'000, 'h'); // larger than any chunk
    trace.append(huge);
    expected += huge;
    EXPECT_EQ(trace.text(), expected);
    EXPECT_EQ(trace.size(), expected.size());
    EXPECT_GE(trace.reservedBytes(), expected.size());
}

// The first trace is far longer than the second, so leftover bytes would show if the file were
// overwritten in place and not shortened.
TEST(TFileTrace, FileAppearsWithTheFirstSearchAndHoldsOnlyTheLast) {
    test::TempDir dir;
    const std::string name = dir.file("t.txt");
    TFileTrace trace(name);
    struct stat info {};
    EXPECT_NE(::stat(name.c_str(), &info), 0) << "no file before a search";

    trace.beginSearch();
    const std::string big(3'000'000, 'b'); // passes the write buffer
    trace.append(big);
    trace.append("\r\nfirst\t");
    trace.endSearch();
    EXPECT_EQ(test::readBytes(name), big + "\r\nfirst\t");

    trace.beginSearch();
    trace.append("\r\nsecond\t");
    trace.endSearch();
    EXPECT_EQ(test::readBytes(name), "\r\nsecond\t");

    trace.beginSearch();
    trace.endSearch();
    EXPECT_EQ(test::readBytes(name), "") << "an empty trace leaves an empty file";
}

TEST(TFileTrace, FailuresAreCreateErrors) {
    test::TempDir dir;
    const std::string missingDir = dir.file("fehlt/t.txt");
    TFileTrace cannotCreate(missingDir);
    try {
        // The folder is missing, and the error has to come as the search begins, before any line
        // is made.
        cannotCreate.beginSearch();
        FAIL() << "no error";
    } catch (const TError& error) {
        EXPECT_EQ(std::string(error.what()), "Datei " + missingDir + " kann nicht erstellt werden");
    }

    // A device is never written: the file would not hold the trace.
    TFileTrace device("/dev/full");
    // On Linux this device opens but refuses writes, so the throw must come from the check at the
    // start.
    EXPECT_THROW(device.beginSearch(), TError);
}

TEST(TFileTrace, ASearchThatNeverEndsLeavesTheLastWholeTrace) {
    test::TempDir dir;
    const std::string name = dir.file("t.txt");
    {
        TFileTrace trace(name);
        trace.beginSearch();
        trace.append("\r\nwhole\t");
        trace.endSearch();
        trace.beginSearch();
        trace.append(std::string(3'000'000, 'c')); // written out under the temporary name
        // Until a search ends, readers still find the trace before it under the real name, though
        // megabytes of the new one are already written.
        EXPECT_EQ(test::readBytes(name), "\r\nwhole\t");
    } // the search ended with an error
    EXPECT_EQ(test::readBytes(name), "\r\nwhole\t");
    // A single entry in the folder means the sink removed its unfinished file when it was
    // destroyed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1)
        << "the temporary file is gone";
}

} // namespace
} // namespace kj
