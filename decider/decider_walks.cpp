#include "decider/decider_walks.h"

#include "types/checked.h"

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <span>
#include <utility>

namespace kj::decider {

namespace {

// The strongly connected components (Tarjan's, on a stack of its own: a site may hold a chain of
// a million pages), numbered from 0; count receives how many.
template <typename TOut>
std::vector<std::int32_t> strongComponents(std::int32_t n, TOut out, std::int32_t& count) {
    const auto size = static_cast<std::size_t>(n);
    std::vector<std::int32_t> index(size, -1);
    std::vector<std::int32_t> low(size, 0);
    std::vector<std::int32_t> component(size, -1);
    std::vector<std::int32_t> open;                           // visited, no component yet
    std::vector<std::pair<std::int32_t, std::size_t>> frames; // vertex, its next link
    std::int32_t visited = 0;
    count = 0;
    auto enter = [&](std::int32_t v) {
        at(index, v) = visited;
        at(low, v) = visited;
        ++visited;
        open.push_back(v);
        frames.emplace_back(v, 0);
    };
    for (std::int32_t root = 0; root < n; ++root) {
        if (at(index, root) != -1) {
            continue;
        }
        enter(root);
        while (!frames.empty()) {
            const auto [v, next] = frames.back();
            const auto links = out(v);
            if (next < links.size()) {
                frames.back().second = next + 1;
                const std::int32_t w = links[next];
                if (at(index, w) == -1) {
                    enter(w);
                } else if (at(component, w) == -1) {
                    at(low, v) = std::min(at(low, v), at(index, w));
                }
                continue;
            }
            frames.pop_back();
            if (at(low, v) == at(index, v)) {
                std::int32_t w = -1;
                do {
                    w = open.back();
                    open.pop_back();
                    at(component, w) = count;
                } while (w != v);
                ++count;
            }
            if (!frames.empty()) {
                std::int32_t& parentLow = at(low, frames.back().first);
                parentLow = std::min(parentLow, at(low, v));
            }
        }
    }
    return component;
}

// Per vertex, the period of its strongly connected component: levels by breadth-first search
// inside each component from its first vertex, then the greatest common divisor of
// level(p) + 1 - level(q) over the component's links p -> q. Along a cycle these sum to its
// length, so the divisor divides every cycle length, and it is one of their combinations; a
// component with no link inside has none, and period 0. A divisor of 1 is final, so the links
// after it are not divided: on a web-like site that saves nearly every division, which took
// most of the filter's time.
template <typename TOut> std::vector<std::int64_t> strongPeriods(std::int32_t n, TOut out) {
    std::int32_t count = 0;
    const std::vector<std::int32_t> component = strongComponents(n, out, count);
    const auto size = static_cast<std::size_t>(n);
    std::vector<std::int64_t> level(size, -1);
    std::vector<std::int32_t> queue;
    for (std::int32_t root = 0; root < n; ++root) {
        if (at(level, root) != -1) {
            continue;
        }
        at(level, root) = 0;
        queue.assign(1, root);
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const std::int32_t p = queue[head];
            for (const std::int32_t q : out(p)) {
                if (at(level, q) == -1 && at(component, q) == at(component, p)) {
                    at(level, q) = at(level, p) + 1;
                    queue.push_back(q);
                }
            }
        }
    }
    std::vector<std::int64_t> period(static_cast<std::size_t>(count), 0);
    for (std::int32_t p = 0; p < n; ++p) {
        std::int64_t& g = at(period, at(component, p));
        for (const std::int32_t q : out(p)) {
            if (g != 1 && at(component, q) == at(component, p)) {
                g = std::gcd(g, at(level, p) + 1 - at(level, q));
            }
        }
    }
    std::vector<std::int64_t> result(size);
    for (std::int32_t p = 0; p < n; ++p) {
        at(result, p) = at(period, at(component, p));
    }
    return result;
}

// Per vertex, the divisor of the net cycle lengths of its weakly connected component: a
// potential by breadth-first search along and against the links (+1 along, -1 against), then
// the greatest common divisor of potential(p) + 1 - potential(q) over the component's links.
template <typename TOut, typename TIn>
std::vector<std::int64_t> weakPeriods(std::int32_t n, TOut out, TIn in) {
    const auto size = static_cast<std::size_t>(n);
    std::vector<std::int64_t> potential(size, 0);
    std::vector<std::int32_t> component(size, -1);
    std::vector<std::int64_t> period;
    std::vector<std::int32_t> queue;
    for (std::int32_t root = 0; root < n; ++root) {
        if (at(component, root) != -1) {
            continue;
        }
        const auto c = count32(period);
        period.push_back(0);
        at(component, root) = c;
        queue.assign(1, root);
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const std::int32_t p = queue[head];
            auto reach = [&](std::int32_t q, std::int64_t step) {
                if (at(component, q) == -1) {
                    at(component, q) = c;
                    at(potential, q) = at(potential, p) + step;
                    queue.push_back(q);
                }
            };
            for (const std::int32_t q : out(p)) {
                reach(q, 1);
            }
            for (const std::int32_t q : in(p)) {
                reach(q, -1);
            }
        }
    }
    for (std::int32_t p = 0; p < n; ++p) {
        std::int64_t& g = at(period, at(component, p));
        for (const std::int32_t q : out(p)) {
            if (g != 1) {
                g = std::gcd(g, at(potential, p) + 1 - at(potential, q));
            }
        }
    }
    std::vector<std::int64_t> result(size);
    for (std::int32_t p = 0; p < n; ++p) {
        at(result, p) = at(period, at(component, p));
    }
    return result;
}

// Whether a divides b, where 0 is divided by everything and divides only itself.
bool divides(std::int64_t a, std::int64_t b) {
    return a == 0 ? b == 0 : b % a == 0;
}

bool anyNonZero(const std::vector<std::int64_t>& periods) {
    return std::any_of(periods.begin(), periods.end(), [](std::int64_t g) { return g != 0; });
}

} // namespace

TWalkPeriods patternPeriods(const TPattern& pattern) {
    // The pattern's links with the self-steps among them.
    const std::int32_t k = pattern.size();
    std::vector<std::vector<std::int32_t>> out(static_cast<std::size_t>(k));
    std::vector<std::vector<std::int32_t>> in(static_cast<std::size_t>(k));
    for (std::int32_t v = 0; v < k; ++v) {
        at(out, v) = pattern.successors(v);
        at(in, v) = pattern.predecessors(v);
        if (pattern.hasLoop(v)) {
            at(out, v).push_back(v);
            at(in, v).push_back(v);
        }
    }
    auto outOf = [&](std::int32_t v) { return std::span<const std::int32_t>(at(out, v)); };
    auto inOf = [&](std::int32_t v) { return std::span<const std::int32_t>(at(in, v)); };
    return TWalkPeriods{strongPeriods(k, outOf), weakPeriods(k, outOf, inOf)};
}

bool walksMayPrune(const TPattern& pattern) {
    const TWalkPeriods periods = patternPeriods(pattern);
    return anyNonZero(periods.Strong) || anyNonZero(periods.Weak);
}

TWalkPeriods sitePeriods(const TSites& sites, const TReverse& reverse, bool strong, bool weak) {
    const std::int32_t n = count32(sites.Links);
    auto outOf = [&](std::int32_t p) { return std::span<const std::int32_t>(at(sites.Links, p)); };
    auto inOf = [&](std::int32_t p) { return reverse.of(p); };
    TWalkPeriods periods;
    if (strong) {
        periods.Strong = strongPeriods(n, outOf);
    }
    if (weak) {
        periods.Weak = weakPeriods(n, outOf, inOf);
    }
    return periods;
}

TWalkFilter::TWalkFilter(const TPattern& pattern, const TSites& sites, const TReverse& reverse,
                         bool enabled) {
    if (!enabled) {
        return;
    }
    pattern_ = patternPeriods(pattern);
    pattern_.Strong = anyNonZero(pattern_.Strong) ? pattern_.Strong : std::vector<std::int64_t>{};
    pattern_.Weak = anyNonZero(pattern_.Weak) ? pattern_.Weak : std::vector<std::int64_t>{};
    site_ = sitePeriods(sites, reverse, !pattern_.Strong.empty(), !pattern_.Weak.empty());
}

// A vertex on no cycle (0) asks nothing of the strong period; a weak component without net
// cycles (0) asks nothing of the weak one. Periods left empty ask nothing at all.
bool TWalkFilter::admits(std::int32_t v, std::int32_t page) const {
    if (!pattern_.Strong.empty()) {
        const std::int64_t strong = at(pattern_.Strong, v);
        if (strong != 0 && !divides(at(site_.Strong, page), strong)) {
            return false;
        }
    }
    if (!pattern_.Weak.empty()) {
        const std::int64_t weak = at(pattern_.Weak, v);
        return weak == 0 || divides(at(site_.Weak, page), weak);
    }
    return true;
}

TWalkFilter::TKey TWalkFilter::keyOf(std::int32_t v) const {
    return {pattern_.Strong.empty() ? 0 : at(pattern_.Strong, v),
            pattern_.Weak.empty() ? 0 : at(pattern_.Weak, v)};
}

} // namespace kj::decider
