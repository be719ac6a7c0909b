#include "decider/decider_paths.h"

#include "types/checked.h"

#include <algorithm>
#include <limits>

namespace kj::decider {

namespace {

// The work of counting the paths of length two of a graph: one step per pair of a link into and
// a link out of the same vertex.
template <typename TOut, typename TIn>
std::uint64_t pathWork(std::int32_t vertices, TOut outOf, TIn inOf) {
    std::uint64_t work = 0;
    for (std::int32_t x = 0; x < vertices; ++x) {
        work += static_cast<std::uint64_t>(outOf(x).size()) * inOf(x).size();
    }
    return work;
}

// For each from vertex, the count to every other vertex of the paths from -> x -> to with
// pairwise distinct vertices, through a vector of counts that is emptied again after each row.
template <typename TOut, typename TRow>
void countPaths(std::int32_t vertices, TOut outOf, TRow row) {
    std::vector<std::int32_t> count(static_cast<std::size_t>(vertices), 0);
    std::vector<std::int32_t> touched;
    for (std::int32_t from = 0; from < vertices; ++from) {
        for (const std::int32_t x : outOf(from)) {
            if (x == from) {
                continue;
            }
            for (const std::int32_t to : outOf(x)) {
                if (to != from && to != x && at(count, to)++ == 0) {
                    touched.push_back(to);
                }
            }
        }
        row(from, touched, count);
        for (const std::int32_t to : touched) {
            at(count, to) = 0;
        }
        touched.clear();
    }
}

} // namespace

TTwoPaths::TTwoPaths(const TPattern& pattern, const TSites& sites, const TReverse& reverse,
                     const TDeciderParameters& parameters) {
    const std::int32_t k = pattern.size();
    const std::int32_t n = count32(sites.Links);
    auto patternOut = [&](std::int32_t v) -> const std::vector<std::int32_t>& {
        return pattern.successors(v);
    };
    auto patternIn = [&](std::int32_t v) -> const std::vector<std::int32_t>& {
        return pattern.predecessors(v);
    };
    auto siteOut = [&](std::int32_t p) -> const std::vector<std::int32_t>& {
        return at(sites.Links, p);
    };
    auto siteIn = [&](std::int32_t p) { return reverse.of(p); };
    if (!pattern.bothWays() || n > parameters.PathPages ||
        pathWork(k, patternOut, patternIn) + pathWork(n, siteOut, siteIn) > parameters.PathWork) {
        return;
    }
    from_.resize(static_cast<std::size_t>(k));
    std::int32_t most = 0;
    countPaths(k, patternOut,
               [&](std::int32_t v, const std::vector<std::int32_t>& touched,
                   const std::vector<std::int32_t>& count) {
                   for (const std::int32_t w : touched) {
                       const std::int32_t paths = at(count, w);
                       at(from_, v).push_back(TNeed{w, paths});
                       most = std::max(most, paths);
                   }
               });
    if (most == 0) {
        from_.clear(); // no pattern pair asks for a path
        return;
    }
    n_ = static_cast<std::size_t>(n);
    counts_.assign(n_ * n_, 0);
    countPaths(n, siteOut,
               [&](std::int32_t p, const std::vector<std::int32_t>& touched,
                   const std::vector<std::int32_t>& count) {
                   for (const std::int32_t q : touched) {
                       at(counts_, static_cast<std::size_t>(p) * n_ + static_cast<std::size_t>(q)) =
                           static_cast<std::uint16_t>(std::min(at(count, q), most));
                   }
               });
}

} // namespace kj::decider
