#include "support/environment.h"
#include "support/fixtures.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"
#include "test_paths.h"
#include "types/messages.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace kj {
namespace {

using test::pageLinkingTo;
using test::runCli;

// The worked example of the crawl: 0.html links to a and b, a to c, b to a and d.
void writeWorkedExample(const test::TempDir& dir) {
    dir.write("0.html", pageLinkingTo({"a.html", "b.html"}));
    dir.write("a.html", pageLinkingTo({"c.html"}));
    dir.write("b.html", pageLinkingTo({"a.html", "d.html"}));
    dir.write("c.html", pageLinkingTo({}));
    dir.write("d.html", pageLinkingTo({}));
}

// Site A as far as its start page reaches: 0 -> 1, 0 -> 2, 1 -> 2, 2 -> 0.
void writeSiteA(const test::TempDir& dir) {
    dir.write("0.html", pageLinkingTo({"1.html", "2.html"}));
    dir.write("1.html", pageLinkingTo({"2.html"}));
    dir.write("2.html", pageLinkingTo({"0.html"}));
}

TEST(ReadCommand, PrintsPagesInDegreesAndRowsInBothModes) {
    test::TempDir dir;
    writeWorkedExample(dir);
    const auto directed = runCli({"read", "0.html"}, dir.path());
    EXPECT_EQ(directed.exitCode, 0) << directed.err;
    EXPECT_EQ(directed.out, "0\t0.html\t0\t1 2\n"
                            "1\ta.html\t2\t4\n"
                            "2\tb.html\t1\t1 3\n"
                            "3\td.html\t1\t\n"
                            "4\tc.html\t1\t\n");
    const auto undirected = runCli({"read", "--undirected", "0.html"}, dir.path());
    EXPECT_EQ(undirected.exitCode, 0) << undirected.err;
    EXPECT_EQ(undirected.out, "0\t0.html\t2\t1 2\n"
                              "1\ta.html\t3\t0 2 4\n"
                              "2\tb.html\t3\t0 1 3\n"
                              "3\td.html\t1\t2\n"
                              "4\tc.html\t1\t1\n");
}

// A page as others write them: links with fragments, a comment with an apostrophe before the
// links, an anchor before the body. The exact rules find no link; --html finds them as a browser
// does, in read, search and dot alike, with the same existence test and numbering.
TEST(ReadCommand, HtmlReadsPagesAsABrowserDoes) {
    test::TempDir dir;
    dir.write("0.html", "<html><head><a href=\"teil/a.html#oben\"></a></head><body>\n"
                        "<!-- don't --><a href=\"teil/b.html?x=1\">b</a>"
                        "<a href=\"fehlt.html\">f</a><a href=\"https://anderswo.de/c.html\">c</a>"
                        "<a href='teil/a.html'>a</a></body></html>");
    dir.write("teil/a.html", "<body><a href=\"b.html#2\">b</a><a href=\"../0.html\">0</a>");
    dir.write("teil/b.html", "<body><a href=\"./a.html\">a</a>");
    dir.write("c.html", "");
    // The apostrophe opens a value that runs past every later anchor to the end of the page.
    EXPECT_EQ(runCli({"read", "0.html"}, dir.path()).out, "0\t0.html\t0\t\n");
    const auto html = runCli({"read", "--html", "0.html"}, dir.path());
    EXPECT_EQ(html.exitCode, 0) << html.err;
    EXPECT_EQ(html.out, "0\t0.html\t1\t1 2\n"
                        "1\tteil/a.html\t2\t2 0\n"
                        "2\tteil/b.html\t2\t1\n");
    dir.write("kreis.stf", test::structureBytes(3, "Kreis", {0, 1, 2, 0}));
    EXPECT_EQ(runCli({"search", "--html", "0.html", "kreis.stf"}, dir.path()).out,
              "kreis.stf\tKreis\tenthalten\n");
    EXPECT_EQ(runCli({"search", "0.html", "kreis.stf"}, dir.path()).out,
              "kreis.stf\tKreis\tnicht enthalten\n");
    EXPECT_NE(runCli({"dot", "--html", "0.html"}, dir.path()).out.find("    2 -> 1;\n"),
              std::string::npos);
}

TEST(ReadCommand, NamesAreBytesAndErrorsGoToStandardError) {
    test::TempDir dir;
    dir.write("start.html", pageLinkingTo({"sub/\xE4.html"}));
    dir.write("sub/\xE4.html", "");
    const auto read = runCli({"read", "start.html"}, dir.path());
    EXPECT_EQ(read.out, "0\tstart.html\t0\t1\n1\tsub/\xE4.html\t1\t\n");

    const auto missing = runCli({"read", "fehlt.html"}, dir.path());
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "Datei fehlt.html kann nicht geöffnet werden\n");
}

TEST(SearchCommand, WritesTheTraceOfTheLastSearchByteForByte) {
    test::TempDir dir;
    writeSiteA(dir);
    dir.write("s.stf",
              test::structureBytes(3, {1, 0, 1}, {0, 2, 0}, "Zwei Wege", {0, 1, -1, 2, 1}));
    const std::string trace = "\r\n0, -1, -1 (0->1)\t"
                              "\r\n0, 2, -1 (1->2)\t ( Neuer Weg)"
                              "\r\n0, 2, 1 (2->1)\t";
    const auto one = runCli({"search", "--trace", "t.txt", "0.html", "s.stf"}, dir.path());
    EXPECT_EQ(one.exitCode, 0) << one.err;
    EXPECT_EQ(one.out, "s.stf\tZwei Wege\tenthalten\n");
    EXPECT_EQ(test::readBytes(dir.file("t.txt")), trace);

    // Name bytes in code page 1252 are shown as text; only the last search leaves its trace.
    dir.write("k.stf", test::structureBytes(3, {1, 1, 0}, {0, 1, 1}, "Kette \xE4", {0, 1, 2}));
    dir.write("n.stf", test::structureBytes(2, {0, 0}, {0, 9}, "Nie", {0, 1}));
    const auto three =
        runCli({"search", "0.html", "k.stf", "n.stf", "s.stf", "--trace=t2.txt"}, dir.path());
    EXPECT_EQ(three.exitCode, 0) << three.err;
    EXPECT_EQ(three.out, "k.stf\tKette \xC3\xA4\tenthalten\n"
                         "n.stf\tNie\tnicht enthalten\n"
                         "s.stf\tZwei Wege\tenthalten\n");
    EXPECT_EQ(test::readBytes(dir.file("t2.txt")), trace);

    // "-" is standard output: the last search's trace, streamed before its line.
    const auto toOutput =
        runCli({"search", "0.html", "k.stf", "n.stf", "s.stf", "--trace", "-"}, dir.path());
    EXPECT_EQ(toOutput.exitCode, 0) << toOutput.err;
    EXPECT_EQ(toOutput.out, "k.stf\tKette \xC3\xA4\tenthalten\n"
                            "n.stf\tNie\tnicht enthalten\n" +
                                trace + "s.stf\tZwei Wege\tenthalten\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("-")));

    const auto last =
        runCli({"search", "0.html", "s.stf", "n.stf", "--trace", "t3.txt"}, dir.path());
    EXPECT_EQ(test::readBytes(dir.file("t3.txt")),
              "\r\n0, -1 (0->1)\t\r\n1, -1 (0->1)\t\r\n2, -1 (0->1)\t");
}

TEST(SearchCommand, PlacementNamesThePageOfEveryVertex) {
    test::TempDir dir;
    writeSiteA(dir);
    // Vertex 1 occurs in no step; the second path begins on vertex 2 without a link into it.
    dir.write("s.stf",
              test::structureBytes(4, {1, 0, 1, 0}, {0, 0, 2, 0}, "Zwei Wege", {0, 2, -1, 3, 2}));
    dir.write("n.stf", test::structureBytes(2, {0, 0}, {0, 9}, "Nie", {0, 1}));
    // The walk's placement, with or without the trace of the last search: page 0 for vertex 0,
    // page 2 (in-degree 2) for vertex 2, the first free page, 1, for vertex 3.
    const std::string walked = "s.stf\tZwei Wege\tenthalten\t0.html\t-\t2.html\t1.html\n";
    const auto traced = runCli(
        {"search", "--placement", "--trace", "t.txt", "0.html", "s.stf", "n.stf"}, dir.path());
    EXPECT_EQ(traced.exitCode, 0) << traced.err;
    EXPECT_EQ(traced.out, walked + "n.stf\tNie\tnicht enthalten\n");
    // Without a trace the decider may find the other placement, with vertices 0 and 3 swapped.
    const auto decided = runCli({"search", "--placement", "0.html", "n.stf", "s.stf"}, dir.path());
    EXPECT_EQ(decided.exitCode, 0) << decided.err;
    const std::string none = "n.stf\tNie\tnicht enthalten\n";
    const std::string swapped = "s.stf\tZwei Wege\tenthalten\t1.html\t-\t2.html\t0.html\n";
    EXPECT_TRUE(decided.out == none + walked || decided.out == none + swapped) << decided.out;
    EXPECT_EQ(runCli({"search", "0.html", "s.stf"}, dir.path()).out,
              "s.stf\tZwei Wege\tenthalten\n");
}

TEST(SearchCommand, UndirectedLinksAndFailures) {
    test::TempDir dir;
    dir.write("0.html", pageLinkingTo({"1.html"}));
    dir.write("1.html", pageLinkingTo({}));
    dir.write("back.stf", test::structureBytes(2, "Zurueck", {1, 0}));
    const auto directed = runCli({"search", "0.html", "back.stf"}, dir.path());
    EXPECT_EQ(directed.out, "back.stf\tZurueck\tenthalten\n") << "vertex 1 may stand on page 0";
    dir.write("cycle.stf", test::structureBytes(2, "Kreis", {0, 1, 0}));
    EXPECT_EQ(runCli({"search", "0.html", "cycle.stf"}, dir.path()).out,
              "cycle.stf\tKreis\tnicht enthalten\n");
    EXPECT_EQ(runCli({"search", "--undirected", "0.html", "cycle.stf"}, dir.path()).out,
              "cycle.stf\tKreis\tenthalten\n");

    // A structure file that cannot be loaded ends the command after the lines before it.
    const auto broken =
        runCli({"search", "0.html", "cycle.stf", "fehlt.stf", "back.stf"}, dir.path());
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_EQ(broken.out, "cycle.stf\tKreis\tnicht enthalten\n");
    EXPECT_EQ(broken.err, "Datei fehlt.stf kann nicht geöffnet werden\n");

    const auto noSite = runCli({"search", "fehlt.html", "cycle.stf"}, dir.path());
    EXPECT_EQ(noSite.exitCode, 1);
    EXPECT_EQ(noSite.err, "Datei fehlt.html kann nicht geöffnet werden\n");

    const auto noTraceFile =
        runCli({"search", "--trace", "fehlt/t.txt", "0.html", "cycle.stf"}, dir.path());
    EXPECT_EQ(noTraceFile.exitCode, 1);
    EXPECT_EQ(noTraceFile.err, "Datei fehlt/t.txt kann nicht erstellt werden\n");

    for (const std::vector<std::string>& call : {std::vector<std::string>{"search", "0.html"},
                                                 {"search", "--trace"},
                                                 {"read"},
                                                 {"read", "a", "b"},
                                                 {"dot", "--directed", "0.html"}}) {
        const auto wrong = runCli(call, dir.path());
        EXPECT_EQ(wrong.exitCode, 2) << testing::PrintToString(call);
        EXPECT_NE(wrong.err.find("Aufruf:"), std::string::npos);
    }
}

// Site A has four links, six once they go both ways; a vertex in no step shows "-".
TEST(SearchCommand, CountsAndListsEveryPlacement) {
    test::TempDir dir;
    writeSiteA(dir);
    dir.write("w.stf", test::structureBytes(3, "Weg", {0, 2}));
    dir.write("k.stf", test::structureBytes(2, "Kreis", {0, 1, 0}));
    dir.write("n.stf", test::structureBytes(2, {0, 0}, {0, 9}, "Nie", {0, 1}));
    const auto counted =
        runCli({"search", "--count", "0.html", "w.stf", "k.stf", "n.stf"}, dir.path());
    EXPECT_EQ(counted.exitCode, 0) << counted.err;
    EXPECT_EQ(counted.out, "w.stf\tWeg\tenthalten\t4\nk.stf\tKreis\tenthalten\t2\n"
                           "n.stf\tNie\tnicht enthalten\t0\n");
    EXPECT_EQ(
        runCli({"search", "--count", "--undirected", "0.html", "w.stf", "k.stf"}, dir.path()).out,
        "w.stf\tWeg\tenthalten\t6\nk.stf\tKreis\tenthalten\t6\n");
    // The count comes last, after the placement.
    const auto placed = runCli({"search", "--count", "--placement", "0.html", "w.stf"}, dir.path());
    EXPECT_TRUE(placed.out.starts_with("w.stf\tWeg\tenthalten\t")) << placed.out;
    EXPECT_TRUE(placed.out.ends_with(".html\t4\n")) << placed.out;
    EXPECT_NE(runCli({"search", "--count", "--format", "json", "0.html", "w.stf"}, dir.path())
                  .out.find("\"contained\": true, \"count\": 4}"),
              std::string::npos);

    // By the page of vertex 0, then by the page of vertex 2.
    const std::string every = "0.html\t-\t1.html\n"
                              "0.html\t-\t2.html\n"
                              "1.html\t-\t2.html\n"
                              "2.html\t-\t0.html\n";
    const auto all = runCli({"search", "--all", "0.html", "w.stf"}, dir.path());
    EXPECT_EQ(all.exitCode, 0) << all.err;
    EXPECT_EQ(all.out, every);
    EXPECT_EQ(runCli({"search", "--all", "--limit", "2", "0.html", "w.stf"}, dir.path()).out,
              every.substr(0, every.find("1.html\t-")));
    EXPECT_EQ(runCli({"search", "--all", "--limit=0", "0.html", "w.stf"}, dir.path()).out, "");
    EXPECT_EQ(runCli({"search", "--all", "0.html", "k.stf"}, dir.path()).out,
              "0.html\t2.html\n2.html\t0.html\n");
    EXPECT_EQ(runCli({"search", "--all", "0.html", "n.stf"}, dir.path()).out, "");

    for (const std::vector<std::string>& call :
         {std::vector<std::string>{"search", "--all", "0.html", "w.stf", "k.stf"},
          {"search", "--all", "--count", "0.html", "w.stf"},
          {"search", "--all", "--placement", "0.html", "w.stf"},
          {"search", "--all", "--format", "json", "0.html", "w.stf"},
          {"search", "--all", "--trace", "t.txt", "0.html", "w.stf"},
          {"search", "--all", "--limit", "-1", "0.html", "w.stf"},
          {"search", "--all", "--limit", "x", "0.html", "w.stf"},
          {"search", "--limit", "1", "0.html", "w.stf"}}) {
        const auto wrong = runCli(call, dir.path());
        EXPECT_EQ(wrong.exitCode, 2) << testing::PrintToString(call);
        EXPECT_EQ(wrong.out, "");
    }
}

TEST(DotCommand, PrintsTheLinkGraph) {
    test::TempDir dir;
    // A name with a double quote needs the other kind of quotes around it.
    dir.write("0.html", "<body><a href='q\"\\.html'><a href=\"0.html\">");
    dir.write("q\"\\.html", pageLinkingTo({"0.html", "\xE4.html"}));
    dir.write("\xE4.html", pageLinkingTo({}));
    const auto directed = runCli({"dot", "0.html"}, dir.path());
    EXPECT_EQ(directed.exitCode, 0) << directed.err;
    EXPECT_EQ(directed.out, "digraph site {\n"
                            "    0 [label=\"0.html\"];\n"
                            "    1 [label=\"q\\\"\\\\.html\"];\n"
                            "    2 [label=\"\xC3\xA4.html\"];\n"
                            "    0 -> 1;\n"
                            "    0 -> 0;\n"
                            "    1 -> 0;\n"
                            "    1 -> 2;\n"
                            "}\n");
    const auto undirected = runCli({"dot", "--undirected", "0.html"}, dir.path());
    EXPECT_EQ(undirected.out, "graph site {\n"
                              "    0 [label=\"0.html\"];\n"
                              "    1 [label=\"q\\\"\\\\.html\"];\n"
                              "    2 [label=\"\xC3\xA4.html\"];\n"
                              "    0 -- 0;\n"
                              "    0 -- 1;\n"
                              "    1 -- 2;\n"
                              "}\n");
}

TEST(DotCommand, HighlightMarksAPlacementAndItsLinks) {
    test::TempDir dir;
    writeSiteA(dir);
    // The cycle 0 -> 1 -> 2 -> 0 has one placement up to rotation; vertex 0 needs page 0, the
    // only page with two links.
    dir.write("k.stf", test::structureBytes(3, {2, 0, 0}, {0, 0, 0}, "Kreis", {1, 2, 0, 1}));
    const auto directed = runCli({"dot", "--highlight", "k.stf", "0.html"}, dir.path());
    EXPECT_EQ(directed.exitCode, 0) << directed.err;
    EXPECT_EQ(directed.err, "");
    EXPECT_EQ(directed.out, "digraph site {\n"
                            "    0 [label=\"0.html\\nEcke 0\", color=red, penwidth=2];\n"
                            "    1 [label=\"1.html\\nEcke 1\", color=red, penwidth=2];\n"
                            "    2 [label=\"2.html\\nEcke 2\", color=red, penwidth=2];\n"
                            "    0 -> 1 [color=red, penwidth=2];\n"
                            "    0 -> 2;\n"
                            "    1 -> 2 [color=red, penwidth=2];\n"
                            "    2 -> 0 [color=red, penwidth=2];\n"
                            "}\n");
    // Undirected, each link is printed once, from its lower end, and marked there: three pages
    // and the two links of a path.
    dir.write("p.stf", test::structureBytes(3, "Weg", {0, 1, 2}));
    const auto undirected =
        runCli({"dot", "--undirected", "--highlight=p.stf", "0.html"}, dir.path());
    EXPECT_EQ(undirected.exitCode, 0) << undirected.err;
    std::size_t marks = 0;
    for (std::size_t at = undirected.out.find("penwidth"); at != std::string::npos;
         at = undirected.out.find("penwidth", at + 1)) {
        ++marks;
    }
    EXPECT_EQ(marks, 5U) << undirected.out;

    // A structure that does not occur: the plain graph, and a word on standard error.
    dir.write("n.stf", test::structureBytes(2, {0, 0}, {0, 9}, "Nie", {0, 1}));
    const auto none = runCli({"dot", "--highlight", "n.stf", "0.html"}, dir.path());
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_EQ(none.out, runCli({"dot", "0.html"}, dir.path()).out);
    EXPECT_EQ(none.err, "Struktur Nie ist nicht enthalten, nichts markiert\n");
    const auto missing = runCli({"dot", "--highlight", "fehlt.stf", "0.html"}, dir.path());
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "Datei fehlt.stf kann nicht geöffnet werden\n");
}

// Graphviz's library lays the picture out and renders it in the program: no dot on PATH is asked.
TEST(DotCommand, DrawsTheMarkedPlacementWithoutADotProgram) {
    const test::TempDir emptyFolder;
    const test::Environment path("PATH", emptyFolder.path().c_str());
    const auto svg = runCli({"dot", "--format", "svg", "--highlight", "dreieck.stf", "0.html"},
                            test::examplesDir);
    EXPECT_EQ(svg.exitCode, 0) << svg.err;
    EXPECT_EQ(svg.err, "");
    EXPECT_EQ(test::occurrences(svg.out, "class=\"node\""), 30);
    EXPECT_EQ(test::svgGroupsWith(svg.out, "node", "stroke=\"red\""), 3);
    EXPECT_EQ(test::svgGroupsWith(svg.out, "edge", "stroke=\"red\""), 3);
    for (const std::string_view vertex : {">Ecke 0<", ">Ecke 1<", ">Ecke 2<"}) {
        EXPECT_EQ(test::svgGroupsWith(svg.out, "node", vertex), 1) << vertex;
    }
}

// 1,668 pages with 3,335 links (each page to the next and to its half): three items past what a
// picture holds. DOT has no such bound.
TEST(DotCommand, ASiteTooLargeForAPictureIsRefusedInWordsButGivenAsDot) {
    test::TempDir dir;
    test::writeChainSite(dir, 1668);
    for (const std::string format : {"svg", "png"}) {
        const auto refused =
            runCli({"dot", "--format", format, "-o", "bild", "0.html"}, dir.path());
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_EQ(refused.err, texts::siteTooLargeForPicture(1668, 3335) + "\n");
        EXPECT_EQ(refused.out, "");
        EXPECT_FALSE(std::filesystem::exists(dir.file("bild")));
    }
    const auto dot = runCli({"dot", "0.html"}, dir.path());
    EXPECT_EQ(dot.exitCode, 0) << dot.err;
    EXPECT_TRUE(dot.out.starts_with("digraph site {\n"));
    EXPECT_EQ(test::occurrences(dot.out, " -> "), 3335);
}

} // namespace
} // namespace kj
