#include "csm/page_graph.h"

#include "css/structure_search.h"
#include "platform/site_matrix.h"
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

void stampPairs(const std::vector<TVertexPair>& pairs, std::int32_t offset, std::int32_t n,
                TAdjanzenzMatrix& matrix) {
    for (const auto& [fromVertex, toVertex] : pairs) {
        const std::int32_t from = checkedAdd(offset, fromVertex);
        const std::int32_t to = checkedAdd(offset, toVertex);
        if (from < n && to < n) {
            matrixCell(matrix, n, from, to) = 1;
        }
    }
}

// Adds the link from -> to behind the links the row already has, keeping matrix and in-degree
// in step with the rows.
void addLink(TSites& sites, std::int32_t from, std::int32_t to) {
    sites.cell(from, to) = 1;
    at(sites.Links, from).push_back(to);
    ++at(sites.InDegree, to);
}

} // namespace

bool NoneContained(const TStructureList& others, const TSites& sites, TSearchMode mode,
                   TTraceSink& trace, TProgress* progress) {
    for (const TStructure* other : others) {
        if (ContainsStructure(*other, sites, mode, trace, progress)) {
            return false;
        }
    }
    return true;
}

void StampStructure(const TStructure& structure, std::int32_t offset, std::int32_t n,
                    TAdjanzenzMatrix& matrix) {
    stampPairs(stampedPairs(structure), offset, n, matrix);
}

void BuildPageGraph(const TGenerationRequest& request, TSites& sites, TSearchMode mode,
                    TTraceSink& trace, TProgress* progress) {
    const TStructure& structure = request.Structure;
    const TStructureList& others = request.Others;
    const std::int32_t n = request.N;
    const std::int32_t m = structure.VertexCount;
    checkedMul(n, n); // before anything is made
    // The page writer refuses such counts before it gets here, and a structure read has a vertex.
    assert(m >= 1 && n >= m);
    if (m < 1 || n < m) {
        throw errors::range();
    }

    prepareMatrix(sites, n);
    sites.Files = std::make_unique<TStringList>();
    for (std::int32_t i = 0; i < n; ++i) {
        sites.Files->add(std::to_string(i) + ".html");
    }

    const std::vector<TVertexPair> pairs = stampedPairs(structure);
    // n is at most 46,340 here, so the offsets cannot leave 32 bits.
    for (std::int32_t offset = 0; offset < n; offset += m) {
        stampPairs(pairs, offset, n, sites.Matrix);
    }
    rowsFromMatrix(sites, true);

    if (n == m) {
        return;
    }

    // The connecting link from copy 0 into page m, the first page of copy 1.
    std::int32_t c = 0;
    if (NoneContained(others, sites, mode, trace, progress)) {
        ++at(sites.InDegree, m);
        c = m - 1; // kept when no source keeps the others out
        for (std::int32_t k = 0; k < m; ++k) {
            if (k > 0) {
                // Move the link one vertex up: it is the last entry of the row before.
                at(sites.Links, k - 1).pop_back();
                sites.cell(k - 1, m) = 0;
            }
            at(sites.Links, k).push_back(m);
            sites.cell(k, m) = 1;
            if (NoneContained(others, sites, mode, trace, progress)) {
                c = k;
                break;
            }
        }
    } else {
        // The tiling holds one of the others already; more links cannot remove it.
        addLink(sites, 0, m);
        c = 0;
    }

    // Every further copy is joined to the next from the same vertex.
    for (std::int32_t o = m; o + m < n; o += m) {
        addLink(sites, o + c, o + m);
    }

    // Pages nobody links to hang in one ascending chain from the connector.
    for (std::int32_t j = 1; j < n; ++j) {
        if (at(sites.InDegree, j) == 0) {
            addLink(sites, c, j);
            c = j;
        }
    }
}

} // namespace kj
