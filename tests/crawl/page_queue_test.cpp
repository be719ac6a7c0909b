#include "crawl/link_scan.h"
#include "crawl/page_queue.h"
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
class PageQueue : public testing::Test {
protected:
    PageQueue() {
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
    // or an error, the popping thread reading what was not read ahead as a crawl does.
    std::vector<std::string> popAll(TPageQueue& queue, std::uint32_t seed) {
        std::mt19937 random(seed);
        const std::vector<std::int32_t> order = shuffled(random);
        std::vector<std::string> popped;
        std::size_t pushed = 0;
        while (pushed < order.size() || !queue.empty()) {
            const auto burst = std::uniform_int_distribution<std::size_t>(0, 3)(random);
            for (std::size_t k = 0; k < burst && pushed < order.size(); ++k) {
                const std::int32_t page = order.at(pushed++);
                queue.push(page, names_[page]);
            }
            if (pushed > 300 && pushed < 305) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (!queue.empty()) {
                popped.push_back(popOne(queue));
            }
        }
        return popped;
    }

    std::string popOne(TPageQueue& queue) {
        std::string text;
        std::optional<TDirectoryLook> readAhead;
        const std::int32_t page = queue.pop(text, readAhead);
        if (readAhead) {
            ++readAhead_;
            struct stat folder {};
            EXPECT_EQ(::stat(dir_.path().c_str(), &folder), 0);
            EXPECT_TRUE(readAhead->IsDirectory);
            EXPECT_EQ(readAhead->Info.st_ino, folder.st_ino);
            return names_[page] + ": " + text;
        }
        return readNow(page);
    }

    // The same pages, each read as it is popped.
    std::vector<std::string> readOnPop(std::uint32_t seed) {
        std::mt19937 random(seed);
        std::vector<std::string> popped;
        for (const std::int32_t page : shuffled(random)) {
            popped.push_back(readNow(page));
        }
        return popped;
    }

    std::vector<std::int32_t> shuffled(std::mt19937& random) const {
        std::vector<std::int32_t> order(static_cast<std::size_t>(names_.count()));
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), random);
        return order;
    }

    std::string readNow(std::int32_t page) const {
        try {
            return names_[page] + ": " + ReadWholeFile(names_[page]);
        } catch (const TError& error) {
            return names_[page] + ": " + error.what();
        }
    }

    static constexpr int PageCount = 700;
    test::TempDir dir_;
    TStringList names_;
    int readAhead_ = 0;
};

// Whoever reads a text, the pages come first in, first out with the texts and errors that
// reading each as it is popped gives; the pages read ahead come with a look at their folder.
TEST_F(PageQueue, ReadingAheadGivesWhatReadingOnPopGives) {
    for (std::uint32_t seed = 0; seed < 3; ++seed) {
        SCOPED_TRACE(seed);
        TPageQueue queue;
        EXPECT_EQ(popAll(queue, seed), readOnPop(seed));
    }
    EXPECT_GT(readAhead_, 0) << "no text was read ahead";
}

// A queue given up with pages still in it, some in reading, ends at once.
TEST_F(PageQueue, EndsWithPagesLeft) {
    for (int round = 0; round < 20; ++round) {
        TPageQueue queue;
        for (std::int32_t page = 0; page < PageCount; ++page) {
            queue.push(page, names_[page]);
        }
        std::string text;
        std::optional<TDirectoryLook> readAhead;
        EXPECT_EQ(queue.pop(text, readAhead), 0);
    }
}

} // namespace
} // namespace kj
