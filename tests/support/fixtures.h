#pragma once

#include "support/temp_dir.h"
#include "types/sites.h"
#include "types/string_list.h"
#include "types/structure.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kj::test {

// The link graph of these rows, directed (rule A), its pages named by names.
TSites siteOf(const std::vector<std::string>& names,
              const std::vector<std::vector<std::int32_t>>& rows);
// The same with the pages named "p0.html", "p1.html", ...
TSites siteOf(const std::vector<std::vector<std::int32_t>>& rows);

// A structure read from the bytes of its file (see structureBytes).
std::unique_ptr<TStructure> structureOf(std::int32_t m, const std::vector<std::int32_t>& minOut,
                                        const std::vector<std::int32_t>& minIn,
                                        const std::vector<std::int32_t>& vertices,
                                        std::string_view name = "S");
// The same with all degree minima 0.
std::unique_ptr<TStructure> structureOf(std::int32_t m, const std::vector<std::int32_t>& vertices,
                                        std::string_view name = "S");

// A page whose body holds one anchor per target, in order, each named after its target.
std::string pageLinkingTo(const std::vector<std::string>& targets);

// A site of pageCount tiny pages "0.html" … in folder, in as little time as the system allows:
// page i links to page i + 1 (the last to none) and to page i / 2, so that the crawl from
// "0.html" numbers every page by its file name.
void writeChainSite(const TempDir& folder, std::int32_t pageCount);

// A quotation source's lines, one per argument.
TStringList quotationLines(std::initializer_list<std::string_view> lines);

// The page files a generation left below folder ("*.html" except the quotation file
// "zitate.html"), relative to it and sorted by name.
std::vector<std::string> pageFilesIn(const std::string& folder);

// A folder ready for generation: the quotation file "zitate.html" (one author, two quotations)
// and the structure files "pfad.stf" (0→1→2), "gabel.stf" (0→1, 0→2), "link.stf" (0→1) and
// "lose.stf" (0→1 with a third vertex in no step).
class GenerationFolder : public TempDir {
public:
    GenerationFolder();
    std::vector<std::string> pageFiles() const { return pageFilesIn(path()); }
    bool hasPage(const std::string& directory, int i) const;
};

// The structure files ("*.stf") in folder, with the folder in their names, sorted.
std::vector<std::string> structureFilesIn(const std::string& folder);

// The arrows a picture of the structure draws: one per step but the first of each path.
std::int32_t arrowCount(const TStructure& structure);

// The first bytes of every PNG file.
inline constexpr std::string_view PngSignature = "\x89PNG\r\n\x1A\n";

// How often part occurs in text.
std::int32_t occurrences(std::string_view text, std::string_view part);

// How many groups of this class ("node", "edge") in an SVG drawn by Graphviz hold part.
std::int32_t svgGroupsWith(std::string_view svg, std::string_view groupClass,
                           std::string_view part);

// prefix + "0.html" … prefix + (n - 1) + ".html", sorted by name as pageFilesIn sorts.
std::vector<std::string> pagesNamed(const std::string& prefix, int n);

} // namespace kj::test
