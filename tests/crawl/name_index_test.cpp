/*
 * Checks that an index hands out numbers from 0 in the order names are added and finds each name
 * again, either by exact spelling or without regard to case. The same names go through both
 * comparisons, through an index that keeps its names and one that fetches them by number, and
 * finally through a table grown to 100000 entries.
 */
#include "crawl/name_index.h"

#include <gtest/gtest.h>

namespace kj {
namespace {

using TCompare = TNameIndex::TCompare;

// A name finds the name it equals as compared, Unicode letters included where case-blind.
TEST(TNameIndex, FindsNamesAsCompared) {
    TNameIndex exact(TCompare::Exact);
    TNameIndex caseBlind(TCompare::CaseBlind);
    for (TNameIndex* index : {&exact, &caseBlind}) {
        EXPECT_EQ(index->find("a.html"), -1);
        EXPECT_EQ(index->add("a.html"), 0);
        EXPECT_EQ(index->add("B.html"), 1);
        EXPECT_EQ(index->add("dir/\xC3\x84.html"), 2); // Ä
    }
    // Expected number under each comparison; -1 means not found.
    struct TCase {
        std::string Name;
        std::int32_t Exact;
        std::int32_t CaseBlind;
    };
    // "DIR/ä.HTML" differs from the added "dir/Ä.html" only in case, so it is number 2 case-blind
    // and unknown exactly. "a.html " stays unknown to both, as blanks are not trimmed.
    const std::vector<TCase> cases = {
        {"a.html", 0, 0},
        {"A.html", -1, 0},
        {"b.html", -1, 1},
        {"B.html", 1, 1},
        {"B.HTML", -1, 1},
        {"dir/\xC3\xA4.html", -1, 2}, // ä
        {"dir/\xC3\x84.html", 2, 2},
        {"DIR/\xC3\xA4.HTML", -1, 2},
        {"c.html", -1, -1},
        {"a.htm", -1, -1},
        {"a.html ", -1, -1},
        {"", -1, -1},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        EXPECT_EQ(exact.find(test.Name), test.Exact);
        EXPECT_EQ(caseBlind.find(test.Name), test.CaseBlind);
    }
    EXPECT_EQ(exact.key(1), "B.html");
    // A case-blind index gives back the lower-case form, not the spelling that was added.
    EXPECT_EQ(caseBlind.key(1), "b.html");
}

// An index over names kept elsewhere finds them as one that keeps its own.
TEST(TNameIndex, FindsNamesKeptElsewhere) {
    const std::vector<std::string> names = {"a.html", "B.html", "dir/\xC3\x84.html", "b.HTML"};
    // The index knows only numbers, so a name's number must equal its position in names. The one
    // name skipped as a duplicate, "b.HTML" when case-blind, stands last and therefore shifts no
    // other.
    auto nameOf = [&](std::int32_t number) -> std::string_view {
        return names.at(static_cast<std::size_t>(number));
    };
    for (const TCompare compare : {TCompare::Exact, TCompare::CaseBlind}) {
        TNameIndex kept(compare);
        TNameIndex elsewhere(compare, nameOf);
        for (const std::string& name : names) {
            if (kept.find(name) == -1) {
                EXPECT_EQ(elsewhere.add(name), kept.add(name));
            }
        }
        EXPECT_EQ(elsewhere.count(), kept.count());
        for (const std::string name :
             {"a.html", "A.HTML", "b.html", "B.html", "b.HTML", "dir/\xC3\xA4.html", "c.html"}) {
            EXPECT_EQ(elsewhere.find(name), kept.find(name)) << name;
        }
    }
}

// Every name keeps its number and its key as the table grows.
TEST(TNameIndex, KeepsEveryNameAsItGrows) {
    TNameIndex index(TCompare::CaseBlind);
    const std::int32_t count = 100000;
    for (std::int32_t number = 0; number < count; ++number) {
        // Added with a capital P and looked up below with a small one, so growth is tested
        // together with case folding. ASSERT stops at the first wrong number.
        ASSERT_EQ(index.add("P" + std::to_string(number) + ".html"), number);
    }
    EXPECT_EQ(index.count(), count);
    for (std::int32_t number = 0; number < count; ++number) {
        const std::string name = "p" + std::to_string(number) + ".html";
        ASSERT_EQ(index.find(name), number);
        ASSERT_EQ(index.key(number), name);
    }
    // The last name added is number 99999, so this one must still be unknown in the full table.
    EXPECT_EQ(index.find("p" + std::to_string(count) + ".html"), -1);
}

} // namespace
} // namespace kj
