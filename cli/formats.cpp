/*
 * Turns a site's link graph into GraphML, DOT or JSON text and search results into a JSON document
 * built piece by piece. Page names for XML and JSON pass through one shared walk over UTF-8 text,
 * escaped, which leaves it to a callback per format how a delicate character is written. The graph
 * writers and the link counter share forEachLink, so they agree on which links exist and in which
 * direction a pair is given. highlightOf prepares the marks that siteDot looks up, and therefore
 * has to store its pairs in that same direction.
 */
#include "cli/formats.h"

#include "cli/args.h"
#include "types/checked.h"
#include "types/messages.h"
#include "types/text.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <utility>

namespace kj::cli {

namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD"; // U+FFFD

// Gives two lower-case digits for the low eight bits and ignores higher ones, so 0x28 becomes "28"
// and 5 becomes "05".
std::string hexByte(unsigned value) {
    constexpr std::string_view Digits = "0123456789abcdef";
    return {Digits[(value >> 4U) & 0xFU], Digits[value & 0xFU]};
}

// Walks shown text (valid UTF-8) and hands every character that needs care to special as its
// code point, the bytes of every other character to out unchanged. The characters that can need
// care are the C0 controls and the ASCII specials, DEL, the C1 controls (C2 80 … C2 9F),
// U+2028, U+2029 (E2 80 A8/A9), U+FFFE and U+FFFF (EF BF BE/BF).
template <typename Special> std::string escaped(std::string_view bytes, Special special) {
    // The byte patterns below rely on valid UTF-8, so the raw bytes are converted first and not
    // looked at again.
    const std::string shown = showText(bytes);
    std::string out;
    out.reserve(shown.size());
    const auto byteAt = [&shown](std::size_t i) {
        // Reading past the end yields 0, so the lookahead needs no length checks. The cast matters
        // where char is signed: byte C2 would otherwise be negative and never equal 0xC2U.
        return i < shown.size() ? static_cast<unsigned char>(shown[i]) : 0U;
    };
    for (std::size_t i = 0; i < shown.size();) {
        const unsigned lead = byteAt(i);
        if (lead < 0x80U) {
            // Plain letters and digits arrive here too, so special has to append every character
            // it wants kept.
            special(out, char32_t{lead});
            ++i;
        } else if (lead == 0xC2U && byteAt(i + 1) <= 0x9FU) {
            // For this range the second byte equals the code point: C2 85 is U+0085. From C2 A0
            // on, characters are copied unchanged by the last branch.
            special(out, char32_t{byteAt(i + 1)});
            i += 2;
        } else if (lead == 0xE2U && byteAt(i + 1) == 0x80U &&
                   (byteAt(i + 2) == 0xA8U || byteAt(i + 2) == 0xA9U)) {
            // The low six bits of the third byte complete the code point: A8 & 3F = 28, giving
            // U+2028.
            special(out, char32_t{0x2000U + (byteAt(i + 2) & 0x3FU)});
            i += 3;
        } else if (lead == 0xEFU && byteAt(i + 1) == 0xBFU &&
                   (byteAt(i + 2) == 0xBEU || byteAt(i + 2) == 0xBFU)) {
            // Likewise BE & 3F = 3E, and FFC0 + 3E = FFFE.
            special(out, char32_t{0xFFC0U + (byteAt(i + 2) & 0x3FU)});
            i += 3;
        } else {
            // Any other character: its lead byte and the continuation bytes after it.
            out += shown[i];
            // Steps over the lead byte first, so the outer loop advances even when no continuation
            // byte follows.
            for (++i; i < shown.size() && (byteAt(i) & 0xC0U) == 0x80U; ++i) {
                out += shown[i];
            }
        }
    }
    return out;
}

void appendUtf8Of(std::string& out, char32_t c) {
    // Only the code points that escaped() hands over: below U+0800, or U+20xx, U+FFxx.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0U | (c >> 6U));
        out += static_cast<char>(0x80U | (c & 0x3FU));
    } else {
        // Three-byte form, six bits in each of the last two bytes: U+2028 becomes E2 80 A8.
        out += static_cast<char>(0xE0U | (c >> 12U));
        out += static_cast<char>(0x80U | ((c >> 6U) & 0x3FU));
        out += static_cast<char>(0x80U | (c & 0x3FU));
    }
}

std::string pageId(std::int32_t page) {
    return "n" + std::to_string(page);
}

// Each link once; with undirected links the rows hold every edge from both ends.
template <typename Visit> void forEachLink(const TSites& sites, bool undirected, Visit visit) {
    for (std::int32_t i = 0; i < sites.Count; ++i) {
        for (const std::int32_t target : at(sites.Links, i)) {
            // Link 2–5 stands in row 2 and in row 5, and only row 2 passes, giving (2, 5). A
            // page's link to itself passes as well, because equality is allowed. This depends on
            // the rows being symmetric: an edge held only in the row of its larger end would be
            // lost.
            if (!undirected || target >= i) {
                visit(i, target);
            }
        }
    }
}

} // namespace

TFormat formatOf(const std::optional<std::string>& word, const std::vector<TFormat>& offered) {
    if (!word) {
        return TFormat::Text;
    }
    constexpr std::array<std::pair<std::string_view, TFormat>, 6> Names = {{
        {"text", TFormat::Text},
        {"graphml", TFormat::GraphMl},
        {"json", TFormat::Json},
        {"dot", TFormat::Dot},
        {"svg", TFormat::Svg},
        {"png", TFormat::Png},
    }};
    for (const auto& [name, format] : Names) {
        // A known format that the command does not offer falls through to the same error as an
        // unknown word. The comparison is exact, so "SVG" is not accepted.
        if (*word == name && std::find(offered.begin(), offered.end(), format) != offered.end()) {
            return format;
        }
    }
    throw TUsageError(texts::unknownFormat(*word));
}

TPictureFormat pictureFormatOf(TFormat format) {
    // With assertions compiled out, any format other than Png comes back as Svg.
    assert(format == TFormat::Svg || format == TFormat::Png);
    return format == TFormat::Png ? TPictureFormat::Png : TPictureFormat::Svg;
}

std::string xmlText(std::string_view bytes) {
    return escaped(bytes, [](std::string& out, char32_t c) {
        switch (c) {
        case '&':
            out += "&amp;";
            return;
        case '<':
            out += "&lt;";
            return;
        case '>':
            out += "&gt;";
            return;
        case '"':
            out += "&quot;";
            return;
        case '\'':
            out += "&apos;";
            return;
        // Caught here because the default path would write these two out as they are.
        case 0xFFFE:
        case 0xFFFF:
            out += Replacement;
            return;
        default:
            break;
        }
        // Has to precede the test for c < 0x20, which would replace tab, line feed and carriage
        // return with U+FFFD. DEL becomes "&#127;" and U+0085 becomes "&#133;".
        if (c == '\t' || c == '\n' || c == '\r' || (c >= 0x7F && c <= 0x9F)) {
            // A reader would turn a carriage return into a line feed and tabs and line breaks
            // in attributes into spaces; references keep them.
            out += "&#" + std::to_string(static_cast<std::uint32_t>(c)) + ";";
        } else if (c < 0x20) {
            out += Replacement;
        } else {
            appendUtf8Of(out, c);
        }
    });
}

std::string jsonString(std::string_view bytes) {
    return "\"" +
           escaped(bytes,
                   [](std::string& out, char32_t c) {
                       switch (c) {
                       case '"':
                           out += "\\\"";
                           return;
                       case '\\':
                           out += "\\\\";
                           return;
                       case '\n':
                           out += "\\n";
                           return;
                       case '\r':
                           out += "\\r";
                           return;
                       case '\t':
                           out += "\\t";
                           return;
                       default:
                           break;
                       }
                       // Controls of both blocks, and the two separators that end a line in
                       // JavaScript, as escapes: a reader sees them and no line breaks.
                       if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029) {
                           const auto value = static_cast<unsigned>(c);
                           // Four digits suffice, since the largest value reaching this line is
                           // 0x2029. The high byte comes first: U+2028 gives 20 and 28, DEL gives
                           // 00 and 7f.
                           out += "\\u" + hexByte(value >> 8U) + hexByte(value & 0xFFU);
                       } else {
                           appendUtf8Of(out, c);
                       }
                   }) +
           "\"";
}

std::string siteGraphMl(const TSites& sites, bool undirected) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\" "
                      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                      "xsi:schemaLocation=\"http://graphml.graphdrawing.org/xmlns "
                      "http://graphml.graphdrawing.org/xmlns/1.0/graphml.xsd\">\n"
                      "  <key id=\"name\" for=\"node\" attr.name=\"name\" attr.type=\"string\"/>\n";
    // The edges below carry no direction of their own, so this default decides it for the whole
    // graph.
    out.append("  <graph id=\"site\" edgedefault=\"")
        .append(undirected ? "undirected" : "directed")
        .append("\">\n");
    for (std::int32_t i = 0; i < sites.Count; ++i) {
        out.append("    <node id=\"").append(pageId(i)).append("\"><data key=\"name\">");
        out.append(xmlText((*sites.Files)[i])).append("</data></node>\n");
    }
    forEachLink(sites, undirected, [&out](std::int32_t from, std::int32_t to) {
        out.append("    <edge source=\"").append(pageId(from)).append("\" target=\"");
        out.append(pageId(to)).append("\"/>\n");
    });
    out.append("  </graph>\n</graphml>\n");
    return out;
}

THighlight highlightOf(const TStructure* structure, const std::vector<std::int32_t>& placement,
                       std::int32_t pageCount, bool undirected) {
    THighlight highlight;
    // Filled before the early return, so that even an empty highlight has one entry per page, as
    // siteDot requires.
    highlight.VertexOn.assign(static_cast<std::size_t>(pageCount), -1);
    if (structure == nullptr || placement.empty()) {
        return highlight;
    }
    assert(count32(placement) == structure->VertexCount);
    for (std::int32_t v = 0; v < count32(placement); ++v) {
        assert(at(placement, v) >= -1 && at(placement, v) < pageCount);
        if (at(placement, v) != -1) {
            // Inverts the placement: {3, -1, 0} on 4 pages gives {2, -1, -1, 0}. Vertices without
            // a page leave no mark.
            at(highlight.VertexOn, at(placement, v)) = v;
        }
    }
    forEachArrow(*structure, [&](std::int32_t fromVertex, std::int32_t toVertex, std::int32_t) {
        std::int32_t from = at(placement, fromVertex);
        std::int32_t to = at(placement, toVertex);
        assert(from != -1 && to != -1); // every vertex of a step has its page
        // Smaller page first, as forEachLink hands out undirected links. Without the swap a step
        // from 5 to 2 would be stored as (5, 2), and siteDot, asking for (2, 5), would leave the
        // link unmarked.
        if (undirected && to < from) {
            std::swap(from, to);
        }
        highlight.Links.emplace(from, to);
    });
    return highlight;
}

std::int64_t drawnLinkCount(const TSites& sites, bool undirected) {
    std::int64_t links = 0;
    // Counting with the walk siteDot uses keeps the number equal to the links it draws.
    forEachLink(sites, undirected, [&links](std::int32_t, std::int32_t) { ++links; });
    return links;
}

std::string siteDot(const TSites& sites, bool undirected, const THighlight& highlight) {
    constexpr std::string_view Marked = "color=red, penwidth=2";
    assert(count32(highlight.VertexOn) == sites.Count);
    std::string out = undirected ? "graph site {\n" : "digraph site {\n";
    for (std::int32_t i = 0; i < sites.Count; ++i) {
        out.append("    ").append(std::to_string(i)).append(" [label=");
        const std::int32_t vertex = at(highlight.VertexOn, i);
        if (vertex == -1) {
            out.append(dotString((*sites.Files)[i])).append("];\n");
        } else {
            // Name and vertex label are joined before quoting, so that dotString covers both as a
            // single label.
            out.append(dotString((*sites.Files)[i] + "\n" + texts::vertexLabel(vertex)));
            out.append(", ").append(Marked).append("];\n");
        }
    }
    forEachLink(sites, undirected, [&](std::int32_t from, std::int32_t to) {
        // DOT demands "--" in a graph and "->" in a digraph, so this choice has to match the
        // opening keyword above.
        out.append("    ").append(std::to_string(from)).append(undirected ? " -- " : " -> ");
        out.append(std::to_string(to));
        if (highlight.Links.contains({from, to})) {
            out.append(" [").append(Marked).append("]");
        }
        out.append(";\n");
    });
    out.append("}\n");
    return out;
}

std::string siteJson(const TSites& sites, bool undirected) {
    std::string out = "{\n  \"directed\": ";
    out.append(undirected ? "false" : "true").append(",\n  \"multigraph\": false,\n");
    out.append("  \"graph\": {},\n  \"nodes\": [");
    // The separator is written before an element and gains its comma after the first one, so no
    // trailing comma arises, which JSON forbids.
    const char* separator = "\n";
    for (std::int32_t i = 0; i < sites.Count; ++i) {
        out.append(separator).append("    {\"id\": ").append(std::to_string(i));
        out.append(", \"name\": ").append(jsonString((*sites.Files)[i]));
        out.append(", \"inDegree\": ").append(std::to_string(at(sites.InDegree, i))).append("}");
        separator = ",\n";
    }
    out.append(sites.Count > 0 ? "\n  ],\n" : "],\n");
    // Collected apart from the document because the same list is appended twice below.
    std::string links = "[";
    separator = "\n";
    forEachLink(sites, undirected, [&](std::int32_t from, std::int32_t to) {
        links.append(separator).append("    {\"source\": ").append(std::to_string(from));
        links.append(", \"target\": ").append(std::to_string(to)).append("}");
        separator = ",\n";
    });
    // The text starts as the single character "[", so a greater length means that at least one
    // link was written. Without links the result is "[]".
    links.append(links.size() > 1 ? "\n  ]" : "]");
    // networkx reads the links from "links" up to 3.5 and from "edges" since 3.6 by default:
    // both, so that either loads the document as written.
    out.append("  \"links\": ").append(links).append(",\n");
    out.append("  \"edges\": ").append(links).append("\n}\n");
    return out;
}

std::string TSearchJson::answer(std::string_view fileName, std::string_view structureName,
                                bool contained, const std::vector<std::int32_t>* placement,
                                const TSites& sites, const std::string* count) {
    // The first call also opens the document and later calls begin with a comma. The returned
    // pieces therefore form valid JSON only when written in call order and followed by end().
    std::string out = begun_ ? ",\n    " : "{\n  \"answers\": [\n    ";
    begun_ = true;
    out.append("{\"file\": ").append(jsonString(fileName));
    out.append(", \"name\": ").append(jsonString(structureName));
    out.append(", \"contained\": ").append(contained ? "true" : "false");
    if (placement != nullptr) {
        out.append(", \"placement\": ");
        // A structure that is not contained gets null, and the placement's entries are not read.
        if (!contained) {
            out.append("null");
        } else {
            const char* separator = "[";
            for (const std::int32_t page : *placement) {
                out.append(separator);
                out.append(page == -1 ? "null" : jsonString((*sites.Files)[page]));
                separator = ", ";
            }
            // The opening bracket is written as the first separator, so an empty placement still
            // lacks it here and needs both brackets.
            out.append(placement->empty() ? "[]" : "]");
        }
    }
    if (count != nullptr) {
        // Inserted without quotes or checks, so the text must already be a valid JSON number.
        out.append(", \"count\": ").append(*count);
    }
    out.append("}");
    return out;
}

std::string TSearchJson::end() const {
    // Without any answer this is a complete document by itself. begun_ is not reset, so a second
    // document needs a new object.
    return begun_ ? "\n  ]\n}\n" : "{\n  \"answers\": []\n}\n";
}

} // namespace kj::cli
