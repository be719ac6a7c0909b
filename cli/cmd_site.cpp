#include "cli/args.h"
#include "cli/commands.h"
#include "cli/formats.h"
#include "cli/output.h"
#include "cli/progress_line.h"
#include "crawl/site_crawl.h"
#include "css/structure_search.h"
#include "css/trace_sink.h"
#include "decider/structure_decider.h"
#include "platform/record_files.h"
#include "types/checked.h"
#include "types/messages.h"
#include "types/structure.h"
#include "types/text.h"

#include <cstdint>
#include <iostream>
#include <limits>
#include <memory>
#include <set>
#include <utility>

namespace kj::cli {

namespace {

TSites readSiteOf(const TArgs& args, const std::string& start, TProgressLine& line) {
    TSites sites;
    ReadSite(start, args.flag("--undirected"), sites, TSiteForm::Rows, &line.progress(),
             args.flag("--html") ? TLinkRules::Html : TLinkRules::Exact);
    return sites;
}

// A page name as a quoted Graphviz string, shown as text; backslashes are escapes in labels.
std::string dotString(std::string_view name) {
    std::string quoted = "\"";
    for (const char c : showText(name)) {
        switch (c) {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        default:
            quoted += c;
        }
    }
    return quoted + "\"";
}

constexpr std::string_view Marked = "color=red, penwidth=2";

// What a placement marks: the vertex on each page (-1 for none) and the links the steps use,
// as (from, to) with from <= to when links are undirected.
struct THighlight {
    std::vector<std::int32_t> VertexOn;
    std::set<std::pair<std::int32_t, std::int32_t>> Links;
};

THighlight highlightOf(const TStructure* structure, const std::vector<std::int32_t>& placement,
                       std::int32_t pageCount, bool undirected) {
    THighlight highlight;
    highlight.VertexOn.assign(static_cast<std::size_t>(pageCount), -1);
    if (structure == nullptr || placement.empty()) {
        return highlight;
    }
    for (std::int32_t v = 0; v < count32(placement); ++v) {
        if (at(placement, v) != -1) {
            at(highlight.VertexOn, at(placement, v)) = v;
        }
    }
    for (const TPathStep* step = structure->FirstStep; step->Next != nullptr; step = step->Next) {
        if (step->Next->NewPath) {
            continue;
        }
        std::int32_t from = at(placement, step->Vertex);
        std::int32_t to = at(placement, step->Next->Vertex);
        if (undirected && to < from) {
            std::swap(from, to);
        }
        highlight.Links.emplace(from, to);
    }
    return highlight;
}

// The page names of a placement separated by TABs, "-" for a vertex without a page.
void appendPlacement(std::string& out, const std::vector<std::int32_t>& placement,
                     const TSites& sites) {
    const char* separator = "";
    for (const std::int32_t page : placement) {
        out += separator;
        separator = "\t";
        if (page == -1) {
            out += '-';
        } else {
            out += (*sites.Files)[page];
        }
    }
}

// search --all: one line per placement, written in blocks as they come, so that memory stays
// the same however many there are and a reader that goes away ends the listing at the next
// block. The progress line is cleared before each block.
int listAll(const TArgs& args) {
    for (const std::string_view option : {"--count", "--placement"}) {
        if (args.flag(std::string(option))) {
            throw TUsageError(texts::besideAll(option));
        }
    }
    for (const std::string_view option : {"--trace", "--format"}) {
        if (args.value(std::string(option))) {
            throw TUsageError(texts::besideAll(option));
        }
    }
    std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
    if (const auto word = args.value("--limit")) {
        const std::int32_t value = intArgument(*word, "--limit");
        if (value < 0) {
            throw TUsageError(std::string(texts::NegativeLimit));
        }
        limit = static_cast<std::uint64_t>(value);
    }
    const auto& positional = args.positional(2, 2);
    TProgressLine line(std::cerr, progressShown(args.flag("--quiet")));
    const TSites sites = readSiteOf(args, positional.front(), line);
    const std::unique_ptr<TStructure> structure = readStructureFile(positional.back());
    constexpr std::size_t Block = 1U << 16U;
    std::string out;
    std::uint64_t lines = 0;
    auto writeOut = [&] {
        line.clear();
        std::cout << out;
        flushOutput();
        out.clear();
    };
    line.progress().begin(TProgress::TWork::Counting);
    if (limit > 0) {
        listPlacements(
            *structure, sites,
            [&](const std::vector<std::int32_t>& placement) {
                appendPlacement(out, placement, sites);
                out += '\n';
                if (out.size() >= Block) {
                    writeOut();
                }
                return ++lines < limit;
            },
            &line.progress());
    }
    writeOut();
    return 0;
}

} // namespace

int readSite(const std::vector<std::string>& words) {
    const TArgs args(words, {"--undirected", "--html", "--quiet"}, {"--format"});
    const TFormat format =
        formatOf(args.value("--format"), {TFormat::Text, TFormat::GraphMl, TFormat::Json});
    TProgressLine line(std::cerr, progressShown(args.flag("--quiet")));
    const TSites sites = readSiteOf(args, args.positional(1, 1).front(), line);
    if (format != TFormat::Text) {
        const bool undirected = args.flag("--undirected");
        const std::string formatted =
            format == TFormat::Json ? siteJson(sites, undirected) : siteGraphMl(sites, undirected);
        line.clear();
        std::cout << formatted;
        return 0;
    }
    std::string out;
    for (std::int32_t i = 0; i < sites.Count; ++i) {
        out.append(std::to_string(i)).append("\t");
        out.append((*sites.Files)[i]).append("\t");
        out.append(std::to_string(at(sites.InDegree, i))).append("\t");
        const char* separator = "";
        for (const std::int32_t target : at(sites.Links, i)) {
            out.append(separator).append(std::to_string(target));
            separator = " ";
        }
        out.append("\n");
    }
    line.clear();
    std::cout << out;
    return 0;
}

// Each structure file is loaded when its turn comes; one that cannot be loaded ends the command
// with its error after the lines of the files before it. Only the last search's trace is kept,
// so the searches before it write theirs nowhere, and without a trace to write the decider
// answers. With a trace every placement shown is the one the walk finds.
int searchSite(const std::vector<std::string>& words) {
    const TArgs args(words,
                     {"--undirected", "--html", "--quiet", "--placement", "--count", "--all"},
                     {"--trace", "--format", "--limit"});
    if (args.flag("--all")) {
        return listAll(args);
    }
    if (args.value("--limit")) {
        throw TUsageError(std::string(texts::LimitWithoutAll));
    }
    const auto& positional = args.positional(2, std::numeric_limits<std::size_t>::max());
    const bool json =
        formatOf(args.value("--format"), {TFormat::Text, TFormat::Json}) == TFormat::Json;
    if (json && args.value("--trace") == "-") {
        throw TUsageError(std::string(texts::JsonBesideStreamedTrace)); // one document only
    }
    TSearchJson answers;
    const bool showPlacement = args.flag("--placement");
    const bool counting = args.flag("--count");
    TProgressLine line(std::cerr, progressShown(args.flag("--quiet")));
    const TSites sites = readSiteOf(args, positional.front(), line);
    TDiscardTrace discard;
    std::unique_ptr<TTraceSink> traceSink;
    if (const auto name = args.value("--trace"); name == "-") {
        traceSink = std::make_unique<TStreamedTrace>(); // before the line of its search
    } else if (name) {
        traceSink = std::make_unique<TFileTrace>(*name);
    }
    // With --trace the placement shown for every file is the walk's, as for the traced one.
    const TSearchMode untracedMode =
        (traceSink && showPlacement) ? TSearchMode::Walk : TSearchMode::Decide;
    std::vector<std::int32_t> placement;
    for (std::size_t k = 1; k < positional.size(); ++k) {
        const std::string& fileName = positional[k];
        const std::unique_ptr<TStructure> loaded = readStructureFile(fileName);
        const TStructure& structure = *loaded;
        const bool traced = traceSink && k + 1 == positional.size();
        TTraceSink& trace = traced ? *traceSink : discard;
        const TSearchMode mode = traced ? TSearchMode::Walk : untracedMode;
        line.progress().setItem(k, positional.size() - 1);
        std::string count;
        bool contained = false;
        if (counting) {
            line.progress().begin(TProgress::TWork::Counting);
            const TPlacementCount placements = countPlacements(structure, sites, &line.progress());
            count = placements.str();
            contained = placements > 0;
        }
        // A count answers the question too, unless a trace or a placement is wanted.
        if (!counting || traced || showPlacement) {
            line.progress().begin(TProgress::TWork::Searching);
            contained =
                ContainsStructure(structure, sites, mode, trace, placement, &line.progress());
        }
        line.clear();
        if (json) {
            std::cout << answers.answer(fileName, structure.Name, contained,
                                        showPlacement ? &placement : nullptr, sites,
                                        counting ? &count : nullptr);
            flushOutput();
            continue;
        }
        std::string out = fileName;
        out.append("\t").append(showText(structure.Name)).append("\t");
        out.append(texts::containedOrNot(contained));
        if (contained && showPlacement) {
            out += '\t';
            appendPlacement(out, placement, sites);
        }
        if (counting) {
            out.append("\t").append(count);
        }
        out += '\n';
        std::cout << out;
        flushOutput(); // a long run stops at once when nobody reads its lines any more
    }
    if (json) {
        std::cout << answers.end();
    }
    return 0;
}

// Undirected links print each edge once, in an undirected graph. With a structure to highlight,
// the pages of a placement carry their vertex in the label and the links its steps use are
// marked; a structure that does not occur leaves the graph as it is and says so.
int dotSite(const std::vector<std::string>& words) {
    const TArgs args(words, {"--undirected", "--html", "--quiet"}, {"--highlight"});
    const bool undirected = args.flag("--undirected");
    TProgressLine line(std::cerr, progressShown(args.flag("--quiet")));
    const TSites sites = readSiteOf(args, args.positional(1, 1).front(), line);
    std::unique_ptr<TStructure> structure;
    if (const auto name = args.value("--highlight")) {
        structure = readStructureFile(*name);
    }
    std::vector<std::int32_t> placement;
    if (structure) {
        line.progress().begin(TProgress::TWork::Searching);
        const bool contained = decideStructure(*structure, sites, placement, &line.progress());
        line.clear();
        if (!contained) {
            std::cerr << texts::nothingHighlighted(showText(structure->Name)) << '\n';
        }
    }
    const THighlight highlight = highlightOf(structure.get(), placement, sites.Count, undirected);
    std::string out = undirected ? "graph site {\n" : "digraph site {\n";
    for (std::int32_t i = 0; i < sites.Count; ++i) {
        out.append("    ").append(std::to_string(i)).append(" [label=");
        const std::int32_t vertex = at(highlight.VertexOn, i);
        if (vertex == -1) {
            out.append(dotString((*sites.Files)[i])).append("];\n");
        } else {
            out.append(dotString((*sites.Files)[i] + "\n" + "Ecke " + std::to_string(vertex)));
            out.append(", ").append(Marked).append("];\n");
        }
    }
    for (std::int32_t i = 0; i < sites.Count; ++i) {
        for (const std::int32_t target : at(sites.Links, i)) {
            if (undirected && target < i) {
                continue; // printed from the other end
            }
            out.append("    ").append(std::to_string(i)).append(undirected ? " -- " : " -> ");
            out.append(std::to_string(target));
            if (highlight.Links.contains({i, target})) {
                out.append(" [").append(Marked).append("]");
            }
            out.append(";\n");
        }
    }
    out.append("}\n");
    line.clear();
    std::cout << out;
    return 0;
}

} // namespace kj::cli
