/*
 * Tests the index in which a crawl looks up pages by file name without regard to case. One test
 * covers which page a name finds and what is said about its spelling; the other fills the index
 * with many pages and changes them through the pointers that lookups return.
 */
#include "css/crawl_index.h"

#include <gtest/gtest.h>

namespace kj {
namespace {

using TSpelling = TCrawlIndex::TSpelling;

// A name finds the page whose name equals it case-blind, Unicode letters included, and tells
// whether the two are spelt alike where the keys tell it.
TEST(TCrawlIndex, FindsPagesCaseBlindAndTellsTheSpelling) {
    TCrawlIndex index;
    index.add("a.html", {0, -1, 0});
    index.add("B.html", {1, -1, 0});
    index.add("dir/\xC3\x84.html", {2, -1, 0}); // Ä
    struct TCase {
        std::string Name;
        std::int32_t Page;
        TSpelling Spelling;
    };
    // "a.html" is stored in lower case, so any spelling can be judged against it. For a name
    // stored with capitals, only an all-lower-case query is known to differ; "B.html" gives
    // Unknown even though it matches exactly.
    const std::vector<TCase> cases = {
        {"a.html", 0, TSpelling::Same},
        {"A.html", 0, TSpelling::Other},
        {"b.html", 1, TSpelling::Other},
        {"B.html", 1, TSpelling::Unknown},
        {"B.HTML", 1, TSpelling::Unknown},
        {"dir/\xC3\xA4.html", 2, TSpelling::Other}, // ä
        {"dir/\xC3\x84.html", 2, TSpelling::Unknown},
        {"DIR/\xC3\xA4.HTML", 2, TSpelling::Unknown},
        {"c.html", -1, TSpelling::Same},
        {"a.htm", -1, TSpelling::Same},
        {"", -1, TSpelling::Same},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        TSpelling spelling = TSpelling::Same;
        const TCrawlIndex::TPage* page = index.find(test.Name, spelling);
        // A miss is checked for the null result alone; the spelling in those rows is a filler.
        if (test.Page == -1) {
            EXPECT_EQ(page, nullptr);
            continue;
        }
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->Number, test.Page);
        EXPECT_EQ(spelling, test.Spelling);
    }
}

// What the crawl keeps of a page stays with it as the table grows.
TEST(TCrawlIndex, KeepsEveryPageAsItGrows) {
    TCrawlIndex index;
    const std::int32_t count = 100000;
    TSpelling spelling = TSpelling::Same;
    for (std::int32_t page = 0; page < count; ++page) {
        index.add("p" + std::to_string(page) + ".html", {page, -1, 0});
        // Page p is looked up when 2p and 2p + 1 are added, and the later one overwrites the
        // earlier. The add has to come first, since page 0 looks itself up.
        index.find("p" + std::to_string(page / 2) + ".html", spelling)->FoundOn = page;
    }
    for (std::int32_t page = 0; page < count; ++page) {
        const TCrawlIndex::TPage* found =
            index.find("P" + std::to_string(page) + ".HTML", spelling);
        ASSERT_NE(found, nullptr) << page;
        EXPECT_EQ(found->Number, page);
        // Page 3 was last found on 7. Page 49999 was last found on 99999, the final page. For page
        // 60000 the capped value 99999 halves to 49999, not 60000, so it was not looked up and
        // must still hold -1.
        const std::int32_t lastToFind = std::min(2 * page + 1, count - 1);
        EXPECT_EQ(found->FoundOn, lastToFind / 2 == page ? lastToFind : -1);
        EXPECT_EQ(spelling, TSpelling::Other);
    }
    EXPECT_EQ(index.find("p" + std::to_string(count) + ".html", spelling), nullptr);
}

} // namespace
} // namespace kj
