#include "decider/decider_model.h"

#include <algorithm>
#include <utility>

namespace kj::decider {

TPattern::TPattern(const TStructure& structure) {
    std::vector<std::int32_t> indexOf(static_cast<std::size_t>(structure.VertexCount), -1);
    // A chain may have millions of steps over few vertices: the links are gathered once each.
    std::vector<std::pair<std::int32_t, std::int32_t>> links;
    std::int32_t previous = -1;
    for (const TPathStep* step = structure.FirstStep; step != nullptr; step = step->Next) {
        std::int32_t& index = at(indexOf, step->Vertex);
        if (index == -1) {
            index = size();
            vertexOf_.push_back(step->Vertex);
        }
        // The walk never reads whether the first step begins a path.
        if (previous != -1 && !step->NewPath) {
            links.emplace_back(previous, index);
        }
        previous = index;
    }
    std::sort(links.begin(), links.end());
    links.erase(std::unique(links.begin(), links.end()), links.end());
    const auto k = static_cast<std::size_t>(size());
    out_.resize(k);
    in_.resize(k);
    loop_.assign(k, 0);
    for (const auto& [from, to] : links) {
        if (from == to) {
            at(loop_, from) = 1;
        } else {
            at(out_, from).push_back(to);
            at(in_, to).push_back(from);
        }
    }
}

TReverse::TReverse(const TSites& sites) {
    // Built in locals and moved in at the end: a store into selfLinked, a byte, could change
    // the members for all the compiler knows, and would make it reload them at every link.
    const std::int32_t n = count32(sites.Links);
    std::vector<std::int32_t> start(static_cast<std::size_t>(n) + 1, 0);
    std::vector<std::uint8_t> selfLinked(static_cast<std::size_t>(n), 0);
    for (std::int32_t p = 0; p < n; ++p) {
        for (const std::int32_t target : at(sites.Links, p)) {
            ++at(start, checkedAdd(target, 1));
            if (target == p) {
                at(selfLinked, p) = 1;
            }
        }
    }
    for (std::int32_t p = 0; p < n; ++p) {
        at(start, p + 1) = checkedAdd(at(start, p + 1), at(start, p));
    }
    std::vector<std::int32_t> list(static_cast<std::size_t>(start.back()));
    std::vector<std::int32_t> fill(start.begin(), start.end() - 1);
    for (std::int32_t p = 0; p < n; ++p) {
        for (const std::int32_t target : at(sites.Links, p)) {
            at(list, at(fill, target)++) = p;
        }
    }
    start_ = std::move(start);
    list_ = std::move(list);
    selfLinked_ = std::move(selfLinked);
}

} // namespace kj::decider
