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

#include <array>
#include <cstdint>
#include <iostream>
#include <limits>
#include <memory>
#include <utility>

namespace kj::cli {

namespace {

TSites readSiteOf(const std::string& start, bool undirected, TProgressLine& line) {
    TSites sites;
    ReadSite(start, undirected, sites, TSiteForm::Rows, &line.progress());
    return sites;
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
int listAll(const TCall<TSearchOptions>& call) {
    const TSearchOptions& options = call.Options;
    const std::array<std::pair<std::string_view, bool>, 4> notBeside = {{
        {nameOf(SearchOptions, &TSearchOptions::Count), options.Count},
        {nameOf(SearchOptions, &TSearchOptions::Placement), options.Placement},
        {nameOf(SearchOptions, &TSearchOptions::Trace), options.Trace.has_value()},
        {nameOf(SearchOptions, &TSearchOptions::Format), options.Format.has_value()},
    }};
    for (const auto& [option, given] : notBeside) {
        if (given) {
            throw TUsageError(texts::besideAll(option));
        }
    }
    std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
    if (options.Limit) {
        limit = static_cast<std::uint64_t>(
            intArgument(*options.Limit, nameOf(SearchOptions, &TSearchOptions::Limit), 0,
                        std::numeric_limits<std::int32_t>::max()));
    }
    const auto& positional = call.positional(2, 2);
    TProgressLine line(std::cerr, progressShown(options.Quiet));
    const TSites sites = readSiteOf(positional.front(), options.Undirected, line);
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

int readSite(const TCall<TReadOptions>& call) {
    const TReadOptions& options = call.Options;
    const TFormat format =
        formatOf(options.Format, {TFormat::Text, TFormat::GraphMl, TFormat::Json});
    TProgressLine line(std::cerr, progressShown(options.Quiet));
    const TSites sites = readSiteOf(call.positional(1, 1).front(), options.Undirected, line);
    if (format != TFormat::Text) {
        const bool undirected = options.Undirected;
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
int searchSite(const TCall<TSearchOptions>& call) {
    const TSearchOptions& options = call.Options;
    if (options.All) {
        return listAll(call);
    }
    if (options.Limit) {
        throw TUsageError(std::string(texts::LimitWithoutAll));
    }
    const auto& positional = call.positional(2, std::numeric_limits<std::size_t>::max());
    const bool json = formatOf(options.Format, {TFormat::Text, TFormat::Json}) == TFormat::Json;
    if (json && options.Trace == "-") {
        throw TUsageError(std::string(texts::JsonBesideStreamedTrace)); // one document only
    }
    TSearchJson answers;
    const bool showPlacement = options.Placement;
    const bool counting = options.Count;
    TProgressLine line(std::cerr, progressShown(options.Quiet));
    const TSites sites = readSiteOf(positional.front(), options.Undirected, line);
    TDiscardTrace discard;
    std::unique_ptr<TTraceSink> traceSink;
    if (const auto& name = options.Trace; name == "-") {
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
int dotSite(const TCall<TDotOptions>& call) {
    const bool undirected = call.Options.Undirected;
    TProgressLine line(std::cerr, progressShown(call.Options.Quiet));
    const TSites sites = readSiteOf(call.positional(1, 1).front(), undirected, line);
    std::unique_ptr<TStructure> structure;
    if (call.Options.Highlight) {
        structure = readStructureFile(*call.Options.Highlight);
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
    const std::string out = siteDot(
        sites, undirected, highlightOf(structure.get(), placement, sites.Count, undirected));
    line.clear();
    std::cout << out;
    return 0;
}

} // namespace kj::cli
