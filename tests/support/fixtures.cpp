/*
 * Builds small inputs for tests, in memory as link graphs, structures and quotation lists or on
 * disk as page and structure files, and turns results into sorted names or counts that a test can
 * compare directly. The shorter overloads only fill in page names or leave out the degree minima.
 * Structures pass through their file bytes, so the in-memory ones and the files of the generation
 * folder both rest on structureBytes. No state is shared between calls; what persists is the files
 * written into the caller's folder.
 */
#include "support/fixtures.h"
#include "platform/site_matrix.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace kj::test {

TSites siteOf(const std::vector<std::string>& names,
              const std::vector<std::vector<std::int32_t>>& rows) {
    TSites sites;
    sites.Files = std::make_unique<TStringList>();
    for (const std::string& name : names) {
        sites.Files->add(name);
    }
    sites.Links = rows;
    // The matrix is sized by the number of rows, not of names, so a caller has to give one name
    // per row.
    prepareMatrix(sites, static_cast<std::int32_t>(rows.size()));
    linksIntoMatrix(sites, false);
    return sites;
}

TSites siteOf(const std::vector<std::vector<std::int32_t>>& rows) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        names.push_back("p" + std::to_string(i) + ".html");
    }
    return siteOf(names, rows);
}

std::unique_ptr<TStructure> structureOf(std::int32_t m, const std::vector<std::int32_t>& minOut,
                                        const std::vector<std::int32_t>& minIn,
                                        const std::vector<std::int32_t>& vertices,
                                        std::string_view name) {
    return TStructure::fromBytes(structureBytes(m, minOut, minIn, name, vertices), "s.stf");
}

std::unique_ptr<TStructure> structureOf(std::int32_t m, const std::vector<std::int32_t>& vertices,
                                        std::string_view name) {
    return TStructure::fromBytes(structureBytes(m, name, vertices), "s.stf");
}

// Targets go into the markup unescaped, both as link and as text, so a quote or angle bracket in
// one would change the page's structure.
std::string pageLinkingTo(const std::vector<std::string>& targets) {
    std::string page = "<html><head><title>t</title></head><body>\n";
    for (const std::string& target : targets) {
        page += "<a href=\"" + target + "\">" + target + "</a>\n";
    }
    return page + "</body></html>\n";
}

void writeChainSite(const TempDir& folder, std::int32_t pageCount) {
    for (std::int32_t i = 0; i < pageCount; ++i) {
        std::string page = "<body>";
        // The forward link comes first and is the only one to a page not yet met, since i / 2 is
        // never above i. Of five pages, page 3 links to 4 and 1, page 4 only to 2, and page 0 to 1
        // and itself.
        if (i + 1 < pageCount) {
            page += "<a href=\"" + std::to_string(i + 1) + ".html\">";
        }
        page += "<a href=\"" + std::to_string(i / 2) + ".html\">";
        const std::string name = folder.file(std::to_string(i) + ".html");
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // A short write or a failing close counts as an error too, so a truncated page cannot pass
        // for a complete one.
        if (fd < 0 || ::write(fd, page.data(), page.size()) != static_cast<ssize_t>(page.size()) ||
            ::close(fd) != 0) {
            throw std::runtime_error("cannot write " + name);
        }
    }
}

TStringList quotationLines(std::initializer_list<std::string_view> lines) {
    TStringList list;
    for (const std::string_view line : lines) {
        list.add(std::string(line));
    }
    return list;
}

std::vector<std::string> pageFilesIn(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.path().extension() == ".html" && entry.path().filename() != "zitate.html") {
            names.push_back(fs::relative(entry.path(), folder).string());
        }
    }
    // Directory iteration has no specified order; sorting makes the result comparable with
    // pagesNamed.
    std::sort(names.begin(), names.end());
    return names;
}

GenerationFolder::GenerationFolder() {
    write("zitate.html", " <B>Verfasser</B> (1800-1850)<br>\r\nEins.<br>\r\nZwei.<br>\r\n");
    write("pfad.stf", structureBytes(3, "Pfad", {0, 1, 2}));
    // The -1 ends one path and lets the next begin, here again at vertex 0.
    write("gabel.stf", structureBytes(3, "Gabel", {0, 1, -1, 0, 2}));
    write("link.stf", structureBytes(2, "Link", {0, 1}));
    write("lose.stf", structureBytes(3, "Lose", {0, 1}));
}

bool GenerationFolder::hasPage(const std::string& directory, int i) const {
    // The number follows directory directly, so a folder needs its trailing slash: "a/" and 3 give
    // "a/3.html".
    return std::filesystem::exists(file(directory + std::to_string(i) + ".html"));
}

std::vector<std::string> structureFilesIn(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".stf") {
            files.push_back(entry.path().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::int32_t arrowCount(const TStructure& structure) {
    std::int32_t arrows = 0;
    for (const TPathStep* step = structure.FirstStep; step != nullptr; step = step->Next) {
        // The first step is excluded by its position, whatever its NewPath says. The steps 0, 1,
        // then 0 on a new path, 2 give two arrows.
        arrows += step != structure.FirstStep && !step->NewPath ? 1 : 0;
    }
    return arrows;
}

std::int32_t occurrences(std::string_view text, std::string_view part) {
    std::int32_t found = 0;
    // Searching on from at + 1 counts overlapping matches: "aa" occurs twice in "aaa".
    for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) {
        ++found;
    }
    return found;
}

std::int32_t svgGroupsWith(std::string_view svg, std::string_view groupClass,
                           std::string_view part) {
    const std::string opening = "class=\"" + std::string(groupClass) + "\"";
    std::int32_t found = 0;
    for (auto at = svg.find(opening); at != std::string_view::npos;
         at = svg.find(opening, at + 1)) {
        // Without a closing tag the length is huge and substr cuts it at the end of the text. A
        // group counts once however often it holds part.
        const std::string_view group = svg.substr(at, svg.find("</g>", at) - at);
        found += group.find(part) != std::string_view::npos ? 1 : 0;
    }
    return found;
}

std::vector<std::string> pagesNamed(const std::string& prefix, int n) {
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
        names.push_back(prefix + std::to_string(i) + ".html");
    }
    // Text order differs from number order from eleven names on: "p10.html" comes between
    // "p1.html" and "p2.html".
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace kj::test
