#include "decider/decider_model.h"
#include "decider/decider_walks.h"
#include "support/fixtures.h"
#include "tests/css/random_case.h"

#include <gtest/gtest.h>
#include <numeric>
#include <random>
#include <set>
#include <utility>

namespace kj::decider {
namespace {

using Rows = std::vector<std::vector<std::int32_t>>;

// A site of up to 30 pages with at most two links a page, some to the page itself: long chains,
// few cycles, so that the periods vary and the components nest deeply.
Rows sparseRows(std::uint32_t seed) {
    std::mt19937 random(seed);
    auto draw = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const int n = draw(1, 30);
    Rows rows(static_cast<std::size_t>(n));
    for (int p = 0; p < n; ++p) {
        std::set<std::int32_t> targets;
        for (int l = draw(0, 2); l > 0; --l) {
            targets.insert(draw(0, 9) == 0 ? p : draw(0, n - 1));
        }
        rows.at(static_cast<std::size_t>(p)).assign(targets.begin(), targets.end());
    }
    return rows;
}

// The greatest common divisor of the lengths of the closed walks through page of at most 3n
// steps along the links: every cycle of page's component (at most n links) lies on such a walk,
// and on the same walk without it, less than n steps there and back. Walk by walk length.
std::int64_t closedWalkPeriodSlowly(const Rows& rows, std::int32_t page) {
    const auto n = static_cast<std::int32_t>(rows.size());
    std::set<std::int32_t> ends = {page}; // where the walks of s steps from page end
    std::int64_t divisor = 0;
    for (std::int32_t s = 1; s <= 3 * n; ++s) {
        std::set<std::int32_t> next;
        for (const std::int32_t p : ends) {
            const auto& row = rows.at(static_cast<std::size_t>(p));
            next.insert(row.begin(), row.end());
        }
        if (next.contains(page)) {
            divisor = std::gcd(divisor, static_cast<std::int64_t>(s));
        }
        ends = std::move(next);
    }
    return divisor;
}

// The same for the net lengths of the closed walks along and against the links (a step against a
// link counting -1): every state of a page and a net length reached within 3n steps.
std::int64_t closedNetWalkDivisorSlowly(const Rows& rows, std::int32_t page) {
    const auto n = static_cast<std::int32_t>(rows.size());
    Rows back(rows.size());
    for (std::int32_t p = 0; p < n; ++p) {
        for (const std::int32_t q : rows.at(static_cast<std::size_t>(p))) {
            back.at(static_cast<std::size_t>(q)).push_back(p);
        }
    }
    using TState = std::pair<std::int32_t, std::int32_t>; // page, net length
    std::set<TState> reached = {{page, 0}};
    std::vector<TState> frontier = {{page, 0}};
    std::int64_t divisor = 0;
    for (std::int32_t s = 1; s <= 3 * n; ++s) {
        std::vector<TState> next;
        auto reach = [&](std::int32_t q, std::int32_t net) {
            if (reached.emplace(q, net).second) {
                next.emplace_back(q, net);
                if (q == page) {
                    divisor = std::gcd(divisor, static_cast<std::int64_t>(net));
                }
            }
        };
        for (const auto& [p, net] : frontier) {
            for (const std::int32_t q : rows.at(static_cast<std::size_t>(p))) {
                reach(q, net + 1);
            }
            for (const std::int32_t q : back.at(static_cast<std::size_t>(p))) {
                reach(q, net - 1);
            }
        }
        frontier = std::move(next);
    }
    return divisor;
}

// A page's strong period is the divisor of its closed walks along the links, its weak one that
// of its closed walks along and against them.
TEST(WalkPeriods, OfTheSiteAreThoseOfItsClosedWalks) {
    for (std::uint32_t seed = 0; seed < 300; ++seed) {
        const Rows rows = seed % 2 == 0 ? sparseRows(seed) : test::randomCase(seed).Sites.Links;
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        const TSites sites = test::siteOf(rows);
        const TWalkPeriods periods = sitePeriods(sites, TReverse(sites), true, true);
        for (std::int32_t p = 0; p < count32(rows); ++p) {
            EXPECT_EQ(at(periods.Strong, p), closedWalkPeriodSlowly(rows, p)) << p;
            EXPECT_EQ(at(periods.Weak, p), closedNetWalkDivisorSlowly(rows, p)) << p;
        }
    }
}

// Whether a divides b, where 0 is divided by everything and divides only itself.
bool dividesOrBothZero(std::int64_t a, std::int64_t b) {
    return a == 0 ? b == 0 : b % a == 0;
}

// The filter may leave the site's weak periods uncomputed where the strong ones ask as much; it
// must admit exactly the pages that both periods admit.
TEST(WalkFilter, AdmitsWhatBothPeriodsAdmit) {
    for (std::uint32_t seed = 0; seed < 400; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        const test::RandomCase c = test::randomCase(seed);
        const Rows rows = seed % 2 == 0 ? sparseRows(seed) : c.Sites.Links;
        const TSites sites = test::siteOf(rows);
        const TReverse reverse(sites);
        const TPattern pattern(*c.Structure);
        const TWalkPeriods wanted = patternPeriods(pattern);
        const TWalkPeriods site = sitePeriods(sites, reverse, true, true);
        const TWalkFilter filter(pattern, sites, reverse);
        for (std::int32_t v = 0; v < pattern.size(); ++v) {
            for (std::int32_t p = 0; p < count32(rows); ++p) {
                const std::int64_t strong = at(wanted.Strong, v);
                const std::int64_t weak = at(wanted.Weak, v);
                const bool admitted =
                    (strong == 0 || dividesOrBothZero(at(site.Strong, p), strong)) &&
                    (weak == 0 || dividesOrBothZero(at(site.Weak, p), weak));
                EXPECT_EQ(filter.admits(v, p), admitted) << v << " on " << p;
            }
        }
    }
}

} // namespace
} // namespace kj::decider
