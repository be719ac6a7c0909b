/*
 * Turns a chosen structure into a set of linked HTML pages on disk. The command's inputs are first
 * packed into an order, whose request the writer then takes: it has the page graph built in a
 * local TSites, draws the citations and writes one file per row of links. All citations are drawn
 * before the first page is written, because a page's links show the titles of the pages they lead
 * to. A request refers to the caller's structures without copying them, so they must outlive it.
 */
#include "csm/page_writer.h"

#include "platform/safe_write.h"
#include "types/checked.h"
#include "types/int_parse.h"
#include "types/messages.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace kj {

namespace {

constexpr std::string_view LineEnd = "\r\n";

// The bytes of page i, built into page, which the caller reuses from page to page so that
// writing thousands of pages does not allocate once per page.
void buildPage(std::string& page, std::int32_t i, const std::vector<std::int32_t>& row,
               const std::vector<TCitation>& citations) {
    const TCitation& citation = at(citations, i);
    page.clear();
    const auto line = [&page](std::initializer_list<std::string_view> parts) {
        for (const std::string_view part : parts) {
            page.append(part);
        }
        page.append(LineEnd);
    };
    line({"<html>"});
    line({"<head>"});
    line({"<title>", citation.Title, "</title>"});
    line({"</head>"});
    line({"<body>"});
    if (i == 0) {
        line({"<h1>Thematisch geordnete Zitatliste</h1><br>Zitat des Monats:<br>"});
    }
    line({citation.Text, "<br>"});
    line({"<p>\xC4"
          "hnliche Zitate: <br>"}); // "Ä" as the one code page 1252 byte
    for (const std::int32_t t : row) {
        // The link names no directory, since all pages are written to the same one: row entry 12
        // leads to 12.html.
        const std::string target = std::to_string(t);
        line({"<a href=\"", target, ".html\">", at(citations, t).Title, "</a><br>"});
    }
    line({"</p>"});
    line({"</body>"});
    line({"</html>"});
}

} // namespace

const TGenerationRequest& TGenerationOrder::request() const {
    // The error is thrown as a copy, so the order keeps it and raises it again on a further call.
    if (const TError* failure = std::get_if<TError>(&RequestOrFailure)) {
        throw *failure;
    }
    return std::get<TGenerationRequest>(RequestOrFailure);
}

TGenerationOrder generationRequest(const TStructureList& structures, std::int32_t chosen,
                                   bool avoidOthers, std::string_view directory,
                                   std::string_view pageCount) {
    const TStructure* structure = at(structures, chosen);
    TStructureList others;
    if (avoidOthers) {
        for (const TStructure* other : structures) {
            // Compared by address: another structure with equal contents still counts as one to
            // avoid.
            if (other != structure) {
                others.push_back(other);
            }
        }
    }
    std::string shown(directory);
    // An empty directory gets no slash, or the names would start at the root: "out" gives
    // out/0.html, "" gives 0.html.
    if (!shown.empty() && !shown.ends_with('/')) {
        shown += '/';
    }
    const std::optional<std::int32_t> n = parseInt32(pageCount);
    if (!n) {
        return TGenerationOrder{std::move(shown), errors::notAnInteger(pageCount)};
    }
    TGenerationRequest request{*structure, std::move(others), shown, *n};
    return TGenerationOrder{std::move(shown), std::move(request)};
}

TWriteOutcome WritePages(const TGenerationRequest& request, TQuotationSource& quotations,
                         TSearchMode mode, TTraceSink& trace, TMessageSink& messages,
                         TProgress* progress) {
    TProgress unwatched;
    TProgress& work = progress != nullptr ? *progress : unwatched;
    const TStructure& structure = request.Structure;
    const TStructureList& others = request.Others;
    const std::int32_t n = request.N;
    const std::int32_t m = structure.VertexCount;
    if (n < m) {
        messages.showMessage(texts::pageCountBelowVertexCount(n, m));
        return TWriteOutcome::NothingWritten;
    }

    work.setItem(0, 0);
    work.begin(TProgress::TWork::Building);
    TSites sites;
    BuildPageGraph(request, sites, mode, trace, &work);
    // BuildPageGraph tests only while it chooses the connecting link; the links it adds
    // afterwards, for further copies and for pages without an incoming link, can still complete an
    // avoided structure. A hit changes the message and the outcome, but the pages are written all
    // the same.
    const bool clean = NoneContained(others, sites, mode, trace, &work);
    if (!clean) {
        messages.showMessage(std::string(texts::AvoidedStructureOccurs));
    }

    std::vector<TCitation> citations;
    citations.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        citations.push_back(quotations.PickCitation());
    }

    std::string page;
    std::string fileName;
    // Each search has raised the item by one, so it goes back to 0 before the pages are counted.
    work.setItem(0, 0);
    work.begin(TProgress::TWork::Writing, static_cast<std::uint64_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        buildPage(page, i, at(sites.Links, i), citations);
        fileName.assign(request.Directory).append(std::to_string(i)).append(".html");
        writeFileBytes(fileName, page);
        work.step();
    }
    return clean ? TWriteOutcome::Written : TWriteOutcome::WrittenWithAvoidedStructure;
}

} // namespace kj
