#pragma once

#include "picture/graph_picture.h"
#include "types/sites.h"
#include "types/structure.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The open formats of the command line beside its text lines: the link graph as GraphML, as JSON
// and as Graphviz DOT, the answers of a search as JSON. Names are bytes; they appear as the text a
// person would be shown (types/text.h), escaped for the format, so that every document is valid
// UTF-8.
namespace kj::cli {

enum class TFormat { Text, GraphMl, Json, Dot, Svg, Png };

// The word of --format: text when absent. A format the command does not offer is a wrong call.
TFormat formatOf(const std::optional<std::string>& word, const std::vector<TFormat>& offered);

// The picture format of --format svg or png.
TPictureFormat pictureFormatOf(TFormat format);

// The bytes as shown text, escaped as XML character data (also safe inside attribute values).
// Characters that XML 1.0 cannot hold at all (the C0 controls other than tab, line feed and
// carriage return, U+FFFE, U+FFFF) become U+FFFD; the others that a reader would alter or hide
// are character references.
std::string xmlText(std::string_view bytes);
// The bytes as shown text in a JSON string, quotes included; control characters are escaped.
std::string jsonString(std::string_view bytes);

// Pages are nodes "n<page>" with their name as the data "name", links directed edges; with
// undirected links the graph is undirected and each edge appears once.
std::string siteGraphMl(const TSites& sites, bool undirected);
// What a placement marks in the drawn graph: the vertex on each page (-1 for none) and the links
// the steps use, as (from, to) with from <= to when links are undirected.
struct THighlight {
    std::vector<std::int32_t> VertexOn;
    std::set<std::pair<std::int32_t, std::int32_t>> Links;
};
// Nothing marked when there is no structure or no placement.
THighlight highlightOf(const TStructure* structure, const std::vector<std::int32_t>& placement,
                       std::int32_t pageCount, bool undirected);

// How many links siteDot draws: each undirected edge once.
std::int64_t drawnLinkCount(const TSites& sites, bool undirected);

// Pages are nodes numbered as in the site, labelled with their name, and with their vertex when
// they are marked; with undirected links the graph is undirected and each edge appears once.
std::string siteDot(const TSites& sites, bool undirected, const THighlight& highlight);

// networkx's node-link form: nodes with id (the page number), name and inDegree, links with
// source and target, the same list under "links" and under "edges"; with undirected links each
// link appears once.
std::string siteJson(const TSites& sites, bool undirected);

// The answers of a search as one JSON object, made one answer at a time, so that a long search
// shows each answer when it is found.
class TSearchJson {
public:
    // placement: the page of every vertex (-1 for none) when it is to be shown, else nullptr;
    // count: the number of placements in decimal digits when it is to be shown, else nullptr
    // (a JSON number of any size: networkx's Python reads it exactly).
    std::string answer(std::string_view fileName, std::string_view structureName, bool contained,
                       const std::vector<std::int32_t>* placement, const TSites& sites,
                       const std::string* count = nullptr);
    std::string end() const;

private:
    bool begun_ = false;
};

} // namespace kj::cli
