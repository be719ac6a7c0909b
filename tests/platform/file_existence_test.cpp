#include "platform/file_existence.h"
#include "platform/file_reading.h"
#include "support/temp_dir.h"

#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace kj {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

// Asked often enough to list a quiet directory, the answers are the system's, also after files
// went and came, once a new moment has begun.
TEST(TFileExistence, AnswersAsTheSystemDoes) {
    test::TempDir dir;
    const test::WorkingDirectory cwd(dir.path());
    dir.write("a.html", "");
    dir.write("sub/b.html", "");
    fs::create_directory(dir.file("d.html"));
    fs::create_symlink("a.html", dir.file("l.html"));
    fs::create_symlink("d.html", dir.file("dl.html"));
    fs::create_symlink("nowhere.html", dir.file("dangling.html"));
    test::waitUntilQuiet(dir.path());
    test::waitUntilQuiet(dir.file("sub"));

    const std::vector<std::string> names = {"a.html",
                                            "A.html",
                                            "d.html",
                                            "l.html",
                                            "dl.html",
                                            "dangling.html",
                                            "missing.html",
                                            "a.html\0x"s,
                                            "sub/b.html",
                                            "sub/../a.html",
                                            "sub/",
                                            "./a.html",
                                            dir.file("a.html"),
                                            dir.file("missing.html"),
                                            "nosuchdir/a.html",
                                            ""};
    TFileExistence existence;
    // What a caller asking the same names again keeps for each, as the crawl does per page.
    std::vector<std::uint64_t> answeredBy(names.size(), 0);
    auto expectSystemAnswers = [&] {
        for (int round = 0; round < 80; ++round) {
            for (std::size_t k = 0; k < names.size(); ++k) {
                const std::string& name = names.at(k);
                ASSERT_EQ(existence.isExistingFile(name), isExistingFile(name))
                    << name << " in round " << round;
                ASSERT_EQ(existence.isExistingFile(name, answeredBy.at(k)), isExistingFile(name))
                    << name << " in round " << round << ", kept";
            }
        }
    };
    expectSystemAnswers();
    // The folders named "", "./", "sub/../", the full path and "sub/": all quiet, each listed.
    constexpr std::uint64_t ListedFolders = 5;
    EXPECT_EQ(existence.listingsMade(), ListedFolders);
    EXPECT_GT(existence.answersFromListings(), 0U);

    // A changed folder's listing answers no more, nor is it listed anew while it is not quiet.
    fs::remove(dir.file("a.html"));
    dir.write("missing.html", "");
    existence.newMoment();
    const std::uint64_t answersBeforeTheChange = existence.answersFromListings();
    EXPECT_FALSE(existence.isExistingFile("a.html", answeredBy.at(0)));
    EXPECT_TRUE(existence.isExistingFile("missing.html"));
    for (const std::string& name : {"a.html"s, "missing.html"s, dir.file("a.html")}) {
        EXPECT_EQ(existence.isExistingFile(name), isExistingFile(name)) << name;
    }
    EXPECT_EQ(existence.answersFromListings(), answersBeforeTheChange);
    EXPECT_EQ(existence.listingsMade(), ListedFolders);
    expectSystemAnswers();

    // Quiet again, the four names of the changed folder are listed anew, "sub/" stays listed.
    test::waitUntilQuiet(dir.path());
    const std::uint64_t answersWhenQuiet = existence.answersFromListings();
    expectSystemAnswers();
    EXPECT_EQ(existence.listingsMade(), ListedFolders + 4);
    EXPECT_GT(existence.answersFromListings(), answersWhenQuiet);
    fs::remove(dir.file("missing.html"));
    existence.newMoment();
    EXPECT_FALSE(existence.isExistingFile("missing.html"));
    expectSystemAnswers();
}

// Names the system cannot look up (ENAMETOOLONG) are answered as it does, also from a listed
// folder that holds their last part: right after writing and after the folder has been quiet.
// Slashes keep the folder part short enough to be listed while the whole name grows.
TEST(TFileExistence, LongNamesAreAnsweredAsTheSystemDoes) {
    test::TempDir dir;
    const test::WorkingDirectory cwd(dir.path());
    const std::string longPart(200, 'n');
    dir.write(longPart, "");
    dir.write("a.html", "");
    // "." and slashes in front: a name of the given size in the working folder.
    auto padded = [](std::size_t size, const std::string& last) {
        return "." + std::string(size - last.size() - 1, '/') + last;
    };
    struct TCase {
        std::string Name;
        bool Exists;
    };
    const std::vector<TCase> cases = {
        {padded(PATH_MAX - 1, longPart), true}, // the longest the system takes
        {padded(PATH_MAX, longPart), false},
        {padded(PATH_MAX + 100, longPart), false},
        {padded(PATH_MAX, "a.html"), false},
        {std::string(NAME_MAX + 1, 'n'), false},
        {longPart, true},
        {"a.html", true},
    };
    for (const TCase& c : cases) {
        ASSERT_EQ(isExistingFile(c.Name), c.Exists) << c.Name.size();
    }
    TFileExistence existence;
    auto expectSystemAnswers = [&](const char* when) {
        for (int round = 0; round < 200; ++round) {
            for (const TCase& c : cases) {
                ASSERT_EQ(existence.isExistingFile(c.Name), c.Exists)
                    << c.Name.size() << " bytes " << when << ", round " << round;
            }
        }
    };
    expectSystemAnswers("right after writing");
    EXPECT_EQ(existence.listingsMade(), 0U);
    test::waitUntilQuiet(dir.path());
    existence.newMoment();
    expectSystemAnswers("once quiet");
    EXPECT_GT(existence.listingsMade(), 0U);
    EXPECT_GT(existence.answersFromListings(), 0U);
}

// A few questions in a folder of many files make no listing, questions about most of it do.
TEST(TFileExistence, ListsAFolderOnlyForQuestionsInProportionToItsSize) {
    test::TempDir dir;
    const test::WorkingDirectory cwd(dir.path());
    constexpr int FileCount = 20000;
    for (int i = 0; i < FileCount; ++i) {
        const int fd = ::open((std::to_string(i) + ".html").c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    test::waitUntilQuiet(dir.path());

    TFileExistence existence;
    for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < 10; ++i) {
            ASSERT_TRUE(existence.isExistingFile(std::to_string(i * 7) + ".html"));
        }
        ASSERT_FALSE(existence.isExistingFile("missing.html"));
    }
    EXPECT_EQ(existence.listingsMade(), 0U);

    for (int i = 0; i < FileCount; ++i) {
        ASSERT_TRUE(existence.isExistingFile(std::to_string(i) + ".html")) << i;
    }
    ASSERT_FALSE(existence.isExistingFile("missing.html"));
    EXPECT_EQ(existence.listingsMade(), 1U);
    EXPECT_GT(existence.answersFromListings(), FileCount * 3U / 4U);
}

} // namespace
} // namespace kj
