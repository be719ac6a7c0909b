#pragma once

// The paths of length two, a supplemental graph of the pattern and of the site, checked forward
// during the search.
//
// If the pattern has c paths v -> x -> w through distinct middle vertices x (v, w and x pairwise
// distinct), a placement maps them onto c paths between the pages of v and w through distinct
// middle pages other than those two. So once v stands on page p, w may only take a page q with
// at least c such paths from p to q. In a dense site, where most pairs of pattern vertices have
// common neighbours, this ties vertices that no link joins.
//
// The counts are made only for a pattern that holds every link both ways (a symmetric site), so
// that the paths into a vertex are those out of it; on the directed families of the benchmark
// they took out few pages for what counting cost (see TDeciderParameters::PathPages). The site's
// counts are a matrix of the pages: made only for sites of few pages and where counting their
// paths costs little.

#include "decider/decider_model.h"
#include "decider/decider_parameters.h"
#include "types/sites.h"

#include <cstdint>
#include <vector>

namespace kj::decider {

class TTwoPaths {
public:
    // A vertex that the paths from or to another require of that vertex's page.
    struct TNeed {
        std::int32_t Vertex;
        std::int32_t Paths;
    };

    TTwoPaths(const TPattern& pattern, const TSites& sites, const TReverse& reverse,
              const TDeciderParameters& parameters);

    // Whether the counts were made; if not, nothing is to be checked.
    bool enabled() const { return !counts_.empty(); }
    // The vertices w with paths from v to w.
    const std::vector<TNeed>& from(std::int32_t v) const { return at(from_, v); }
    // The paths of length two from page p to page q, but at most as many as any pattern pair has.
    std::int32_t paths(std::int32_t p, std::int32_t q) const {
        return at(counts_, static_cast<std::size_t>(p) * n_ + static_cast<std::size_t>(q));
    }

private:
    std::size_t n_ = 0;
    std::vector<std::vector<TNeed>> from_;
    std::vector<std::uint16_t> counts_; // n_ x n_, row p the paths from p
};

} // namespace kj::decider
