#include "picture/graph_picture.h"
#include "picture/structure_picture.h"
#include "support/case_name.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "test_paths.h"
#include "types/checked.h"

#include <gtest/gtest.h>

namespace kj {
namespace {

using TRows = std::vector<std::vector<std::int32_t>>;
using TPairs = std::vector<std::pair<std::int32_t, std::int32_t>>;

using test::arrowCount;
using test::occurrences;
using test::siteOf;
using test::structureOf;

struct FoundPagesCase {
    std::string Name;
    bool Undirected;
    TRows Rows;
    TPairs OtherLinks;
};

// The path 0 -> 1 -> 2 on pages 2, 4 and 1; vertex 3 is in no step. Page 0 links into the
// placement and page 3 stands apart, so neither may show up. The placement is no identity, so
// that page numbers cannot pass for vertex numbers.
const std::vector<FoundPagesCase> FoundPagesCases = {
    // 1 -> 2 and 1 -> 4 run against the path, 4 -> 2 back along a step: all three are other.
    {"Directed", false, {{2}, {2, 4}, {4, 0}, {}, {1, 2}}, {{1, 0}, {2, 0}, {2, 1}}},
    // The same links read undirected, as the crawl gives them: each pair in both rows. Only the
    // pair of vertices 0 and 2 is no step in either direction, and it comes once.
    {"Undirected", true, {{2}, {2, 4}, {0, 1, 4}, {}, {1, 2}}, {{0, 2}}},
};

class FoundPagesTest : public testing::TestWithParam<FoundPagesCase> {};

TEST_P(FoundPagesTest, NamesThePagesAndTheLinksNoStepUses) {
    const FoundPagesCase& c = GetParam();
    const TSites sites = siteOf({"a.html", "b.html", "c.html", "d.html", "e.html"}, c.Rows);
    const auto structure = structureOf(4, {0, 1, 2});
    const TFoundPages found = foundPages(*structure, sites, {2, 4, 1, -1}, c.Undirected);
    EXPECT_EQ(found.PageOf, (std::vector<std::string>{"c.html", "e.html", "b.html", ""}));
    EXPECT_EQ(found.OtherLinks, c.OtherLinks);
    EXPECT_EQ(found.Undirected, c.Undirected);
}

INSTANTIATE_TEST_SUITE_P(Links, FoundPagesTest, testing::ValuesIn(FoundPagesCases),
                         test::CaseName());

struct ArrowListCase {
    std::string Name;
    std::int32_t M;
    std::vector<std::int32_t> Vertices; // -1 between paths
    std::vector<std::string> Pages;     // empty: no placement
    std::string Expected;
};

const std::vector<ArrowListCase> ArrowListCases = {
    {"Plain", 3, {0, 1, 2}, {}, "0 \xE2\x86\x92 1, 1 \xE2\x86\x92 2"},
    {"SingleStep", 1, {0}, {}, ""},
    {"WithPages", 3, {0, 1}, {"0.html", "1.html", ""}, "0 (0.html) \xE2\x86\x92 1 (1.html)"},
    // The second path begins at 2: no arrow from the first path's end into it.
    {"TwoPaths", 3, {0, 1, -1, 2, 1}, {}, "0 \xE2\x86\x92 1, 2 \xE2\x86\x92 1"},
    // A name in code page 1252 is shown as UTF-8, a valid UTF-8 name as it is.
    {"NamesShownAsText",
     2,
     {1, 0},
     {"\xE4.html", "\xC3\xB6.html"},
     "1 (\xC3\xB6.html) \xE2\x86\x92 0 (\xC3\xA4.html)"},
};

class ArrowListTest : public testing::TestWithParam<ArrowListCase> {};

TEST_P(ArrowListTest, ReadsTheArrowsInStepOrder) {
    const ArrowListCase& c = GetParam();
    const auto structure = structureOf(c.M, c.Vertices);
    TFoundPages found;
    found.PageOf = c.Pages;
    EXPECT_EQ(arrowList(*structure, c.Pages.empty() ? nullptr : &found), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Structures, ArrowListTest, testing::ValuesIn(ArrowListCases),
                         test::CaseName());

TEST(StructurePicture, EachExampleDrawsACircleForEveryVertexAndAnArrowForEveryStep) {
    const std::vector<std::string> files = test::structureFilesIn(test::examplesDir);
    ASSERT_GE(files.size(), 6U);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const auto structure = TStructure::fromBytes(test::readBytes(file), file);
        ASSERT_TRUE(structureFitsInPicture(*structure));
        const std::string dot = structureDot(*structure);
        const TPicture svg = drawDot(dot, TPictureFormat::Svg);
        EXPECT_EQ(occurrences(svg.Bytes, "class=\"node\""), structure->VertexCount);
        EXPECT_EQ(occurrences(svg.Bytes, "class=\"edge\""), arrowCount(*structure));
        EXPECT_EQ(svg.Nodes, structure->VertexCount);
        EXPECT_EQ(svg.Edges, arrowCount(*structure));
        const TPicture png = drawDot(dot, TPictureFormat::Png);
        EXPECT_TRUE(png.Bytes.starts_with(test::PngSignature));
        EXPECT_EQ(png.Nodes, svg.Nodes);
        EXPECT_EQ(png.Edges, svg.Edges);
    }
}

// Names that XML must escape reach the picture as text; the links that no step uses are drawn
// as well, faint, directed or not.
TEST(StructurePicture, APlacementShowsItsPagesAndTheirOtherLinks) {
    const std::vector<std::string> names = {"a&b.html", "<c>.html", "&amp;.html", "d.html"};
    const auto structure = structureOf(4, {0, 1, 2});
    for (const bool undirected : {false, true}) {
        SCOPED_TRACE(undirected ? "undirected" : "directed");
        const TRows rows =
            undirected ? TRows{{1, 2}, {0, 2}, {0, 1, 3}, {2}} : TRows{{1}, {0, 2}, {0, 3}, {}};
        const TSites sites = siteOf(names, rows);
        const TFoundPages found = foundPages(*structure, sites, {0, 1, 2, -1}, undirected);
        const TPairs others = undirected ? TPairs{{0, 2}} : TPairs{{1, 0}, {2, 0}};
        ASSERT_EQ(found.OtherLinks, others);
        const TPicture svg = drawDot(structureDot(*structure, &found), TPictureFormat::Svg);
        for (const std::string_view shown :
             {">a&amp;b.html<", ">&lt;c&gt;.html<", ">&amp;amp;.html<"}) {
            EXPECT_EQ(occurrences(svg.Bytes, shown), 1) << shown;
        }
        EXPECT_EQ(occurrences(svg.Bytes, "d.html"), 0);
        const auto edges = static_cast<std::int32_t>(2 + found.OtherLinks.size());
        EXPECT_EQ(occurrences(svg.Bytes, "class=\"edge\""), edges);
        EXPECT_EQ(svg.Edges, edges);
        EXPECT_EQ(svg.Nodes, 4);
        EXPECT_EQ(test::svgGroupsWith(svg.Bytes, "edge", "stroke=\"#b0b0b0\""),
                  count32(found.OtherLinks));
    }
}

} // namespace
} // namespace kj
