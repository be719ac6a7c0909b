#include "csm/page_graph.h"

#include "css/structure_search.h"
#include "types/checked.h"
#include "types/error.h"

#include <algorithm>
#include <cassert>
#include <string>
#include <utility>

namespace kj {

namespace {

using TVertexPair = std::pair<std::int32_t, std::int32_t>;

// Whether the step pair s -> t gives a copy a link: always along a path, and from the end of a
// path into the start of the next one unless that start is already entered by the pattern.
bool stampsLink(const TStructure& structure, const TPathStep& t) {
    return !(t.NewPath && at(structure.Reached, t.Vertex) != 0);
}

// The distinct vertex pairs that every copy receives, so that tiling costs the pattern's links
// per copy rather than its steps, which may run into the millions for few vertices.
std::vector<TVertexPair> stampedPairs(const TStructure& structure) {
    std::vector<TVertexPair> pairs;
    for (const TPathStep* s = structure.FirstStep; s != nullptr && s->Next != nullptr;
         s = s->Next) {
        if (stampsLink(structure, *s->Next)) {
            pairs.emplace_back(s->Vertex, s->Next->Vertex);
        }
    }
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    return pairs;
}

// Appends one copy's links, vertex 0 on page offset, to the rows and counts their in-degrees. The
// pairs come sorted, so each row receives its stamped targets in ascending order, as the
// columns of a matrix row would give them; a pair with an end at or past page n is dropped.
void stampPairs(const std::vector<TVertexPair>& pairs, std::int32_t offset, std::int32_t n,
                TSites& sites) {
    for (const auto& [fromVertex, toVertex] : pairs) {
        const std::int32_t from = checkedAdd(offset, fromVertex);
        const std::int32_t to = checkedAdd(offset, toVertex);
        if (from < n && to < n) {
            at(sites.Links, from).push_back(to);
            ++at(sites.InDegree, to);
        }
    }
}

// Adds the link from -> to behind the links the row already has, keeping the in-degree in step.
void addLink(TSites& sites, std::int32_t from, std::int32_t to) {
    at(sites.Links, from).push_back(to);
    ++at(sites.InDegree, to);
}

} // namespace

bool NoneContained(const TStructureList& others, const TSites& sites, TSearchMode mode,
                   TTraceSink& trace, TProgress* progress) {
    for (const TStructure* other : others) {
        if (progress != nullptr) {
            // Each test is shown, so that a long one is told from the next.
            progress->setItem(progress->item() + 1, 0);
        }
        if (ContainsStructure(*other, sites, mode, trace, progress)) {
            return false;
        }
    }
    return true;
}

void StampStructure(const TStructure& structure, std::int32_t offset, std::int32_t n,
                    TSites& sites) {
    stampPairs(stampedPairs(structure), offset, n, sites);
}

void BuildPageGraph(const TGenerationRequest& request, TSites& sites, TSearchMode mode,
                    TTraceSink& trace, TProgress* progress) {
    TProgress unwatched;
    TProgress& work = progress != nullptr ? *progress : unwatched;
    const TStructure& structure = request.Structure;
    const TStructureList& others = request.Others;
    const std::int32_t n = request.N;
    const std::int32_t m = structure.VertexCount;
    if (request.LimitedPages && n > MaxPageCount) {
        throw errors::overflow(); // before anything is made
    }
    // The page writer refuses such counts before it gets here, and a structure read has a vertex.
    assert(m >= 1 && n >= m);
    if (m < 1 || n < m) {
        throw errors::range();
    }

    // The large blocks first, so that a count beyond the memory fails before the names are made.
    std::vector<std::vector<std::int32_t>> links(static_cast<std::size_t>(n));
    std::vector<std::int32_t> inDegree(static_cast<std::size_t>(n), 0);
    auto files = std::make_unique<TStringList>();
    for (std::int32_t i = 0; i < n; ++i) {
        files->add(std::to_string(i) + ".html");
        work.step();
    }
    sites.Links = std::move(links);
    sites.InDegree = std::move(inDegree);
    sites.Files = std::move(files);
    sites.Count = n;

    const std::vector<TVertexPair> pairs = stampedPairs(structure);
    // offset < n, so offset + m stays within 64 bits and the loop ends.
    for (std::int64_t offset = 0; offset < n; offset += m) {
        stampPairs(pairs, static_cast<std::int32_t>(offset), n, sites);
        work.step();
    }

    if (n == m) {
        return;
    }

    // The connecting link from copy 0 into page m, the first page of copy 1.
    std::int32_t c = 0;
    if (NoneContained(others, sites, mode, trace, &work)) {
        ++at(sites.InDegree, m);
        c = m - 1; // kept when no source keeps the others out
        for (std::int32_t k = 0; k < m; ++k) {
            if (k > 0) {
                // Move the link one vertex up: it is the last entry of the row before.
                at(sites.Links, k - 1).pop_back();
            }
            at(sites.Links, k).push_back(m);
            if (NoneContained(others, sites, mode, trace, &work)) {
                c = k;
                break;
            }
        }
    } else {
        // The tiling holds one of the others already; more links cannot remove it.
        addLink(sites, 0, m);
        c = 0;
    }

    // Every further copy is joined to the next from the same vertex; o < n - m keeps o + m in
    // range.
    for (std::int32_t o = m; o < n - m; o += m) {
        addLink(sites, o + c, o + m);
    }

    // Pages nobody links to hang in one ascending chain from the connector.
    for (std::int32_t j = 1; j < n; ++j) {
        if (at(sites.InDegree, j) == 0) {
            addLink(sites, c, j);
            c = j;
        }
        work.step();
    }
}

} // namespace kj
