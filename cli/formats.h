#pragma once

#include "types/sites.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The open formats of the command line beside its text lines: the link graph as GraphML and as
// JSON, the answers of a search as JSON. Names are bytes; they appear as the text a person would
// be shown (types/text.h), escaped for the format, so that every document is valid UTF-8.
namespace kj::cli {

enum class TFormat { Text, GraphMl, Json };

// The word of --format: text when absent. A format the command does not offer is a wrong call.
TFormat formatOf(const std::optional<std::string>& word, const std::vector<TFormat>& offered);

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
