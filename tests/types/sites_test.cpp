/*
 * Checks how link rows, the link matrix and the in-degrees are derived from one another.
 * sitesWithRows supplies rows with a zeroed matrix and zeroed counts, linksIntoMatrix fills both
 * from the rows, and rowsFromMatrix or rowsFromUndirectedLinks then rebuilds the rows. A test that
 * starts from rows therefore has to call linksIntoMatrix first.
 */
#include "types/error.h"
#include "types/sites.h"

#include <gtest/gtest.h>

namespace kj {
namespace {

using Rows = std::vector<std::vector<std::int32_t>>;

TSites sitesWithRows(const Rows& rows) {
    TSites sites;
    sites.Links = rows;
    const auto n = static_cast<std::int32_t>(rows.size());
    sites.Count = n;
    sites.InDegree.assign(rows.size(), 0);
    // One cell per ordered pair, stored row by row with the linking page as the row.
    sites.Matrix.assign(rows.size() * rows.size(), 0);
    return sites;
}

const Rows ExampleRows = {{1, 2}, {4}, {1, 3}, {}, {}};

TEST(LinkGraph, RuleADirectedCountsInDegreesAndKeepsRows) {
    TSites sites = sitesWithRows(ExampleRows);
    linksIntoMatrix(sites, false);
    EXPECT_EQ(sites.InDegree, (std::vector<std::int32_t>{0, 2, 1, 1, 1}));
    EXPECT_EQ(sites.Links, ExampleRows);
    EXPECT_TRUE(sites.linked(0, 2));
    EXPECT_FALSE(sites.linked(2, 0));
}

TEST(LinkGraph, RuleAUndirectedThenRuleBGivesSymmetricAscendingRows) {
    TSites sites = sitesWithRows(ExampleRows);
    linksIntoMatrix(sites, true);
    // Each link now counts in both directions: page 1 is reached from 0 and 2, and from 4 through
    // the reverse of 1 -> 4, which makes 3.
    EXPECT_EQ(sites.InDegree, (std::vector<std::int32_t>{2, 3, 3, 1, 1}));
    rowsFromMatrix(sites, false);
    EXPECT_EQ(sites.Links, (Rows{{1, 2}, {0, 2, 4}, {0, 1, 3}, {2}, {1}}));
    EXPECT_EQ(sites.InDegree, (std::vector<std::int32_t>{2, 3, 3, 1, 1}));
}

TEST(LinkGraph, SelfLinkAndMutualLinksCountOncePerCell) {
    for (const bool undirected : {false, true}) {
        TSites sites = sitesWithRows({{0, 1}, {0}});
        linksIntoMatrix(sites, undirected);
        // Page 0 is reached from itself and from page 1, page 1 from page 0. Undirected, 0 -> 1
        // and 1 -> 0 set the same two cells, and a cell already set must not count again.
        EXPECT_EQ(sites.InDegree, (std::vector<std::int32_t>{2, 1})) << undirected;
        EXPECT_TRUE(sites.linked(0, 0));
    }
}

TEST(LinkGraph, RuleBCanCountInDegrees) {
    TSites sites = sitesWithRows({{}, {}, {}});
    sites.Matrix = {0, 1, 1, 0, 0, 0, 1, 0, 1};
    rowsFromMatrix(sites, true);
    EXPECT_EQ(sites.Links, (Rows{{1, 2}, {}, {0, 2}}));
    // The in-degrees are the column sums of the matrix above.
    EXPECT_EQ(sites.InDegree, (std::vector<std::int32_t>{1, 1, 2}));
}

TEST(LinkGraph, BothRuleBVariantsGiveTheSameRows) {
    for (const Rows& rows :
         {ExampleRows, Rows{{0, 1}, {0}}, Rows{{}}, Rows{{2, 1}, {2}, {0, 1, 2}}}) {
        TSites fromMatrix = sitesWithRows(rows);
        linksIntoMatrix(fromMatrix, true);
        TSites fromRows = sitesWithRows(rows);
        linksIntoMatrix(fromRows, true);
        rowsFromMatrix(fromMatrix, false);
        rowsFromUndirectedLinks(fromRows);
        EXPECT_EQ(fromRows.Links, fromMatrix.Links);
    }
}

TEST(LinkGraph, CellAccessIsChecked) {
    TSites sites = sitesWithRows({{1}, {}});
    linksIntoMatrix(sites, false);
    EXPECT_TRUE(sites.linked(0, 1));
    // With two pages, (0, 2) would fall on flat index 2, a real cell of row 1, so each coordinate
    // needs its own check.
    for (const auto& [from, to] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}}) {
        EXPECT_THROW(sites.linked(from, to), TError) << from << " -> " << to;
    }
    // Cell (1, 1) is the last of the four, so both coordinates are valid but the cell is gone.
    sites.Matrix.pop_back();
    EXPECT_THROW(sites.linked(1, 1), TError) << "a matrix without the cell";
}

TEST(LinkGraph, LinkOutsideThePagesIsARangeError) {
    TSites sites = sitesWithRows({{2}, {}});
    EXPECT_THROW(linksIntoMatrix(sites, false), TError);
}

} // namespace
} // namespace kj
