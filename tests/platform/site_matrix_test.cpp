/*
 * Checks that prepareMatrix refuses a page count above MaxPageCount before it resizes the matrix,
 * and otherwise yields zeroed tables of the right size.
 */
#include "platform/site_matrix.h"
#include "types/error.h"

#include <gtest/gtest.h>

namespace kj {
namespace {

TEST(SiteMatrix, PageCountLimit) {
    TSites sites;
    EXPECT_NO_THROW(prepareMatrix(sites, 1));
    try {
        prepareMatrix(sites, MaxPageCount + 1);
        FAIL();
    } catch (const TError& error) {
        EXPECT_STREQ(error.what(), "Integerüberlauf");
    }
    EXPECT_EQ(sites.Matrix.size(), 1U) << "nothing is allocated for a refused count";
}

TEST(SiteMatrix, FreshZerosWithInDegrees) {
    TSites sites;
    sites.Links = {{1}, {}, {}};
    prepareMatrix(sites, 3);
    EXPECT_EQ(sites.Count, 3);
    EXPECT_EQ(sites.Matrix, TAdjanzenzMatrix(9, 0));
    // The link from 0 to 1 is not counted here: its in-degree stays 0.
    EXPECT_EQ(sites.InDegree, (std::vector<std::int32_t>{0, 0, 0}));
}

} // namespace
} // namespace kj
