/*
 * Turns a structure, and optionally the pages it was found on, into DOT text for drawing and into
 * a plain list of arrows. foundPages gathers page names and additional links from a placement;
 * structureDot then joins legend, vertices and arrows into one graph, while arrowList writes the
 * same steps as a sentence. Paths are counted from 0 inside and from 1 in what the reader sees,
 * and the path's number picks its colour in legend and arrows alike.
 */
#include "picture/structure_picture.h"

#include "picture/graph_picture.h"
#include "types/checked.h"
#include "types/messages.h"
#include "types/text.h"

#include <array>
#include <cassert>
#include <set>
#include <string_view>
#include <unordered_map>

namespace kj {

namespace {

// Told apart by colour-blind readers too (Okabe and Ito's palette, without its yellow, which
// vanishes on white).
constexpr std::array<std::string_view, 7> PathColours = {"#0072B2", "#D55E00", "#009E73", "#CC79A7",
                                                         "#E69F00", "#56B4E9", "#000000"};
constexpr std::string_view FaintColour = "#B0B0B0";

// Colours repeat after the seventh path: path 7 gives 7 % 7 = 0 and looks like path 0. The path
// must not be negative.
std::string_view colourOf(std::int32_t path) {
    return PathColours.at(static_cast<std::size_t>(path) % PathColours.size());
}

std::int32_t pathCount(const TStructure& structure) {
    std::int32_t paths = 0;
    for (const TPathStep* step = structure.FirstStep; step != nullptr; step = step->Next) {
        // The first step opens a path whether or not it is marked NewPath, and counts once if it
        // is. Three steps of which only the third is marked make two paths; no steps make none.
        if (step == structure.FirstStep || step->NewPath) {
            ++paths;
        }
    }
    return paths;
}

// The label stays unescaped, because nodes() passes it through dotString; escaping here as well
// would show doubled backslashes.
std::string vertexLabel(std::int32_t vertex, const TFoundPages* found) {
    std::string label = std::to_string(vertex);
    if (found != nullptr && !at(found->PageOf, vertex).empty()) {
        label += "\n" + at(found->PageOf, vertex);
    }
    return label;
}

// The minima beside the circle; the first step's vertex is exempt from them and says so.
std::string sideLabel(const TStructure& structure, std::int32_t vertex) {
    // Needs a structure with at least one step, as does nodes() for any vertex it writes.
    if (vertex == structure.FirstStep->Vertex) {
        return std::string(texts::StartVertex);
    }
    return texts::degreeMinima(at(structure.MinOutDegree, vertex),
                               at(structure.MinInDegree, vertex));
}

// A legend of the paths' colours under the picture, when there is more than one.
std::string legend(std::int32_t paths) {
    if (paths < 2) {
        return {};
    }
    // An HTML-like label, delimited by angle brackets instead of quotes, so dotString is not used
    // and the path names must be valid in it as they stand.
    std::string label = "label=<";
    // With nine paths only seven entries appear; the arrows then carry path numbers, since colour
    // alone no longer tells them apart.
    const std::int32_t shown = std::min<std::int32_t>(paths, count32(PathColours));
    for (std::int32_t path = 0; path < shown; ++path) {
        label.append("<font color=\"").append(colourOf(path)).append("\">\xE2\x94\x81 ");
        label.append(texts::pathName(path + 1)).append("</font>");
        label.append(path + 1 < shown ? "   " : "");
    }
    // The trailing comma lets structureDot append its next attribute directly; the empty legend
    // leaves that list just as valid.
    return label + ">, labelloc=b, ";
}

// Writes every vertex, even one in no step, which would be missing if nodes came only from the
// arrows.
std::string nodes(const TStructure& structure, const TFoundPages* found) {
    std::string out;
    for (std::int32_t vertex = 0; vertex < structure.VertexCount; ++vertex) {
        out.append("    ").append(std::to_string(vertex)).append(" [label=");
        out.append(dotString(vertexLabel(vertex, found)));
        const std::string side = sideLabel(structure, vertex);
        if (!side.empty()) {
            out.append(", xlabel=").append(dotString(side));
        }
        if (vertex == structure.FirstStep->Vertex) {
            out.append(", peripheries=2");
        }
        out.append("];\n");
    }
    return out;
}

std::string arrows(const TStructure& structure, const TFoundPages* found, bool numbered) {
    std::string out;
    // Thicker after a search, so that the steps stand out from the thin dashed links drawn among
    // them.
    const std::string_view width = found != nullptr ? "2.5" : "1.5";
    forEachArrow(structure, [&](std::int32_t from, std::int32_t to, std::int32_t path) {
        out.append("    ").append(std::to_string(from)).append(" -> ").append(std::to_string(to));
        out.append(" [color=\"").append(colourOf(path)).append("\", penwidth=").append(width);
        if (numbered) {
            out.append(", label=").append(dotString(std::to_string(path + 1)));
        }
        out.append("];\n");
    });
    if (found != nullptr) {
        // The pages' other links among themselves, faint, and kept out of the ranks so that the
        // structure keeps its shape.
        for (const auto& [from, to] : found->OtherLinks) {
            out.append("    ").append(std::to_string(from)).append(" -> ");
            out.append(std::to_string(to)).append(" [color=\"").append(FaintColour);
            out.append("\", style=dashed, constraint=false");
            // An undirected link is listed once for both directions, so its arrowhead is dropped.
            out.append(found->Undirected ? ", dir=none];\n" : "];\n");
        }
    }
    return out;
}

} // namespace

TFoundPages foundPages(const TStructure& structure, const TSites& sites,
                       const std::vector<std::int32_t>& placement, bool undirected) {
    assert(count32(placement) == structure.VertexCount);
    TFoundPages found;
    found.Undirected = undirected;
    // The placement turned round, from page to vertex, to translate link targets below. emplace
    // keeps the first entry, so of two vertices on one page the lower would stay.
    std::unordered_map<std::int32_t, std::int32_t> vertexOn;
    for (std::int32_t vertex = 0; vertex < structure.VertexCount; ++vertex) {
        const std::int32_t page = at(placement, vertex);
        found.PageOf.push_back(page < 0 ? std::string() : (*sites.Files)[page]);
        if (page >= 0) {
            vertexOn.emplace(page, vertex);
        }
    }
    std::set<std::pair<std::int32_t, std::int32_t>> stepped;
    forEachArrow(structure, [&](std::int32_t from, std::int32_t to, std::int32_t) {
        stepped.emplace(from, to);
        // An undirected step covers its link from both ends. With a step 2 -> 1, the row of vertex
        // 1's page also leads to 2; without the reversed pair, (1, 2) would be drawn again as an
        // additional link.
        if (undirected) {
            stepped.emplace(to, from);
        }
    });
    for (const auto& [page, from] : vertexOn) {
        for (const std::int32_t target : at(sites.Links, page)) {
            // Targets that hold no vertex are dropped. With undirected links between vertices 0
            // and 3, the pair is kept as (0, 3) from 0's row and skipped from 3's, because 0 < 3.
            const auto other = vertexOn.find(target);
            // Undirected rows hold each link from both ends: the pair is taken from its lower one.
            if (other == vertexOn.end() || stepped.contains({from, other->second}) ||
                (undirected && other->second < from)) {
                continue;
            }
            found.OtherLinks.emplace_back(from, other->second);
        }
    }
    // The hash map is walked in no defined order; sorting gives the same DOT text for the same
    // input.
    std::sort(found.OtherLinks.begin(), found.OtherLinks.end());
    return found;
}

bool structureFitsInPicture(const TStructure& structure) {
    return fitsInPicture(structure.VertexCount, structure.stepCount());
}

// found must come from the same structure, since its page names are looked up by vertex number.
std::string structureDot(const TStructure& structure, const TFoundPages* found) {
    assert(found == nullptr || count32(found->PageOf) == structure.VertexCount);
    const std::int32_t paths = pathCount(structure);
    std::string out = "digraph structure {\n";
    out.append("    graph [").append(legend(paths));
    // forcelabels makes Graphviz place the xlabels from nodes() even where they overlap something.
    out.append("fontname=\"DejaVu Sans\", fontsize=11, forcelabels=true, pad=0.2, nodesep=0.5];\n");
    out.append("    node [fontname=\"DejaVu Sans\", fontsize=12, ");
    out.append(found != nullptr ? "shape=ellipse, " : "shape=circle, ");
    out.append("style=filled, fillcolor=\"#F2F2F2\", color=\"#404040\"];\n");
    out.append("    edge [fontname=\"DejaVu Sans\", fontsize=10, arrowsize=0.8];\n");
    out.append(nodes(structure, found));
    // Seven paths still have a colour each and stay unnumbered; from eight on, every step's arrow
    // is labelled.
    out.append(arrows(structure, found, paths > count32(PathColours)));
    out.append("}\n");
    return out;
}

std::string arrowList(const TStructure& structure, const TFoundPages* found) {
    const auto named = [found](std::int32_t vertex) {
        std::string name = std::to_string(vertex);
        if (found != nullptr && !at(found->PageOf, vertex).empty()) {
            // showText alone, without dotString: this text is read as it is and never parsed as
            // DOT.
            name.append(" (").append(showText(at(found->PageOf, vertex))).append(")");
        }
        return name;
    };
    std::string list;
    // The path number is ignored, so a change of path shows only in the vertices: 0 to 1 followed
    // by 2 to 3 is listed like any other two arrows.
    forEachArrow(structure, [&](std::int32_t from, std::int32_t to, std::int32_t) {
        list.append(list.empty() ? "" : ", ").append(named(from)).append(" \xE2\x86\x92 ");
        list.append(named(to));
    });
    return list;
}

} // namespace kj
