// What the crawl, the search and the page writer count into a progress, and when they name
// their work.
#include "csm/page_writer.h"
#include "css/site_crawl.h"
#include "css/structure_search.h"
#include "structures.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <tuple>

namespace kj {
namespace {

using Work = TProgress::Work;
using Telling = std::tuple<Work, std::uint64_t, std::uint64_t>; // work, done, total

// A progress whose clock never stands still: each look past its stride tells the watcher.
struct Watched {
    std::vector<Telling> told;
    TProgress::Clock::time_point time{};
    TProgress progress{
        [this](const TProgress& p) { told.emplace_back(p.work(), p.done(), p.total()); },
        std::chrono::nanoseconds(1), [this] { return time += std::chrono::seconds(1); }};
};

std::string page(const std::vector<std::string>& targets) {
    std::string text = "<body>";
    for (const std::string& target : targets) {
        text += "<a href=\"" + target + "\">x</a>";
    }
    return text;
}

class ProgressCount : public testing::Test {
protected:
    // 0 -> 1, 2; 1 -> 2; 2 -> 0, 3; 3: four pages.
    void SetUp() override {
        dir.write("0.html", page({"1.html", "2.html"}));
        dir.write("1.html", page({"2.html"}));
        dir.write("2.html", page({"0.html", "3.html"}));
        dir.write("3.html", page({}));
    }
    test::TempDir dir;
};

TEST_F(ProgressCount, TheCrawlCountsThePagesItReads) {
    Watched watched;
    TSites sites;
    ReadSite(dir.file("0.html"), false, sites, &watched.progress);
    EXPECT_EQ(watched.progress.work(), Work::Reading);
    EXPECT_EQ(watched.progress.done(), 4U);
    // The clock runs a second per look, so every page is a telling; none before the first.
    EXPECT_EQ(watched.told, (std::vector<Telling>{{Work::Reading, 1, 0},
                                                  {Work::Reading, 2, 0},
                                                  {Work::Reading, 3, 0},
                                                  {Work::Reading, 4, 0}}));
}

TEST_F(ProgressCount, TheSearchCountsEachStepItEntersAndLeavesTheWorkToItsCaller) {
    TSites sites;
    ReadSite(dir.file("0.html"), false, sites);
    for (const auto& vertices : std::vector<std::vector<std::int32_t>>{
             {0, 1, 2, 3}, {0, 1, 2, 0, 1}, {0, 1, -1, 2, 3, 4}, {0}}) {
        const auto structure =
            test::makeStructure(*std::max_element(vertices.begin(), vertices.end()) + 1, vertices);
        Watched watched;
        watched.progress.setItem(1, 1);
        watched.progress.begin(Work::Searching);
        TMemoryTrace trace;
        ContainsStructure(*structure, sites, trace, &watched.progress);
        const std::string text = trace.text();
        EXPECT_EQ(watched.progress.done(),
                  static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\t')));
        EXPECT_EQ(watched.progress.work(), Work::Searching);
    }
}

// Counts the steps so far when the box comes.
class StepsAtTheMessage : public TMessageSink {
public:
    explicit StepsAtTheMessage(const TProgress& progress) : progress_(progress) {}
    void showMessage(const std::string&) override {
        seen.emplace_back(progress_.work(), progress_.done(), progress_.total());
    }
    std::vector<Telling> seen;

private:
    const TProgress& progress_;
};

TEST_F(ProgressCount, TheWriterBuildsCountingSearchStepsThenCountsPagesWritten) {
    const auto path = test::makeStructure(3, {0, 1, 2});
    const auto edge = test::makeStructure(2, {0, 1}); // occurs in every graph of a path
    TStringList lines;
    lines.setText(" <B>Verfasser</B><br>\nEins.<br>\n");
    TQuotationSource quotations(lines, 1);
    TDiscardTrace trace;
    Watched watched;
    StepsAtTheMessage messages(watched.progress);
    WritePages({*path, {edge.get()}, dir.path() + "/", 7}, quotations, trace, messages,
               &watched.progress);
    ASSERT_EQ(messages.seen.size(), 1U);
    EXPECT_EQ(std::get<0>(messages.seen.front()), Work::Building);
    EXPECT_GT(std::get<1>(messages.seen.front()), 0U);
    // Building first, with the steps it counts, then every page written; no work is told before
    // its first unit.
    ASSERT_FALSE(watched.told.empty());
    EXPECT_EQ(std::get<0>(watched.told.front()), Work::Building);
    EXPECT_GT(std::get<1>(watched.told.front()), 0U);
    const auto writing =
        std::find_if(watched.told.begin(), watched.told.end(),
                     [](const Telling& t) { return std::get<0>(t) == Work::Writing; });
    EXPECT_TRUE(std::all_of(watched.told.begin(), writing,
                            [](const Telling& t) { return std::get<0>(t) == Work::Building; }));
    std::vector<Telling> pagesWritten;
    for (std::uint64_t page = 1; page <= 7; ++page) {
        pagesWritten.emplace_back(Work::Writing, page, 7);
    }
    EXPECT_EQ(std::vector<Telling>(writing, watched.told.end()), pagesWritten);
    EXPECT_EQ(watched.progress.work(), Work::Writing);
    EXPECT_EQ(watched.progress.done(), 7U);
}

} // namespace
} // namespace kj
