#include "platform/safe_write.h"
#include "platform/signal_cleanup.h"
#include "support/temp_dir.h"
#include "types/error.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

using TTemporary = TReplacingFile::TTemporary;

// The names in a folder, hidden ones included.
std::vector<std::string> namesIn(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(TReplacingFile, TheNameShowsTheOldFileUntilTheNewOneIsComplete) {
    for (const TTemporary temporary : {TTemporary::Unnamed, TTemporary::Named}) {
        const bool named = temporary == TTemporary::Named;
        for (const bool oldFile : {true, false}) {
            test::TempDir dir;
            const std::string name = dir.file("t.txt");
            if (oldFile) {
                dir.write("t.txt", "alt");
            }
            const std::string before = oldFile ? "alt" : "";
            {
                TReplacingFile file(name, temporary);
                file.write("neu");
                EXPECT_EQ(test::readBytes(name), before);
                // An unnamed file shows nowhere; a named one beside the name, hidden.
                EXPECT_EQ(entriesIn(dir.path()), (oldFile ? 1U : 0U) + (named ? 1U : 0U));
            } // gone without commit
            EXPECT_EQ(test::readBytes(name), before);
            EXPECT_EQ(entriesIn(dir.path()), oldFile ? 1U : 0U);

            TReplacingFile file(name, temporary);
            file.write("ne");
            file.write("u");
            file.commit();
            EXPECT_EQ(test::readBytes(name), "neu");
            EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"t.txt"});
            EXPECT_THROW(file.commit(), TError) << "committed once only";
        }
    }
}

// A hidden name fits the file system's limit for one name (255 bytes) however long the name it
// stands in for: the part of that name in it is cut.
TEST(TReplacingFile, HiddenNamesFitTheLimitOfAName) {
    test::TempDir dir;
    const std::string longest(255, 'n');
    for (const std::string& base : {std::string("kurz.txt"), longest}) {
        TReplacingFile file(dir.file(base), TTemporary::Named);
        const std::vector<std::string> names = namesIn(dir.path());
        ASSERT_EQ(names.size(), 1U);
        const std::string kept = base.substr(0, std::min<std::size_t>(base.size(), 241));
        EXPECT_EQ(names.front().substr(0, kept.size() + 2), "." + kept + ".");
        EXPECT_EQ(names.front().size(), kept.size() + 14);
        file.write("x");
        file.commit();
        EXPECT_EQ(namesIn(dir.path()).size(), 1U);
        EXPECT_EQ(test::readBytes(dir.file(base)), "x");
        fs::remove(dir.file(base));
    }
}

// A writer ended by a signal in the middle of its file: the unnamed file is gone on any death;
// a named one is removed by the handler on SIGINT, SIGTERM and SIGHUP, and only SIGKILL leaves
// it, until the next write of the name. The old file stays as it was.
TEST(TReplacingFile, WhatASignalLeavesBehind) {
    for (const TTemporary temporary : {TTemporary::Unnamed, TTemporary::Named}) {
        for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
            const bool named = temporary == TTemporary::Named;
            const std::string what =
                std::string(named ? "named, " : "unnamed, ") + ::strsignal(number);
            test::TempDir dir;
            const std::string name = dir.write("t.txt", "alt");
            int ready[2];
            ASSERT_EQ(::pipe(ready), 0);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::close(ready[0]);
                try {
                    // As a shell starts a command, whatever the test runner ignores.
                    for (const int each : {SIGINT, SIGTERM, SIGHUP}) {
                        std::signal(each, SIG_DFL);
                    }
                    installSignalCleanup();
                    TReplacingFile file(name, temporary);
                    file.write(std::string(1 << 16, 'x'));
                    if (::write(ready[1], "!", 1) == 1) {
                        for (;;) {
                            ::pause();
                        }
                    }
                } catch (...) {
                }
                ::_exit(1);
            }
            ::close(ready[1]);
            char mark = 0;
            EXPECT_EQ(::read(ready[0], &mark, 1), 1) << what;
            ::close(ready[0]);
            EXPECT_EQ(entriesIn(dir.path()), named ? 2U : 1U) << what;
            ::kill(child, number);
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << what;
            const bool left = named && number == SIGKILL;
            EXPECT_EQ(entriesIn(dir.path()), left ? 2U : 1U) << what;
            EXPECT_EQ(test::readBytes(name), "alt") << what;
            // What a kill left goes with the next write of the name.
            writeFileBytes(name, "neu");
            EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"t.txt"}) << what;
        }
    }
}

} // namespace
} // namespace kj
