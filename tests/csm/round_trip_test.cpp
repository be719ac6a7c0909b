/*
 * Writes random small structures out as pages, crawls them back from 0.html and compares the
 * result with the graph built in memory from the same request. The crawl numbers pages in its own
 * way and sees only what links lead to, so the test works out the reachable pages itself and
 * translates the crawl's numbers back through the file names.
 */
#include "crawl/site_crawl.h"
#include "csm/page_writer.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace kj {
namespace {

using test::structureOf;

// Makes a message box during writing a test failure, with its text as the reason; the round still
// runs on.
class NoMessages : public TMessageSink {
public:
    void showMessage(const std::string& text) override { ADD_FAILURE() << text; }
};

TStringList quotationLines() {
    return test::quotationLines({"Ohne Verfasser", " <B>Erster</B> (1700-1750)<br>", "Eins.<br>",
                                 " <B>Zweiter</B><br>", "Zwei.<br>"});
}

// What the reader finds in the written pages is the built graph: the pages reachable from
// 0.html, each with its row in order.
TEST(PageWriter, WrittenSitesReadBackAsTheirGraph) {
    // The fixed seed gives the same 40 rounds on each run with the same standard library.
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        const auto m = std::uniform_int_distribution<std::int32_t>(1, 4)(random);
        std::vector<std::int32_t> vertices;
        const auto steps = std::uniform_int_distribution<int>(1, 6)(random);
        for (int s = 0; s < steps; ++s) {
            // From the second step on, one step in four starts a new path. A vertex follows each
            // -1, so the list neither starts nor ends with a separator, nor has two in a row: for
            // m = 3, {0, 2, -1, 1} can come out.
            if (s > 0 && std::uniform_int_distribution<int>(0, 3)(random) == 0) {
                vertices.push_back(-1);
            }
            vertices.push_back(std::uniform_int_distribution<std::int32_t>(0, m - 1)(random));
        }
        const auto structure = structureOf(m, vertices);
        // At least one page per vertex: for m = 4 this draws from 4 to 16 pages.
        const auto n = std::uniform_int_distribution<std::int32_t>(m, 3 * m + 4)(random);
        SCOPED_TRACE("round " + std::to_string(round));

        test::TempDir dir;
        TQuotationSource quotations(quotationLines(), static_cast<std::uint32_t>(round));
        TDiscardTrace trace;
        NoMessages messages;
        const TGenerationRequest request{*structure, {}, dir.path() + "/", n};
        WritePages(request, quotations, TSearchMode::Decide, trace, messages);
        // Builds the graph a second time from the same request, so the comparison relies on both
        // builds giving the same links.
        TSites built;
        BuildPageGraph(request, built, TSearchMode::Decide, trace);

        TSites read;
        ReadSite(dir.file("0.html"), false, read, TSiteForm::Rows);
        std::vector<bool> reachable(static_cast<std::size_t>(n), false);
        std::vector<std::int32_t> pending{0};
        reachable[0] = true;
        while (!pending.empty()) {
            const std::int32_t f = pending.back();
            pending.pop_back();
            for (const std::int32_t t : built.Links[static_cast<std::size_t>(f)]) {
                if (!reachable[static_cast<std::size_t>(t)]) {
                    // Marked when pushed, not when popped, so a page enters the list once and
                    // cycles come to an end.
                    reachable[static_cast<std::size_t>(t)] = true;
                    pending.push_back(t);
                }
            }
        }
        // Gets the page number from the file name: what follows the directory and slash is like
        // "12.html", and stoi stops at the dot. EXPECT is used because ASSERT cannot return from a
        // lambda that yields a value.
        const auto pageOf = [&read, &dir](std::int32_t i) {
            const std::string& name = (*read.Files)[i];
            EXPECT_TRUE(name.starts_with(dir.path() + "/")) << name;
            return std::stoi(name.substr(dir.path().size() + 1));
        };
        ASSERT_EQ(read.Count, std::count(reachable.begin(), reachable.end(), true));
        for (std::int32_t i = 0; i < read.Count; ++i) {
            const std::int32_t page = pageOf(i);
            EXPECT_TRUE(reachable[static_cast<std::size_t>(page)]);
            std::vector<std::int32_t> row;
            for (const std::int32_t t : read.Links[static_cast<std::size_t>(i)]) {
                row.push_back(pageOf(t));
            }
            // Compares whole rows, so a changed order or a repeated link that got lost fails as
            // well.
            EXPECT_EQ(row, built.Links[static_cast<std::size_t>(page)]) << "page " << page;
        }
    }
}

} // namespace
} // namespace kj
