#include "css/link_scan.h"
#include "css/page_stack.h"
#include "support/temp_dir.h"
#include "types/error.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <numeric>
#include <random>
#include <sys/stat.h>
#include <thread>

namespace kj {
namespace {

// A folder of pages of every kind the read-ahead treats apart: small ones, an empty one, some
// larger than a slot, a folder, a FIFO and a name without a file.
class PageStack : public testing::Test {
protected:
    PageStack() {
        for (int page = 0; page < PageCount; ++page) {
            std::string text = "Seite " + std::to_string(page);
            if (page % 97 == 0) {
                text.append(std::size_t{100} * 1024, 'x');
            }
            names_.add(dir_.write("p" + std::to_string(page) + ".html", text));
        }
        names_.add(dir_.write("empty.html", ""));
        std::filesystem::create_directory(dir_.file("folder.html"));
        names_.add(dir_.file("folder.html"));
        EXPECT_EQ(::mkfifo(dir_.file("fifo.html").c_str(), 0644), 0);
        names_.add(dir_.file("fifo.html"));
        names_.add(dir_.file("missing.html"));
    }

    // Pushes every page once and pops them all, pushing a few and popping one by turns as a
    // crawl does, and pausing once, so that the reader gets ahead: what each pop gave, a text
    // or an error.
    std::vector<std::string> popAll(TPageStack& stack, std::uint32_t seed) {
        std::mt19937 random(seed);
        std::vector<std::int32_t> order(static_cast<std::size_t>(names_.count()));
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), random);
        std::vector<std::string> popped;
        std::size_t pushed = 0;
        while (pushed < order.size() || !stack.empty()) {
            const auto burst = std::uniform_int_distribution<std::size_t>(0, 3)(random);
            for (std::size_t k = 0; k < burst && pushed < order.size(); ++k) {
                stack.push(order.at(pushed++));
            }
            if (pushed > 300 && pushed < 305) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (!stack.empty()) {
                popped.push_back(popOne(stack));
            }
        }
        return popped;
    }

    std::string popOne(TPageStack& stack) {
        std::string text;
        std::optional<TDirectoryLook> look;
        try {
            const std::int32_t page = stack.pop(text, look);
            if (look) {
                ++looks_;
                struct stat folder {};
                EXPECT_EQ(::stat(dir_.path().c_str(), &folder), 0);
                EXPECT_TRUE(look->IsDirectory);
                EXPECT_EQ(look->Info.st_ino, folder.st_ino);
            }
            return names_[page] + ": " + text;
        } catch (const TError& error) {
            return error.what();
        }
    }

    static constexpr int PageCount = 700;
    test::TempDir dir_;
    TStringList names_;
    int looks_ = 0;
};

// Whoever reads a text, the pops come in the same order with the same texts and errors as
// when each text is read as its page is popped; the pages read ahead come with a look at
// their folder.
TEST_F(PageStack, ReadingAheadGivesWhatReadingOnPopGives) {
    const TPageReader readOnPop = ReadWholeFile;
    for (std::uint32_t seed = 0; seed < 3; ++seed) {
        SCOPED_TRACE(seed);
        TPageStack ahead(names_);
        TPageStack onPop(names_, readOnPop);
        EXPECT_EQ(popAll(ahead, seed), popAll(onPop, seed));
    }
    EXPECT_GT(looks_, 0) << "no text was read ahead";
}

// A stack given up with pages still on it, some in reading, ends at once.
TEST_F(PageStack, EndsWithPagesLeft) {
    for (int round = 0; round < 20; ++round) {
        TPageStack stack(names_);
        for (std::int32_t page = 0; page < PageCount; ++page) {
            stack.push(page);
        }
        std::string text;
        std::optional<TDirectoryLook> look;
        EXPECT_EQ(stack.pop(text, look), PageCount - 1);
    }
}

} // namespace
} // namespace kj
