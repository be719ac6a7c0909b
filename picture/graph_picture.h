#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Pictures of graphs written in Graphviz's DOT language, laid out and rendered by Graphviz's
// library: no program on PATH is needed, and no layout is our own.
namespace kj {

// The bytes as shown text in a quoted DOT string, quotes included.
std::string dotString(std::string_view bytes);

enum class TPictureFormat : std::uint8_t { Svg, Png };

struct TPicture {
    std::string Bytes; // the SVG document or the PNG file
    // What the layout drew, for those who check the picture without reading it.
    std::int32_t Nodes = 0;
    std::int32_t Edges = 0;
};

// Whether a graph of so many nodes and edges can be drawn legibly, in seconds. Each caller
// refuses a larger one in its own words before it draws.
bool fitsInPicture(std::int64_t nodes, std::int64_t edges);

// The graph of the DOT text laid out and rendered: in ranks by dot where that is quick, by sfdp's
// forces where ranks would take minutes. A text Graphviz does not read, or a graph it cannot lay
// out, is an error of the system.
TPicture drawDot(std::string_view dot, TPictureFormat format);

} // namespace kj
