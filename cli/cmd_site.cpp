#include "cli/args.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "cli/progress_line.h"
#include "css/site_crawl.h"
#include "css/structure_search.h"
#include "css/trace_sink.h"
#include "types/checked.h"
#include "types/messages.h"
#include "types/structure.h"
#include "types/text.h"

#include <cstdint>
#include <iostream>
#include <limits>
#include <memory>

namespace kj::cli {

namespace {

TSites readSiteOf(const Args& args, const std::string& start, ProgressLine& line) {
    TSites sites;
    ReadSite(start, args.flag("--undirected"), sites, &line.progress());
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

} // namespace

int readSite(const std::vector<std::string>& words) {
    const Args args(words, {"--undirected", "--quiet"}, {});
    ProgressLine line(std::cerr, progressShown(args.flag("--quiet")));
    const TSites sites = readSiteOf(args, args.positional(1, 1).front(), line);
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
// so the searches before it write theirs nowhere.
int searchSite(const std::vector<std::string>& words) {
    const Args args(words, {"--undirected", "--quiet"}, {"--trace"});
    const auto& positional = args.positional(2, std::numeric_limits<std::size_t>::max());
    ProgressLine line(std::cerr, progressShown(args.flag("--quiet")));
    const TSites sites = readSiteOf(args, positional.front(), line);
    DiscardTrace discard;
    std::unique_ptr<TraceSink> traceSink;
    if (const auto name = args.value("--trace"); name == "-") {
        traceSink = std::make_unique<StreamedTrace>(); // before the line of its search
    } else if (name) {
        traceSink = std::make_unique<FileTrace>(*name);
    }
    for (std::size_t k = 1; k < positional.size(); ++k) {
        const std::string& fileName = positional[k];
        const TStructure structure(fileName);
        TraceSink& trace = (traceSink && k + 1 == positional.size()) ? *traceSink : discard;
        line.progress().setItem(k, positional.size() - 1);
        line.progress().begin(Progress::Work::Searching);
        const bool contained = ContainsStructure(structure, sites, trace, &line.progress());
        line.clear();
        std::cout << fileName << '\t' << showText(structure.Name) << '\t'
                  << texts::containedOrNot(contained) << '\n';
        flushOutput(); // a long run stops at once when nobody reads its lines any more
    }
    return 0;
}

// Undirected links print each edge once, in an undirected graph.
int dotSite(const std::vector<std::string>& words) {
    const Args args(words, {"--undirected", "--quiet"}, {});
    const bool undirected = args.flag("--undirected");
    ProgressLine line(std::cerr, progressShown(args.flag("--quiet")));
    const TSites sites = readSiteOf(args, args.positional(1, 1).front(), line);
    std::string out = undirected ? "graph site {\n" : "digraph site {\n";
    for (std::int32_t i = 0; i < sites.Count; ++i) {
        out.append("    ").append(std::to_string(i)).append(" [label=");
        out.append(dotString((*sites.Files)[i])).append("];\n");
    }
    for (std::int32_t i = 0; i < sites.Count; ++i) {
        for (const std::int32_t target : at(sites.Links, i)) {
            if (undirected && target < i) {
                continue; // printed from the other end
            }
            out.append("    ").append(std::to_string(i)).append(undirected ? " -- " : " -> ");
            out.append(std::to_string(target)).append(";\n");
        }
    }
    out.append("}\n");
    line.clear();
    std::cout << out;
    return 0;
}

} // namespace kj::cli
