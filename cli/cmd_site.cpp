#include "cli/args.h"
#include "cli/commands.h"
#include "cli/formats.h"
#include "cli/output.h"
#include "cli/progress_line.h"
#include "crawl/site_crawl.h"
#include "css/structure_search.h"
#include "css/trace_sink.h"
#include "decider/structure_decider.h"
#include "picture/graph_picture.h"
#include "platform/record_files.h"
#include "types/checked.h"
#include "types/messages.h"
#include "types/structure.h"
#include "types/text.h"

#include <array>
#include <cassert>
#include <cstdint>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <utility>

namespace kj::cli {

namespace {

TSites readSiteOf(const std::string& start, bool undirected, bool html, TProgressLine& line) {
    TSites sites;
    ReadSite(start, undirected, sites, TSiteForm::Rows, &line.progress(),
             html ? TLinkRules::Html : TLinkRules::Exact);
    return sites;
}

// The page names of a placement separated by TABs, "-" for a vertex without a page.
void appendPlacement(std::string& out, const std::vector<std::int32_t>& placement,
                     const TSites& sites) {
    const char* separator = "";
    for (const std::int32_t page : placement) {
        out += separator;
        separator = "\t";
        assert(page >= -1 && page < sites.Count);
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
    const TSites sites = readSiteOf(positional.front(), options.Undirected, options.Html, line);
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

// Where the trace of the last search goes: a file, standard output ("-"), or nowhere.
std::unique_ptr<TTraceSink> traceSinkOf(const std::optional<std::string>& name) {
    if (!name) {
        return nullptr;
    }
    if (*name == "-") {
        return std::make_unique<TStreamedTrace>(); // before the line of its search
    }
    return std::make_unique<TFileTrace>(*name);
}

// What search says of one structure: whether it is contained, where, and how often.
struct TSearchAnswer {
    bool Contained = false;
    std::vector<std::int32_t> Placement; // with --placement, when contained
    std::string Count;                   // with --count, in decimal digits
};

// A count answers the question too, unless a trace or a placement is wanted. The traced search
// is the walk's; with a trace the placement shown for every file is the walk's too, as for the
// traced one.
TSearchAnswer answerOf(const TStructure& structure, const TSites& sites,
                       const TSearchOptions& options, TTraceSink& trace, bool traced,
                       TProgressLine& line) {
    TSearchAnswer answer;
    if (options.Count) {
        line.progress().begin(TProgress::TWork::Counting);
        const TPlacementCount placements = countPlacements(structure, sites, &line.progress());
        answer.Count = placements.str();
        answer.Contained = placements > 0;
    }
    if (!options.Count || traced || options.Placement) {
        const bool walked = traced || (options.Trace && options.Placement);
        line.progress().begin(TProgress::TWork::Searching);
        answer.Contained =
            ContainsStructure(structure, sites, walked ? TSearchMode::Walk : TSearchMode::Decide,
                              trace, answer.Placement, &line.progress());
        assert(!answer.Contained || count32(answer.Placement) == structure.VertexCount);
    }
    return answer;
}

// The text line of one answer: file name, structure name and the answer, separated by TABs,
// then the placement of a contained structure and the count when they are asked for.
std::string answerLine(const std::string& fileName, const TStructure& structure,
                       const TSearchAnswer& answer, const TSearchOptions& options,
                       const TSites& sites) {
    std::string out = fileName;
    out.append("\t").append(showText(structure.Name)).append("\t");
    out.append(texts::containedOrNot(answer.Contained));
    if (answer.Contained && options.Placement) {
        out += '\t';
        appendPlacement(out, answer.Placement, sites);
    }
    if (options.Count) {
        out.append("\t").append(answer.Count);
    }
    return out + '\n';
}

} // namespace

int readSite(const TCall<TReadOptions>& call) {
    const TReadOptions& options = call.Options;
    const TFormat format =
        formatOf(options.Format, {TFormat::Text, TFormat::GraphMl, TFormat::Json});
    TProgressLine line(std::cerr, progressShown(options.Quiet));
    const TSites sites =
        readSiteOf(call.positional(1, 1).front(), options.Undirected, options.Html, line);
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
    TProgressLine line(std::cerr, progressShown(options.Quiet));
    const TSites sites = readSiteOf(positional.front(), options.Undirected, options.Html, line);
    const std::unique_ptr<TTraceSink> traceSink = traceSinkOf(options.Trace);
    TDiscardTrace discard;
    TSearchJson answers;
    const std::span<const std::string> files(positional.begin() + 1, positional.end());
    for (std::size_t k = 0; k < files.size(); ++k) {
        const std::unique_ptr<TStructure> structure = readStructureFile(files[k]);
        const bool traced = traceSink && k + 1 == files.size();
        line.progress().setItem(k + 1, files.size());
        const TSearchAnswer answer =
            answerOf(*structure, sites, options, traced ? *traceSink : discard, traced, line);
        line.clear();
        if (json) {
            std::cout << answers.answer(files[k], structure->Name, answer.Contained,
                                        options.Placement ? &answer.Placement : nullptr, sites,
                                        options.Count ? &answer.Count : nullptr);
        } else {
            std::cout << answerLine(files[k], *structure, answer, options, sites);
        }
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
    TFormat format = formatOf(call.Options.Format, {TFormat::Dot, TFormat::Svg, TFormat::Png});
    if (format == TFormat::Text) {
        format = TFormat::Dot;
    }
    TProgressLine line(std::cerr, progressShown(call.Options.Quiet));
    const TSites sites =
        readSiteOf(call.positional(1, 1).front(), undirected, call.Options.Html, line);
    const std::int64_t links = drawnLinkCount(sites, undirected);
    if (format != TFormat::Dot && !fitsInPicture(sites.Count, links)) {
        throw TError(texts::siteTooLargeForPicture(sites.Count, links));
    }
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
    const std::string dot = siteDot(
        sites, undirected, highlightOf(structure.get(), placement, sites.Count, undirected));
    line.clear();
    if (format == TFormat::Dot) {
        writeResult(call.Options.Output, dot);
    } else {
        writeResult(call.Options.Output, drawDot(dot, pictureFormatOf(format)).Bytes);
    }
    return 0;
}

} // namespace kj::cli
