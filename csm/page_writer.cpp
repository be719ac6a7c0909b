#include "csm/page_writer.h"

#include "types/checked.h"
#include "types/file_access.h"

#include <string>
#include <string_view>
#include <vector>

namespace kj {

namespace {

constexpr std::string_view lineEnd = "\r\n";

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
        page.append(lineEnd);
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
        const std::string target = std::to_string(t);
        line({"<a href=\"", target, ".html\">", at(citations, t).Title, "</a><br>"});
    }
    line({"</p>"});
    line({"</body>"});
    line({"</html>"});
}

} // namespace

WriteOutcome WritePages(const TStructure& structure, const TStructureList& others,
                        const std::string& directory, std::int32_t n, TQuotationSource& quotations,
                        TraceSink& trace, MessageSink& messages, Progress* progress) {
    Progress unwatched;
    Progress& work = progress != nullptr ? *progress : unwatched;
    const std::int32_t m = structure.VertexCount;
    if (n < m) {
        messages.showMessage("Leider ist n (=" + std::to_string(n) +
                             ") kleiner als m (=" + std::to_string(m) + ").");
        return WriteOutcome::NothingWritten;
    }

    work.begin(Progress::Work::Building);
    TSites sites;
    BuildPageGraph(structure, others, n, sites, trace, &work);
    const bool clean = NoneContained(others, sites, trace, &work);
    if (!clean) {
        messages.showMessage("Leider konnte kein Graph erzeugt werden, indem die angegebenen "
                             "Strukturen nicht enthalten sind.\r\n"
                             "Aber es wurde einer mitder festgelegten Struktur erzeugt");
    }
    // Only the rows are written; the n·n matrix goes before the pages take their memory.
    TAdjanzenzMatrix().swap(sites.Matrix);

    std::vector<TCitation> citations;
    citations.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        citations.push_back(quotations.PickCitation());
    }

    std::string page;
    std::string fileName;
    work.begin(Progress::Work::Writing, static_cast<std::uint64_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        buildPage(page, i, at(sites.Links, i), citations);
        fileName.assign(directory).append(std::to_string(i)).append(".html");
        writeFileBytes(fileName, page);
        work.step();
    }
    return clean ? WriteOutcome::Written : WriteOutcome::WrittenWithAvoidedStructure;
}

} // namespace kj
