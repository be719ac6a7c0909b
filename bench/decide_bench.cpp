// The structure decider on hard instances, against Boost's VF2 subgraph monomorphism
// (vf2_subgraph_mono, with the degree minima as its vertex predicate) on the same graphs in the
// same run. The instances are made here from fixed seeds, in these families:
// - random: random digraphs of 150-1,000 pages and random connected structures of 8-25 vertices
//   with about as many links as make one occurrence expected (near the boundary);
// - web: 5,000-20,000 pages, about ten links a page with skewed in-degrees and some links back,
//   and 6-12-vertex structures of a cycle, links both ways and chords;
// - clique: a both-ways k-clique against a site whose links both ways form a (k-1)-partite graph;
// - cycle: a directed cycle of length L against a site of d layers, each linking only into the
//   next, so every cycle has a length divisible by d, and d does not divide L;
// - planted: a cycle on the pages numbered last of a site whose other links all go forward;
// - chain and long path, where the backtracking walk is fast: a path of L vertices (1,000 to
//   20,000) along a chain of as many pages, and along a ring of half as many pages more whose
//   pages link to the next and the seventh next, the walk running on these too;
// - layered: directed cycles C7 ... C30 against 400 pages in m layers, m not dividing L;
// - noisy: the same sites for odd L with one link inside a layer, so that cycles can close;
// - sparse: random connected structures of 20-40 vertices near the boundary against random
//   sites of 200-1,000 pages with about 9.5 links a page.
// VF2 gets a cap of processor time per instance; a capped run reports capped = 1. The decider's
// runs report its search's counts (nodes, failures, propagations).
//
// Counting every placement (countPlacements) runs against VF2 calling back for each
// monomorphism, on the same instances and on motifs:
// - motif: a triangle (a directed 3-cycle), a feed-forward loop (0->1, 1->2, 0->2), a bi-fan
//   (0->2, 0->3, 1->2, 1->3) and a 4-cycle in web-like sites of 5,000-40,000 pages.
// Where VF2 finishes, both counts must agree.
#include "bench/allocation_count.h"
#include "css/structure_search.h"
#include "css/trace_sink.h"
#include "decider/structure_decider.h"
#include "platform/site_matrix.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/vf2_sub_graph_iso.hpp>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <random>
#include <set>

using kj::bench::liveBytes;
using kj::bench::peakBytes;

namespace {

using TRows = std::vector<std::vector<std::int32_t>>;
using TEdge = std::pair<std::int32_t, std::int32_t>;

constexpr double VF2CapSeconds = 10.0;

struct TInstance {
    std::string Name;
    TRows Links;
    std::int32_t K = 0;
    std::vector<TEdge> Edges; // the structure's links, no loops
    std::vector<std::int32_t> MinOut;
    std::vector<std::int32_t> MinIn;
    bool OnePath = false; // the links follow each other as one path
};

// Adds a link once.
void link(TRows& rows, std::set<TEdge>& seen, std::int32_t from, std::int32_t to) {
    if (from != to && seen.emplace(from, to).second) {
        rows[static_cast<std::size_t>(from)].push_back(to);
    }
}

// A connected structure of k vertices: a random tree with random directions, then random
// further links up to e in all.
std::vector<TEdge> randomStructure(std::mt19937& random, std::int32_t k, std::size_t e) {
    std::set<TEdge> seen;
    std::vector<TEdge> edges;
    auto add = [&](std::int32_t a, std::int32_t b) {
        if (a != b && seen.emplace(a, b).second) {
            edges.emplace_back(a, b);
        }
    };
    for (std::int32_t v = 1; v < k; ++v) {
        const std::int32_t u = std::uniform_int_distribution<std::int32_t>(0, v - 1)(random);
        if (random() % 2 == 0) {
            add(u, v);
        } else {
            add(v, u);
        }
    }
    std::uniform_int_distribution<std::int32_t> vertex(0, k - 1);
    const std::size_t most = static_cast<std::size_t>(k) * static_cast<std::size_t>(k - 1);
    while (edges.size() < std::min(e, most)) {
        add(vertex(random), vertex(random));
    }
    return edges;
}

// Minima as the structure's own degrees, so that VF2 filters as the decider does.
void degreeMinima(TInstance& instance) {
    instance.MinOut.assign(static_cast<std::size_t>(instance.K), 0);
    instance.MinIn.assign(static_cast<std::size_t>(instance.K), 0);
    for (const auto& [a, b] : instance.Edges) {
        ++instance.MinOut[static_cast<std::size_t>(a)];
        ++instance.MinIn[static_cast<std::size_t>(b)];
    }
}

// Links each ordered pair of n pages, a page with itself included, with probability p.
void linkAtRandom(std::mt19937& random, std::int32_t n, double p, TInstance& instance) {
    instance.Links.resize(static_cast<std::size_t>(n));
    std::set<TEdge> seen;
    std::bernoulli_distribution has(p);
    for (std::int32_t i = 0; i < n; ++i) {
        for (std::int32_t j = 0; j < n; ++j) {
            if (has(random)) {
                link(instance.Links, seen, i, j);
            }
        }
    }
}

// A random connected structure of instance.K vertices with about as many links as make one
// occurrence expected on n pages linked with probability p (n^k p^e = 1): one fewer, as many or
// one more by index.
void structureAtThreshold(std::mt19937& random, std::int32_t n, double p, int index,
                          TInstance& instance) {
    const double boundary = instance.K * std::log(n) / std::log(1.0 / p);
    const int shift = static_cast<int>(index % 3) - 1;
    instance.Edges = randomStructure(random, instance.K,
                                     static_cast<std::size_t>(std::lround(boundary) + shift));
}

TInstance randomInstance(int index) {
    std::mt19937 random(static_cast<std::uint32_t>(1000 + index));
    const std::int32_t sizes[] = {150, 200, 300, 400, 500, 600, 800, 1000};
    const std::int32_t n = sizes[index % 8];
    const double degree = 4.0 + (index % 3) * 2.0;
    const double p = degree / n;
    TInstance instance;
    instance.Name = "random/" + std::to_string(index) + "/n" + std::to_string(n);
    linkAtRandom(random, n, p, instance);
    instance.K = 8 + (index * 7) % 18;
    structureAtThreshold(random, n, p, index, instance);
    degreeMinima(instance);
    return instance;
}

// About ten links a page; low page numbers draw most links, so in-degrees fall off like a power,
// and some links go back.
TRows webRows(std::mt19937& random, std::int32_t n) {
    TRows rows(static_cast<std::size_t>(n));
    std::set<TEdge> seen;
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (std::int32_t i = 0; i < n; ++i) {
        for (int l = 0; l < 9; ++l) {
            const auto t = static_cast<std::int32_t>(n * std::pow(unit(random), 2.5));
            link(rows, seen, i, std::min(t, n - 1));
            if (unit(random) < 0.15) {
                link(rows, seen, std::min(t, n - 1), i);
            }
        }
    }
    return rows;
}

TInstance webInstance(int index) {
    std::mt19937 random(static_cast<std::uint32_t>(2000 + index));
    const std::int32_t sizes[] = {5000, 10000, 20000};
    const std::int32_t n = sizes[index % 3];
    TInstance instance;
    instance.Name = "web/" + std::to_string(index) + "/n" + std::to_string(n);
    instance.Links = webRows(random, n);
    instance.K = 6 + index % 7;
    // A cycle through every vertex, links both ways, chords.
    std::set<TEdge> edges;
    for (std::int32_t v = 0; v < instance.K; ++v) {
        edges.emplace(v, (v + 1) % instance.K);
    }
    std::uniform_int_distribution<std::int32_t> vertex(0, instance.K - 1);
    for (int r = 0; r < 1 + index % 3; ++r) {
        const std::int32_t a = vertex(random);
        const std::int32_t b = (a + 1) % instance.K;
        edges.emplace(b, a);
    }
    for (int c = 0; c < index % 4; ++c) {
        const std::int32_t a = vertex(random);
        const std::int32_t b = vertex(random);
        if (a != b) {
            edges.emplace(a, b);
        }
    }
    instance.Edges.assign(edges.begin(), edges.end());
    degreeMinima(instance);
    // One vertex must be a page many link to.
    instance.MinIn[static_cast<std::size_t>(instance.K - 1)] = 20 + 10 * (index % 3);
    return instance;
}

TInstance cliqueInstance(int index) {
    std::mt19937 random(static_cast<std::uint32_t>(3000 + index));
    const std::int32_t k = 5 + index % 3;
    const std::int32_t parts = k - 1;
    const std::int32_t perPart = 30 + 10 * (index / 3);
    const std::int32_t n = parts * perPart;
    const double both = 0.45;
    TInstance instance;
    instance.Name = "clique/" + std::to_string(index) + "/k" + std::to_string(k);
    instance.Links.resize(static_cast<std::size_t>(n));
    std::set<TEdge> seen;
    std::bernoulli_distribution hasBoth(both);
    std::bernoulli_distribution hasOne(0.1);
    for (std::int32_t i = 0; i < n; ++i) {
        for (std::int32_t j = i + 1; j < n; ++j) {
            if (i % parts != j % parts) {
                if (hasBoth(random)) {
                    link(instance.Links, seen, i, j);
                    link(instance.Links, seen, j, i);
                }
            } else if (hasOne(random)) {
                // Within a part only one way: no clique both ways can use it.
                if (random() % 2 == 0) {
                    link(instance.Links, seen, i, j);
                } else {
                    link(instance.Links, seen, j, i);
                }
            }
        }
    }
    instance.K = k;
    for (std::int32_t a = 0; a < k; ++a) {
        for (std::int32_t b = 0; b < k; ++b) {
            if (a != b) {
                instance.Edges.emplace_back(a, b);
            }
        }
    }
    degreeMinima(instance);
    return instance;
}

// A directed cycle of length against a site of 400 pages in layers, five links a page into the
// next layer, drawn from random.
TInstance cycleAgainstLayers(std::mt19937& random, std::string name, std::int32_t length,
                             std::int32_t layers) {
    const std::int32_t n = 400;
    TInstance instance;
    instance.Name = std::move(name);
    instance.Links.resize(static_cast<std::size_t>(n));
    std::set<TEdge> seen;
    std::uniform_int_distribution<std::int32_t> page(0, n - 1);
    for (std::int32_t i = 0; i < n; ++i) {
        while (instance.Links[static_cast<std::size_t>(i)].size() < 5) {
            const std::int32_t t = page(random);
            if (t % layers == (i + 1) % layers) {
                link(instance.Links, seen, i, t);
            }
        }
    }
    instance.K = length;
    for (std::int32_t v = 0; v < length; ++v) {
        instance.Edges.emplace_back(v, (v + 1) % length);
    }
    degreeMinima(instance);
    return instance;
}

TInstance cycleInstance(int index) {
    std::mt19937 random(static_cast<std::uint32_t>(4000 + index));
    const std::int32_t lengths[] = {7, 8, 10, 11, 13};
    const std::int32_t length = lengths[index % 5];
    const std::int32_t layers = length % 3 != 0 ? 3 : 2;
    return cycleAgainstLayers(
        random, "cycle/" + std::to_string(index) + "/L" + std::to_string(length), length, layers);
}

TInstance plantedInstance(int index) {
    std::mt19937 random(static_cast<std::uint32_t>(5000 + index));
    const std::int32_t length = 8 + 2 * index;
    const std::int32_t n = 1000;
    TInstance instance;
    instance.Name = "planted/" + std::to_string(index) + "/L" + std::to_string(length);
    instance.Links.resize(static_cast<std::size_t>(n));
    std::set<TEdge> seen;
    for (std::int32_t i = 0; i + 1 < n; ++i) {
        for (int l = 0; l < 4; ++l) {
            link(instance.Links, seen, i,
                 std::uniform_int_distribution<std::int32_t>(i + 1, n - 1)(random));
        }
    }
    for (std::int32_t v = 0; v < length; ++v) {
        link(instance.Links, seen, n - length + v, n - length + (v + 1) % length);
    }
    instance.K = length;
    for (std::int32_t v = 0; v < length; ++v) {
        instance.Edges.emplace_back(v, (v + 1) % length);
    }
    degreeMinima(instance);
    return instance;
}

// A path of length vertices along a chain of as many pages (ring false), or along a ring of
// half as many pages more, each linking to the next and the seventh next.
TInstance pathInstance(std::int32_t length, bool ring) {
    const std::int32_t n = ring ? length + length / 2 : length;
    TInstance instance;
    instance.Name = std::string(ring ? "longpath" : "chain") + "/L" + std::to_string(length);
    instance.Links.resize(static_cast<std::size_t>(n));
    std::set<TEdge> seen;
    for (std::int32_t i = 0; i < n; ++i) {
        if (ring) {
            link(instance.Links, seen, i, (i + 1) % n);
            link(instance.Links, seen, i, (i + 7) % n);
        } else if (i + 1 < n) {
            link(instance.Links, seen, i, i + 1);
        }
    }
    instance.K = length;
    instance.OnePath = true;
    for (std::int32_t v = 0; v + 1 < length; ++v) {
        instance.Edges.emplace_back(v, v + 1);
    }
    degreeMinima(instance);
    return instance;
}

// A directed cycle of length L against a site of 400 pages in m layers, five links a page into
// the next layer, where m, the least that does not divide L, leaves the site no cycle of length
// L. Few layers are the hard case: each holds too many pages for propagation to narrow.
TInstance layeredCycleInstance(std::int32_t length) {
    std::mt19937 random(static_cast<std::uint32_t>(6000 + length));
    std::int32_t layers = 2;
    while (length % layers == 0) {
        ++layers;
    }
    return cycleAgainstLayers(random,
                              "layered/L" + std::to_string(length) + "/m" + std::to_string(layers),
                              length, layers);
}

// The motifs of network analysis in web-like sites.
TInstance motifInstance(int index) {
    struct TMotif {
        const char* Name;
        std::int32_t K;
        std::vector<TEdge> Edges;
    };
    static const std::vector<TMotif> Motifs = {
        {"triangle", 3, {{0, 1}, {1, 2}, {2, 0}}},
        {"feed-forward", 3, {{0, 1}, {0, 2}, {1, 2}}},
        {"bi-fan", 4, {{0, 2}, {0, 3}, {1, 2}, {1, 3}}},
        {"4-cycle", 4, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}},
    };
    const std::int32_t sizes[] = {5000, 10000, 20000, 40000};
    const TMotif& motif = Motifs[static_cast<std::size_t>(index % 4)];
    const std::int32_t n = sizes[index / 4];
    std::mt19937 random(static_cast<std::uint32_t>(6000 + index));
    TInstance instance;
    instance.Name = std::string("motif/") + motif.Name + "/n" + std::to_string(n);
    instance.Links = webRows(random, n);
    instance.K = motif.K;
    instance.Edges = motif.Edges;
    degreeMinima(instance);
    return instance;
}

std::vector<TInstance> pathInstances() {
    std::vector<TInstance> all;
    for (const bool ring : {false, true}) {
        for (const std::int32_t length : {1000, 5000, 20000}) {
            all.push_back(pathInstance(length, ring));
        }
    }
    return all;
}

// The same sites with one link inside a layer: the site's cycles no longer share a divisor, and
// closing the cycle is the search's work again. Shows what the search costs where the filter by
// walk lengths cannot help.
TInstance noisyCycleInstance(std::int32_t length) {
    TInstance instance = layeredCycleInstance(length);
    instance.Name = "noisy/L" + std::to_string(length);
    std::set<TEdge> seen;
    for (std::size_t i = 0; i < instance.Links.size(); ++i) {
        for (const std::int32_t t : instance.Links[i]) {
            seen.emplace(static_cast<std::int32_t>(i), t);
        }
    }
    // Pages 0 and 120 share a layer for every layer count up to 6.
    link(instance.Links, seen, 0, 120);
    return instance;
}

// Large sparse structures near the threshold: a random connected structure of 20-40 vertices
// with about as many links as make one occurrence expected (1.5-1.7 a vertex) against a random
// site of 200-1,000 pages with about 9.5 links a page.
TInstance sparseInstance(int index) {
    std::mt19937 random(static_cast<std::uint32_t>(7000 + index));
    const std::int32_t sizes[] = {200, 295, 400, 500, 650, 800, 1000};
    const std::int32_t n = sizes[index % 7];
    const double p = 9.5 / n;
    TInstance instance;
    linkAtRandom(random, n, p, instance);
    instance.K = 20 + (index * 11) % 21;
    structureAtThreshold(random, n, p, index, instance);
    instance.Name = "sparse/" + std::to_string(index) + "/n" + std::to_string(n) + "/k" +
                    std::to_string(instance.K) + "/e" + std::to_string(instance.Edges.size());
    degreeMinima(instance);
    return instance;
}

void addWalkFamilies(std::vector<TInstance>& all) {
    for (std::int32_t length = 7; length <= 30; ++length) {
        all.push_back(layeredCycleInstance(length));
    }
    for (const std::int32_t length : {9, 11, 13, 15}) {
        all.push_back(noisyCycleInstance(length));
    }
    for (int i = 0; i < 16; ++i) {
        all.push_back(sparseInstance(i));
    }
}

std::vector<TInstance> instances() {
    std::vector<TInstance> all;
    for (int i = 0; i < 8; ++i) {
        all.push_back(randomInstance(i));
    }
    for (int i = 0; i < 6; ++i) {
        all.push_back(webInstance(i));
    }
    for (int i = 0; i < 6; ++i) {
        all.push_back(cliqueInstance(i));
    }
    for (int i = 0; i < 5; ++i) {
        all.push_back(cycleInstance(i));
    }
    for (int i = 0; i < 3; ++i) {
        all.push_back(plantedInstance(i));
    }
    addWalkFamilies(all);
    return all;
}

// The families of the subgraph-isomorphism literature, each graph made undirected (every edge a
// link both ways, as a site read with undirected links holds it, and each pattern edge one step)
// or directed (each edge one way, a fifth of them both ways), each pattern a planted one:
// - scalefree: targets grown by preferential attachment, 150-300 pages with 16-44 links a page
//   both ways, patterns of 20-90 % of the pages: the pattern the pages' induced graph with a few
//   edges fewer (contained) or more (mostly not); at 90 % of 300 pages the dense near-size case;
// - bounded: random graphs of maximum degree 3-10 on 80-130 pages, patterns of 50-100 vertices;
// - mesh: 2D grids of 300-3,700 pages with a twentieth of their edges missing and as many
//   diagonals added, patterns of a window of about 160 pages;
// - erdos: random graphs of 100-400 pages at 1-10 % density, patterns of 20-90 % of the pages.
// A pattern "minus" drops a few edges of the planted one, a pattern "plus" adds a few between its
// vertices that the site does not join there: planted, minus is contained, plus usually not.
using TUndirected = std::set<TEdge>; // a < b

void addEdge(TUndirected& edges, std::int32_t a, std::int32_t b) {
    if (a != b) {
        edges.emplace(std::min(a, b), std::max(a, b));
    }
}

// Grown by preferential attachment: each new page joins links distinct older pages, drawn by
// degree (an end of a random edge), the first links + 1 pages joined in a clique.
TUndirected preferentialGraph(std::mt19937& random, std::int32_t n, std::int32_t links) {
    TUndirected edges;
    std::vector<std::int32_t> ends;
    for (std::int32_t a = 0; a <= links; ++a) {
        for (std::int32_t b = a + 1; b <= links; ++b) {
            addEdge(edges, a, b);
            ends.insert(ends.end(), {a, b});
        }
    }
    for (std::int32_t v = links + 1; v < n; ++v) {
        std::set<std::int32_t> chosen;
        while (std::ssize(chosen) < links) {
            chosen.insert(ends[random() % ends.size()]);
        }
        for (const std::int32_t u : chosen) {
            addEdge(edges, u, v);
            ends.insert(ends.end(), {u, v});
        }
    }
    return edges;
}

// Random edges between pages that both have fewer than valence, until no more fit.
TUndirected boundedGraph(std::mt19937& random, std::int32_t n, std::int32_t valence) {
    TUndirected edges;
    std::vector<std::int32_t> degree(static_cast<std::size_t>(n), 0);
    std::uniform_int_distribution<std::int32_t> page(0, n - 1);
    for (std::int32_t tries = 0; tries < 40 * n * valence; ++tries) {
        const std::int32_t a = page(random);
        const std::int32_t b = page(random);
        auto& da = degree[static_cast<std::size_t>(a)];
        auto& db = degree[static_cast<std::size_t>(b)];
        if (a != b && da < valence && db < valence &&
            edges.emplace(std::min(a, b), std::max(a, b)).second) {
            ++da;
            ++db;
        }
    }
    return edges;
}

// A width x height grid, a twentieth of its edges left out and as many diagonals put in.
TUndirected meshGraph(std::mt19937& random, std::int32_t width, std::int32_t height) {
    TUndirected edges;
    std::bernoulli_distribution irregular(0.05);
    auto at = [width](std::int32_t x, std::int32_t y) { return y * width + x; };
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            if (x + 1 < width && !irregular(random)) {
                addEdge(edges, at(x, y), at(x + 1, y));
            }
            if (y + 1 < height && !irregular(random)) {
                addEdge(edges, at(x, y), at(x, y + 1));
            }
            if (x + 1 < width && y + 1 < height && irregular(random)) {
                addEdge(edges, at(x, y), at(x + 1, y + 1));
            }
        }
    }
    return edges;
}

TUndirected erdosGraph(std::mt19937& random, std::int32_t n, double p) {
    TUndirected edges;
    std::bernoulli_distribution has(p);
    for (std::int32_t a = 0; a < n; ++a) {
        for (std::int32_t b = a + 1; b < n; ++b) {
            if (has(random)) {
                addEdge(edges, a, b);
            }
        }
    }
    return edges;
}

enum class TVariant { Minus, Plus };

// The site of the graph, and the pattern on the pages chosen (renumbered at random, in the order
// chosen): the links among them, change edges fewer (Minus) or more (Plus). Undirected, every edge
// is a link both ways and one step of the pattern; directed, an edge goes one way at random, a
// fifth of the edges both ways. The minima are each vertex's pattern degree (both ways counted
// once where undirected).
TInstance plantedPattern(std::mt19937& random, std::string name, std::int32_t n,
                         const TUndirected& graph, const std::vector<std::int32_t>& chosen,
                         bool undirected, TVariant variant, std::int32_t change) {
    TInstance instance;
    instance.Name = std::move(name);
    instance.Links.resize(static_cast<std::size_t>(n));
    std::set<TEdge> links;
    for (const auto& [a, b] : graph) {
        const auto way = undirected ? 0 : random() % 10; // 0, 1: both ways
        if (way < 2 || way % 2 == 0) {
            links.emplace(a, b);
        }
        if (way < 2 || way % 2 == 1) {
            links.emplace(b, a);
        }
    }
    for (const auto& [a, b] : links) {
        instance.Links[static_cast<std::size_t>(a)].push_back(b);
    }
    for (auto& row : instance.Links) {
        std::shuffle(row.begin(), row.end(), random);
    }
    const auto k = static_cast<std::int32_t>(chosen.size());
    std::vector<std::int32_t> vertexOf(static_cast<std::size_t>(n), -1);
    std::vector<std::int32_t> numbers(chosen.size());
    std::iota(numbers.begin(), numbers.end(), 0);
    std::shuffle(numbers.begin(), numbers.end(), random);
    for (std::int32_t i = 0; i < k; ++i) {
        vertexOf[static_cast<std::size_t>(chosen[static_cast<std::size_t>(i)])] =
            numbers[static_cast<std::size_t>(i)];
    }
    std::vector<TEdge> edges;
    std::set<TEdge> joined; // pattern pairs, both orders
    for (const auto& [a, b] : links) {
        const std::int32_t u = vertexOf[static_cast<std::size_t>(a)];
        const std::int32_t w = vertexOf[static_cast<std::size_t>(b)];
        if (u != -1 && w != -1) {
            joined.emplace(u, w);
            joined.emplace(w, u);
            if (!undirected || a < b) {
                edges.emplace_back(u, w);
            }
        }
    }
    std::shuffle(edges.begin(), edges.end(), random);
    if (variant == TVariant::Minus) {
        edges.resize(edges.size() -
                     std::min<std::size_t>(edges.size(), static_cast<std::size_t>(change)));
    } else {
        std::uniform_int_distribution<std::int32_t> vertex(0, k - 1);
        for (std::int32_t added = 0, tries = 0; added < change && tries < 100000; ++tries) {
            const std::int32_t u = vertex(random);
            const std::int32_t w = vertex(random);
            if (u != w && joined.emplace(u, w).second) {
                joined.emplace(w, u);
                edges.emplace_back(u, w);
                ++added;
            }
        }
    }
    instance.K = k;
    instance.Edges = edges;
    degreeMinima(instance);
    if (undirected) {
        for (std::size_t v = 0; v < static_cast<std::size_t>(k); ++v) {
            instance.MinOut[v] += instance.MinIn[v];
            instance.MinIn[v] = instance.MinOut[v];
        }
    }
    return instance;
}

// fraction of the n pages, drawn at random.
std::vector<std::int32_t> somePages(std::mt19937& random, std::int32_t n, double fraction) {
    std::vector<std::int32_t> pages(static_cast<std::size_t>(n));
    std::iota(pages.begin(), pages.end(), 0);
    std::shuffle(pages.begin(), pages.end(), random);
    pages.resize(static_cast<std::size_t>(std::lround(fraction * n)));
    return pages;
}

std::string variantName(bool undirected, TVariant variant) {
    return std::string(undirected ? "/u" : "/d") +
           (variant == TVariant::Minus ? "/minus" : "/plus");
}

// Each family's instances, i running over its sizes; the same i gives the same graph in all four
// variants.
TInstance scaleFreeInstance(int i, bool undirected, TVariant variant) {
    const std::int32_t sizes[] = {150, 200, 300, 300, 300, 300};
    const std::int32_t attach[] = {8, 12, 20, 22, 22, 22};
    const double fractions[] = {0.2, 0.5, 0.7, 0.9, 0.9, 0.9};
    std::mt19937 random(static_cast<std::uint32_t>(8000 + i));
    const std::int32_t n = sizes[i % 6];
    const TUndirected graph = preferentialGraph(random, n, attach[i % 6]);
    const double fraction = fractions[i % 6];
    return plantedPattern(random,
                          "scalefree/" + std::to_string(i) + "/n" + std::to_string(n) + "/f" +
                              std::to_string(std::lround(100 * fraction)) +
                              variantName(undirected, variant),
                          n, graph, somePages(random, n, fraction), undirected, variant, 3);
}

TInstance boundedInstance(int i, bool undirected, TVariant variant) {
    std::mt19937 random(static_cast<std::uint32_t>(9000 + i));
    const std::int32_t n = 80 + 10 * (i % 6);
    const std::int32_t valence = 3 + (i * 5) % 8;
    const auto k = static_cast<std::int32_t>(std::min<std::int32_t>(100, 50 + (i * 13) % 51));
    const TUndirected graph = boundedGraph(random, n, valence);
    const double fraction = std::min(0.9, static_cast<double>(k) / n);
    return plantedPattern(random,
                          "bounded/" + std::to_string(i) + "/n" + std::to_string(n) + "/v" +
                              std::to_string(valence) + variantName(undirected, variant),
                          n, graph, somePages(random, n, fraction), undirected, variant, 2);
}

TInstance meshInstance(int i, bool undirected, TVariant variant) {
    const std::int32_t widths[] = {20, 30, 45, 61};
    const std::int32_t width = widths[i % 4];
    const std::int32_t height = i % 4 == 0 ? 15 : width;
    std::mt19937 random(static_cast<std::uint32_t>(10000 + i));
    const TUndirected graph = meshGraph(random, width, height);
    // A window of 13 x 12 pages somewhere in the grid.
    const std::int32_t x0 = static_cast<std::int32_t>(random() % (width - 12));
    const std::int32_t y0 = static_cast<std::int32_t>(random() % (height - 11));
    std::vector<std::int32_t> window;
    for (std::int32_t y = y0; y < y0 + 12; ++y) {
        for (std::int32_t x = x0; x < x0 + 13; ++x) {
            window.push_back(y * width + x);
        }
    }
    return plantedPattern(random,
                          "mesh/" + std::to_string(i) + "/n" + std::to_string(width * height) +
                              variantName(undirected, variant),
                          width * height, graph, window, undirected, variant, 2);
}

TInstance erdosInstance(int i, bool undirected, TVariant variant) {
    const std::int32_t sizes[] = {100, 200, 400};
    const double densities[] = {0.01, 0.03, 0.05, 0.1};
    const double fractions[] = {0.2, 0.4, 0.6, 0.9};
    std::mt19937 random(static_cast<std::uint32_t>(11000 + i));
    const std::int32_t n = sizes[i % 3];
    const double p = densities[i % 4];
    const TUndirected graph = erdosGraph(random, n, p);
    const double fraction = fractions[(i / 4) % 4];
    return plantedPattern(random,
                          "erdos/" + std::to_string(i) + "/n" + std::to_string(n) + "/p" +
                              std::to_string(std::lround(100 * p)) + "/f" +
                              std::to_string(std::lround(100 * fraction)) +
                              variantName(undirected, variant),
                          n, graph, somePages(random, n, fraction), undirected, variant, 3);
}

std::vector<TInstance> literatureInstances() {
    std::vector<TInstance> all;
    struct TFamily {
        TInstance (*Make)(int, bool, TVariant);
        int Count;
    };
    for (const TFamily family : {TFamily{scaleFreeInstance, 6}, TFamily{boundedInstance, 6},
                                 TFamily{meshInstance, 4}, TFamily{erdosInstance, 12}}) {
        for (int i = 0; i < family.Count; ++i) {
            for (const bool undirected : {true, false}) {
                for (const TVariant variant : {TVariant::Minus, TVariant::Plus}) {
                    all.push_back(family.Make(i, undirected, variant));
                }
            }
        }
    }
    return all;
}

// The kinds of instance whose searches stop at the cap, at growing sizes with the rest held,
// undirected: scale-free sites of 12 links a page with patterns of half their pages, and random
// graphs at 5 % density with patterns of a fifth. The same size gives the same graph in both
// variants.
std::vector<TInstance> growthInstances() {
    struct TKind {
        const char* Name;
        const char* Held; // the density where it is not the links a page, the pattern's share
        std::int32_t Smallest, Largest, Step;
        std::uint32_t Seed;
        double Fraction;
        TUndirected (*Graph)(std::mt19937&, std::int32_t);
    };
    const TKind kinds[] = {
        {"scalefree", "/f50", 100, 200, 25, 12000, 0.5,
         [](std::mt19937& random, std::int32_t n) { return preferentialGraph(random, n, 12); }},
        {"erdos", "/p5/f20", 100, 400, 50, 13000, 0.2,
         [](std::mt19937& random, std::int32_t n) { return erdosGraph(random, n, 0.05); }},
    };
    std::vector<TInstance> all;
    for (const TVariant variant : {TVariant::Minus, TVariant::Plus}) {
        for (const TKind& kind : kinds) {
            for (std::int32_t n = kind.Smallest; n <= kind.Largest; n += kind.Step) {
                std::mt19937 random(kind.Seed + static_cast<std::uint32_t>(n));
                const TUndirected graph = kind.Graph(random, n);
                all.push_back(plantedPattern(random,
                                             std::string(kind.Name) + "/n" + std::to_string(n) +
                                                 kind.Held + variantName(true, variant),
                                             n, graph, somePages(random, n, kind.Fraction), true,
                                             variant, 3));
            }
        }
    }
    return all;
}

std::vector<TInstance> motifInstances() {
    std::vector<TInstance> all;
    for (int i = 0; i < 16; ++i) {
        all.push_back(motifInstance(i));
    }
    return all;
}

kj::TSites sitesOf(const TInstance& instance) {
    // The decider reads the rows and the in-degrees only; the matrix is left out.
    kj::TSites sites;
    sites.Links = instance.Links;
    sites.Count = static_cast<std::int32_t>(instance.Links.size());
    sites.InDegree.assign(instance.Links.size(), 0);
    for (const auto& row : instance.Links) {
        for (const std::int32_t t : row) {
            ++sites.InDegree[static_cast<std::size_t>(t)];
        }
    }
    return sites;
}

// Every link its own path, the first step's vertex the first link's source; or the links as one
// path, as the walk of a path family meets them.
std::string structureBytes(const TInstance& instance) {
    std::vector<std::int32_t> list;
    if (instance.OnePath) {
        list.push_back(instance.Edges.front().first);
    }
    for (const auto& [a, b] : instance.Edges) {
        if (instance.OnePath) {
            list.push_back(b);
        } else {
            list.insert(list.end(), {a, b, -1});
        }
    }
    return kj::structureFileBytes(instance.K, instance.MinOut, instance.MinIn, "B", list);
}

std::unique_ptr<kj::TStructure> structureOf(const TInstance& instance) {
    return kj::TStructure::fromBytes(structureBytes(instance), "b.stf");
}

std::map<std::string, bool>& decided() {
    static std::map<std::string, bool> answers;
    return answers;
}

void decide(benchmark::State& state, const TInstance& instance) {
    const kj::TSites sites = sitesOf(instance);
    const auto structure = structureOf(instance);
    std::vector<std::int32_t> placement;
    bool contained = false;
    std::size_t extra = 0;
    kj::TDeciderStatistics statistics;
    for (auto _ : state) {
        const std::size_t before = liveBytes;
        peakBytes = before;
        contained = kj::decideStructure(*structure, sites, placement, nullptr, statistics);
        extra = std::max(extra, peakBytes - before);
    }
    decided()[instance.Name] = contained;
    state.counters["contained"] = contained ? 1 : 0;
    // The search's own counts, the same every run: a regression shows as more nodes.
    state.counters["nodes"] = static_cast<double>(statistics.Nodes);
    state.counters["failures"] = static_cast<double>(statistics.Failures);
    state.counters["propagations"] = static_cast<double>(statistics.Propagations);
    state.counters["restarts"] = static_cast<double>(statistics.Restarts);
    state.counters["pages"] = static_cast<double>(instance.Links.size());
    state.counters["vertices"] = instance.K;
    state.counters["own_MiB"] = static_cast<double>(extra) / (1024.0 * 1024.0);
}

struct TCapped {};

// The machine is shared: the cap counts the processor time of this thread, not the clock.
double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A progress that stops the work it watches once it has run past seconds of processor time.
kj::TProgress cappedProgress(double seconds) {
    const double deadline = cpuSeconds() + seconds;
    kj::TProgress progress(
        [deadline](const kj::TProgress&) {
            if (cpuSeconds() > deadline) {
                throw TCapped{};
            }
        },
        std::chrono::steady_clock::duration::zero());
    return progress;
}

// The literature's families, with the decider capped like VF2: a capped run reports capped = 1.
// A planted pattern (minus) must be found.
void decideCapped(benchmark::State& state, const TInstance& instance) {
    const kj::TSites sites = sitesOf(instance);
    const auto structure = structureOf(instance);
    std::vector<std::int32_t> placement;
    bool contained = false;
    bool capped = false;
    kj::TDeciderStatistics statistics;
    for (auto _ : state) {
        kj::TProgress progress = cappedProgress(VF2CapSeconds);
        progress.begin(kj::TProgress::TWork::Searching);
        try {
            contained = kj::decideStructure(*structure, sites, placement, &progress, statistics);
        } catch (const TCapped&) {
            capped = true;
            // The search's statistics end with it: of a capped run only the pages tried are
            // known, one step of progress each.
            statistics = kj::TDeciderStatistics{};
            statistics.Nodes = progress.done();
        }
    }
    state.counters["contained"] = contained ? 1 : 0;
    state.counters["capped"] = capped ? 1 : 0;
    state.counters["nodes"] = static_cast<double>(statistics.Nodes);
    state.counters["failures"] = static_cast<double>(statistics.Failures);
    state.counters["propagations"] = static_cast<double>(statistics.Propagations);
    state.counters["pages"] = static_cast<double>(instance.Links.size());
    state.counters["vertices"] = instance.K;
    state.counters["edges"] = static_cast<double>(instance.Edges.size());
    state.counters["degree_pruned"] = static_cast<double>(statistics.DegreePruned);
    state.counters["path_pruned"] = static_cast<double>(statistics.PathPruned);
    state.counters["hall_pruned"] = static_cast<double>(statistics.HallPruned);
    if (!capped && !contained && instance.Name.find("/minus") != std::string::npos) {
        state.SkipWithError("a planted pattern was not found");
    }
}

// The walk to its end, its lines made and dropped; it asks the matrix, which it is given
// beforehand, outside the time.
void walk(benchmark::State& state, const TInstance& instance) {
    kj::TSites sites = sitesOf(instance);
    sites.InDegree.assign(sites.InDegree.size(), 0);
    sites.Files = std::make_unique<kj::TStringList>(); // the trace's lines name the pages
    for (std::int32_t page = 0; page < sites.Count; ++page) {
        sites.Files->add("p" + std::to_string(page) + ".html");
    }
    kj::prepareMatrix(sites, sites.Count);
    kj::linksIntoMatrix(sites, false);
    const auto structure = structureOf(instance);
    kj::TDiscardTrace trace;
    bool contained = false;
    for (auto _ : state) {
        contained = kj::ContainsStructure(*structure, sites, kj::TSearchMode::Walk, trace);
    }
    state.counters["contained"] = contained ? 1 : 0;
    const auto answer = decided().find(instance.Name);
    if (answer != decided().end() && answer->second != contained) {
        state.SkipWithError("the walk and the decider disagree");
    }
}

// VF2 stops at the first occurrence, or with every counts them all.
std::map<std::string, std::string>& counted() {
    static std::map<std::string, std::string> counts;
    return counts;
}

// Counting gets the same cap as VF2: a progress that looks at the processor time whenever it
// looks at the clock stops a count that has run past it, which reports capped = 1 and the
// placements counted so far.
void count(benchmark::State& state, const TInstance& instance) {
    const kj::TSites sites = sitesOf(instance);
    const auto structure = structureOf(instance);
    kj::TPlacementCount placements;
    bool capped = false;
    double sofar = 0;
    for (auto _ : state) {
        kj::TProgress progress = cappedProgress(VF2CapSeconds);
        progress.begin(kj::TProgress::TWork::Counting);
        try {
            placements = kj::countPlacements(*structure, sites, &progress);
        } catch (const TCapped&) {
            capped = true;
            sofar = static_cast<double>(progress.done());
        }
    }
    if (!capped) {
        counted()[instance.Name] = placements.str();
    }
    state.counters["count"] = capped ? sofar : placements.convert_to<double>();
    state.counters["capped"] = capped ? 1 : 0;
    state.counters["pages"] = static_cast<double>(instance.Links.size());
    state.counters["vertices"] = instance.K;
}

using TGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::bidirectionalS>;

void vf2(benchmark::State& state, const TInstance& instance, bool every) {
    const auto n = static_cast<std::int32_t>(instance.Links.size());
    std::vector<std::int32_t> inDegree(static_cast<std::size_t>(n), 0);
    for (const auto& row : instance.Links) {
        for (const std::int32_t t : row) {
            ++inDegree[static_cast<std::size_t>(t)];
        }
    }
    TGraph small(static_cast<std::size_t>(instance.K));
    for (const auto& [a, b] : instance.Edges) {
        boost::add_edge(static_cast<std::size_t>(a), static_cast<std::size_t>(b), small);
    }
    const std::int32_t exempt = instance.Edges.front().first;
    bool contained = false;
    bool capped = false;
    std::uint64_t placements = 0;
    for (auto _ : state) {
        // Like the decider, VF2 starts from the rows: building its graph is part of its time.
        TGraph large(static_cast<std::size_t>(n));
        for (std::int32_t i = 0; i < n; ++i) {
            for (const std::int32_t t : instance.Links[static_cast<std::size_t>(i)]) {
                boost::add_edge(static_cast<std::size_t>(i), static_cast<std::size_t>(t), large);
            }
        }
        const double deadline = cpuSeconds() + VF2CapSeconds;
        std::size_t calls = 0;
        auto fits = [&](std::size_t v, std::size_t p) {
            if (++calls % 1024 == 0 && cpuSeconds() > deadline) {
                throw TCapped{};
            }
            if (static_cast<std::int32_t>(v) == exempt) {
                return true;
            }
            return inDegree[p] >= instance.MinIn[v] &&
                   static_cast<std::int32_t>(instance.Links[p].size()) >= instance.MinOut[v];
        };
        contained = false;
        placements = 0;
        auto found = [&](const auto&, const auto&) {
            contained = true;
            ++placements;
            return every;
        };
        try {
            boost::vf2_subgraph_mono(small, large, found, boost::vertex_order_by_mult(small),
                                     boost::vertices_equivalent(fits));
        } catch (const TCapped&) {
            capped = true;
        }
    }
    state.counters["contained"] = contained ? 1 : 0;
    state.counters["capped"] = capped ? 1 : 0;
    if (every) {
        state.counters["count"] = static_cast<double>(placements);
        const auto answer = counted().find(instance.Name);
        if (!capped && answer != counted().end() && answer->second != std::to_string(placements)) {
            state.SkipWithError("VF2 and the counting disagree");
        }
        return;
    }
    const auto answer = decided().find(instance.Name);
    if (!capped && answer != decided().end() && answer->second != contained) {
        state.SkipWithError("VF2 and the decider disagree");
    }
}

// One benchmark of instance, named prefix/instance's name; instance lives as long as the run.
void registerCase(const std::string& prefix, const TInstance& instance,
                  void (*run)(benchmark::State&, const TInstance&)) {
    benchmark::RegisterBenchmark(
        (prefix + "/" + instance.Name).c_str(),
        [&instance, run](benchmark::State& state) { run(state, instance); })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.2);
}

void vf2Decide(benchmark::State& state, const TInstance& instance) {
    vf2(state, instance, false);
}

void vf2Count(benchmark::State& state, const TInstance& instance) {
    vf2(state, instance, true);
}

} // namespace

// The undirected instances of the literature's families as sites and structure files, for the
// whole-process comparison: DIR/NAME/ (NAME the instance's name, "/" as "-") holds the pages
// 0.html ... with every link of the site, to be read with undirected links, and pattern.stf.
void writeInstances(const std::string& folder, const std::vector<TInstance>& instances) {
    for (const TInstance& instance : instances) {
        if (instance.Name.find("/u/") == std::string::npos) {
            continue;
        }
        std::string name = instance.Name;
        std::replace(name.begin(), name.end(), '/', '-');
        const std::filesystem::path site = std::filesystem::path(folder) / name;
        std::filesystem::create_directories(site);
        for (std::size_t p = 0; p < instance.Links.size(); ++p) {
            std::ofstream page(site / (std::to_string(p) + ".html"), std::ios::binary);
            page << "<html><body>\n";
            for (const std::int32_t t : instance.Links[p]) {
                page << "<a href=\"" << t << ".html\">" << t << "</a>\n";
            }
            page << "</body></html>\n";
        }
        std::ofstream(site / "pattern.stf", std::ios::binary) << structureBytes(instance);
    }
}

int main(int argc, char** argv) {
    static const std::vector<TInstance> All = instances();
    for (const TInstance& instance : All) {
        registerCase("decide", instance, decide);
        registerCase("vf2", instance, vf2Decide);
    }
    static const std::vector<TInstance> Paths = pathInstances();
    for (const TInstance& instance : Paths) {
        registerCase("decide", instance, decide);
        registerCase("walk", instance, walk);
        registerCase("vf2", instance, vf2Decide);
    }
    static const std::vector<TInstance> Literature = literatureInstances();
    if (const char* folder = std::getenv("KJ_WRITE_INSTANCES")) {
        writeInstances(folder, Literature);
        return 0;
    }
    for (const TInstance& instance : Literature) {
        registerCase("decide", instance, decideCapped);
    }
    static const std::vector<TInstance> Growth = growthInstances();
    for (const TInstance& instance : Growth) {
        registerCase("growth", instance, decideCapped);
    }
    static const std::vector<TInstance> Motifs = motifInstances();
    for (const auto* family : {&All, &Motifs}) {
        for (const TInstance& instance : *family) {
            registerCase("count", instance, count);
            registerCase("vf2count", instance, vf2Count);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
