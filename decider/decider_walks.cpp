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
// a million pages), numbered from 0. A vertex's links are scanned in one go up to the first that
// leads somewhere new, which then becomes the vertex on top.
template <typename TOut> std::vector<std::int32_t> strongComponents(std::int32_t n, TOut out) {
    const auto size = static_cast<std::size_t>(n);
    std::vector<std::int32_t> index(size, -1);
    std::vector<std::int32_t> low(size, 0);
    std::vector<std::int32_t> component(size, -1);
    std::vector<std::int32_t> open;                           // visited, no component yet
    std::vector<std::pair<std::int32_t, std::size_t>> frames; // vertex, its next link
    std::int32_t visited = 0;
    std::int32_t count = 0; // components found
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
            auto [v, next] = frames.back();
            const auto links = out(v);
            std::int32_t vLow = at(low, v);
            std::int32_t fresh = -1;
            while (next < links.size() && fresh == -1) {
                const std::int32_t w = links[next++];
                if (at(index, w) == -1) {
                    fresh = w;
                } else if (at(component, w) == -1) {
                    vLow = std::min(vLow, at(index, w));
                }
            }
            at(low, v) = vLow;
            if (fresh != -1) {
                frames.back().second = next;
                enter(fresh);
                continue;
            }
            frames.pop_back();
            if (vLow == at(index, v)) {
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
                parentLow = std::min(parentLow, vLow);
            }
        }
    }
    return component;
}

// The greatest common divisor so far and a further number; a divisor of 1 is final, so the
// division is skipped then: on a web-like site that saves nearly every division, which took most
// of the filter's time.
void divideBy(std::int64_t& divisor, std::int64_t number) {
    if (divisor != 1) {
        divisor = std::gcd(divisor, number);
    }
}

// Per vertex, the period of its strongly connected component: levels by breadth-first search
// inside each component from its first vertex, and the greatest common divisor of
// level(p) + 1 - level(q) over the component's links p -> q, each taken when the search leaves
// p (a link that gives q its level adds 0). Along a cycle these sum to its length, so the divisor
// divides every cycle length, and it is one of their combinations; a component with no link
// inside has none, and period 0.
template <typename TOut> std::vector<std::int64_t> strongPeriods(std::int32_t n, TOut out) {
    const std::vector<std::int32_t> component = strongComponents(n, out);
    const auto size = static_cast<std::size_t>(n);
    std::vector<std::int64_t> level(size, -1);
    std::vector<std::int64_t> result(size, 0);
    std::vector<std::int32_t> queue;
    for (std::int32_t root = 0; root < n; ++root) {
        if (at(level, root) != -1) {
            continue;
        }
        at(level, root) = 0;
        queue.assign(1, root);
        std::int64_t period = 0;
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const std::int32_t p = queue[head];
            const std::int32_t inside = at(component, p);
            const std::int64_t next = at(level, p) + 1;
            for (const std::int32_t q : out(p)) {
                if (at(component, q) != inside) {
                    continue;
                }
                if (at(level, q) == -1) {
                    at(level, q) = next;
                    queue.push_back(q);
                } else {
                    divideBy(period, next - at(level, q));
                }
            }
        }
        for (const std::int32_t p : queue) {
            at(result, p) = period;
        }
    }
    return result;
}

// Per vertex, the divisor of the net cycle lengths of its weakly connected component: a
// potential by breadth-first search along and against the links (+1 along, -1 against), and the
// greatest common divisor of potential(p) + 1 - potential(q) over the component's links p -> q,
// each taken when the search leaves p.
template <typename TOut, typename TIn>
std::vector<std::int64_t> weakPeriods(std::int32_t n, TOut out, TIn in) {
    const auto size = static_cast<std::size_t>(n);
    std::vector<std::int64_t> potential(size, 0);
    std::vector<std::uint8_t> reached(size, 0);
    std::vector<std::int64_t> result(size, 0);
    std::vector<std::int32_t> queue;
    for (std::int32_t root = 0; root < n; ++root) {
        if (at(reached, root) != 0) {
            continue;
        }
        at(reached, root) = 1;
        queue.assign(1, root);
        std::int64_t period = 0;
        // Whether q is new to the search, which then gives it this potential.
        auto reach = [&](std::int32_t q, std::int64_t value) {
            if (at(reached, q) != 0) {
                return false;
            }
            at(reached, q) = 1;
            at(potential, q) = value;
            queue.push_back(q);
            return true;
        };
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const std::int32_t p = queue[head];
            const std::int64_t here = at(potential, p);
            for (const std::int32_t q : out(p)) {
                if (!reach(q, here + 1)) {
                    divideBy(period, here + 1 - at(potential, q));
                }
            }
            for (const std::int32_t q : in(p)) {
                reach(q, here - 1);
            }
        }
        for (const std::int32_t p : queue) {
            at(result, p) = period;
        }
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

// Whether the strong periods already ask of every page all that the weak ones ask. Every cycle of
// a component is a net cycle of its weak component, so a page on a cycle has a weak divisor that
// divides its strong period. Where a vertex's strong period is its weak one, a page that passes
// the strong test (a period dividing it, so not 0) passes the weak one too: a pattern whose
// vertices are all such, or ask nothing of the weak, needs no weak periods of the site. A cycle
// is such a pattern.
bool weakFollowsFromStrong(const TWalkPeriods& pattern) {
    for (std::int32_t v = 0; v < count32(pattern.Weak); ++v) {
        const std::int64_t weak = at(pattern.Weak, v);
        if (weak != 0 && weak != at(pattern.Strong, v)) {
            return false;
        }
    }
    return true;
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
    if (!anyNonZero(pattern_.Weak) || weakFollowsFromStrong(pattern_)) {
        pattern_.Weak.clear();
    }
    if (!anyNonZero(pattern_.Strong)) {
        pattern_.Strong.clear();
    }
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
