// What the crawl, the search and the page writer count into a progress, and when they name
// their work.
#include "crawl/site_crawl.h"
#include "csm/page_writer.h"
#include "css/structure_search.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <tuple>

namespace kj {
namespace {

using Work = TProgress::TWork;
using Telling = std::tuple<Work, std::uint64_t, std::uint64_t>; // work, done, total

// A progress whose clock never stands still: each look past its stride tells the watcher.
struct Watched {
    std::vector<Telling> Told;
    TProgress::TClock::time_point Time{};
    TProgress Progress{
        [this](const TProgress& p) { Told.emplace_back(p.work(), p.done(), p.total()); },
        std::chrono::nanoseconds(1), [this] { return Time += std::chrono::seconds(1); }};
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
        dir_.write("0.html", page({"1.html", "2.html"}));
        dir_.write("1.html", page({"2.html"}));
        dir_.write("2.html", page({"0.html", "3.html"}));
        dir_.write("3.html", page({}));
    }
    test::TempDir dir_;
};

TEST_F(ProgressCount, TheCrawlCountsThePagesItReads) {
    Watched watched;
    TSites sites;
    ReadSite(dir_.file("0.html"), false, sites, TSiteForm::Rows, &watched.Progress);
    EXPECT_EQ(watched.Progress.work(), Work::Reading);
    EXPECT_EQ(watched.Progress.done(), 4U);
    // The clock runs a second per look, so every page is a telling; none before the first.
    EXPECT_EQ(watched.Told, (std::vector<Telling>{{Work::Reading, 1, 0},
                                                  {Work::Reading, 2, 0},
                                                  {Work::Reading, 3, 0},
                                                  {Work::Reading, 4, 0}}));
}

TEST_F(ProgressCount, TheSearchCountsEachStepItEntersAndLeavesTheWorkToItsCaller) {
    TSites sites;
    ReadSite(dir_.file("0.html"), false, sites, TSiteForm::Rows);
    for (const auto& vertices : std::vector<std::vector<std::int32_t>>{
             {0, 1, 2, 3}, {0, 1, 2, 0, 1}, {0, 1, -1, 2, 3, 4}, {0}}) {
        const auto structure =
            test::structureOf(*std::max_element(vertices.begin(), vertices.end()) + 1, vertices);
        Watched watched;
        watched.Progress.setItem(1, 1);
        watched.Progress.begin(Work::Searching);
        TMemoryTrace trace;
        ContainsStructure(*structure, sites, TSearchMode::Walk, trace, &watched.Progress);
        const std::string text = trace.text();
        EXPECT_EQ(watched.Progress.done(),
                  static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\t')));
        EXPECT_EQ(watched.Progress.work(), Work::Searching);
    }
}

// Counts the steps so far when the box comes.
class StepsAtTheMessage : public TMessageSink {
public:
    explicit StepsAtTheMessage(const TProgress& progress) : progress_(progress) {}
    void showMessage(const std::string&) override {
        Seen.emplace_back(progress_.work(), progress_.done(), progress_.total());
    }
    std::vector<Telling> Seen;

private:
    const TProgress& progress_;
};

TEST_F(ProgressCount, TheWriterBuildsCountingSearchStepsThenCountsPagesWritten) {
    const auto path = test::structureOf(3, {0, 1, 2});
    const auto edge = test::structureOf(2, {0, 1}); // occurs in every graph of a path
    TStringList lines;
    lines.setText(" <B>Verfasser</B><br>\nEins.<br>\n");
    TQuotationSource quotations(lines, 1);
    TDiscardTrace trace;
    Watched watched;
    StepsAtTheMessage messages(watched.Progress);
    WritePages({*path, {edge.get()}, dir_.path() + "/", 7}, quotations, TSearchMode::Decide, trace,
               messages, &watched.Progress);
    ASSERT_EQ(messages.Seen.size(), 1U);
    EXPECT_EQ(std::get<0>(messages.Seen.front()), Work::Building);
    EXPECT_GT(std::get<1>(messages.Seen.front()), 0U);
    // Building first, with the steps it counts, then every page written; no work is told before
    // its first unit.
    ASSERT_FALSE(watched.Told.empty());
    EXPECT_EQ(std::get<0>(watched.Told.front()), Work::Building);
    EXPECT_GT(std::get<1>(watched.Told.front()), 0U);
    const auto writing =
        std::find_if(watched.Told.begin(), watched.Told.end(),
                     [](const Telling& t) { return std::get<0>(t) == Work::Writing; });
    EXPECT_TRUE(std::all_of(watched.Told.begin(), writing,
                            [](const Telling& t) { return std::get<0>(t) == Work::Building; }));
    std::vector<Telling> pagesWritten;
    for (std::uint64_t page = 1; page <= 7; ++page) {
        pagesWritten.emplace_back(Work::Writing, page, 7);
    }
    EXPECT_EQ(std::vector<Telling>(writing, watched.Told.end()), pagesWritten);
    EXPECT_EQ(watched.Progress.work(), Work::Writing);
    EXPECT_EQ(watched.Progress.done(), 7U);
}

// While the graph is built the item is the containment test under way: none while the pages are
// named and the copies stamped, then each test in turn, the final one of the writer last; the
// writing shows no item.
TEST_F(ProgressCount, TheBuildTellsEachContainmentTestInTurn) {
    const auto path = test::structureOf(3, {0, 1, 2});
    const auto fork = test::structureOf(3, {0, 1, -1, 0, 2});
    TStringList lines;
    lines.setText(" <B>Verfasser</B><br>\nEins.<br>\n");
    TQuotationSource quotations(lines, 1);
    TDiscardTrace trace;
    std::vector<std::pair<Work, std::uint64_t>> items; // each change of work or item told
    TProgress::TClock::time_point time{};
    TProgress progress(
        [&](const TProgress& p) {
            if (items.empty() || items.back() != std::pair(p.work(), p.item())) {
                items.emplace_back(p.work(), p.item());
            }
        },
        std::chrono::nanoseconds(1), [&] { return time += std::chrono::seconds(1); });
    progress.setItem(7, 9); // left over from earlier work
    StepsAtTheMessage messages(progress);
    // The tiling alone, then the connector from pages 0, 1 and 2: four tests, and the final one.
    EXPECT_EQ(WritePages({*path, {fork.get()}, dir_.path() + "/", 7}, quotations, TSearchMode::Walk,
                         trace, messages, &progress),
              TWriteOutcome::Written);
    EXPECT_EQ(items, (std::vector<std::pair<Work, std::uint64_t>>{{Work::Building, 0},
                                                                  {Work::Building, 1},
                                                                  {Work::Building, 2},
                                                                  {Work::Building, 3},
                                                                  {Work::Building, 4},
                                                                  {Work::Building, 5},
                                                                  {Work::Writing, 0}}));
}

// Asks for the cancellation when a containment test begins.
class CancelAtSearch : public TTraceSink {
public:
    explicit CancelAtSearch(TCancellation& cancellation) : cancellation_(cancellation) {}
    void beginSearch() override { cancellation_.request(); }
    void append(std::string_view) override {}
    void endSearch() override {}

private:
    TCancellation& cancellation_;
};

// A cancellation asked for while the graph is built, or while one of its containment tests
// runs, stops the generation there: nothing of the graph is left to write and no page is
// written. The structure to avoid is a link, which the tiling holds, so the test would end at
// once without the cancellation.
TEST_F(ProgressCount, ACancelledGenerationStopsInEveryPhaseBeforeWritingAndWritesNothing) {
    const auto path = test::structureOf(3, {0, 1, 2});
    const auto edge = test::structureOf(2, {0, 1});
    const auto star = test::structureOf(4, {3, 0, 0, 0}, {0, 1, 1, 1}, {0, 1, -1, 0, 2, -1, 0, 3});
    struct Case {
        std::string Name;
        const TStructure* Other;
        std::uint64_t CancelAtStep; // 0: when the first containment test begins
        TSearchMode Mode;
    };
    for (const Case& c : {Case{"naming the pages", edge.get(), 5, TSearchMode::Decide},
                          Case{"stamping the copies", edge.get(), 3000 + 5, TSearchMode::Walk},
                          Case{"a walk", star.get(), 0, TSearchMode::Walk},
                          Case{"the decider", star.get(), 0, TSearchMode::Decide}}) {
        SCOPED_TRACE(c.Name);
        const test::TempDir out;
        TStringList lines;
        lines.setText(" <B>Verfasser</B><br>\nEins.<br>\n");
        TQuotationSource quotations(lines, 1);
        TCancellation cancellation;
        std::vector<Telling> toldAtCancel;
        TProgress::TClock::time_point time{};
        TProgress progress(
            [&](const TProgress& p) {
                if (c.CancelAtStep != 0 && p.done() >= c.CancelAtStep &&
                    !cancellation.requested()) {
                    toldAtCancel.emplace_back(p.work(), p.done(), p.total());
                    cancellation.request();
                }
            },
            std::chrono::nanoseconds(1), [&] { return time += std::chrono::seconds(1); });
        progress.setCancellation(&cancellation);
        CancelAtSearch trace(cancellation);
        StepsAtTheMessage messages(progress);
        EXPECT_THROW(WritePages({*path, {c.Other}, out.path() + "/", 3000}, quotations, c.Mode,
                                trace, messages, &progress),
                     TCancelled);
        EXPECT_TRUE(cancellation.requested());
        EXPECT_TRUE(messages.Seen.empty());
        EXPECT_EQ(progress.work(), Work::Building);
        if (c.CancelAtStep != 0) {
            ASSERT_EQ(toldAtCancel.size(), 1U);
            // Stopped at the next look at the clock, one step later.
            EXPECT_EQ(progress.done(), std::get<1>(toldAtCancel.front()) + 1);
        }
        EXPECT_TRUE(test::pageFilesIn(out.path()).empty());
    }
}

} // namespace
} // namespace kj
