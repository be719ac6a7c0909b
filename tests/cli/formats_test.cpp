/*
 * Checks what the program prints for a small site in GraphML, JSON and plain text, and how page
 * names are escaped for XML, JSON and DOT. The escaping test calls the text functions directly
 * with a table of raw names. The tests of whole documents write pages into a temporary folder, run
 * a command there and compare its standard output. Directed GraphML and JSON, the plain text and
 * the search answers are compared byte for byte, so a change of spacing or key order fails here.
 * The undirected variants are searched for the passages that differ.
 */
#include "cli/formats.h"
#include "picture/graph_picture.h"
#include "support/fixtures.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace kj {
namespace {

using test::pageLinkingTo;
using test::runCli;

// One raw name and its expected form in each output. The JSON and DOT forms leave out the
// enclosing quotes, which the loop adds before comparing, because those two functions return them
// as part of the result.
struct TEscape {
    std::string Bytes;
    std::string Xml;
    std::string Json; // without its quotes
    std::string Dot;  // without its quotes
};

// Names are bytes: shown as UTF-8 where they are UTF-8, else as code page 1252, then escaped.
TEST(OpenFormats, EscapeNamesAsShownText) {
    // The fallback to code page 1252 works byte by byte, not for the whole name: in 7F 81 C2 85
    // the stray 81 becomes U+0081, while C2 85 is still read as UTF-8 for U+0085. ED A0 80 would
    // encode a surrogate, which is not valid UTF-8, so its three bytes are converted singly. XML
    // 1.0 cannot hold U+0001, U+001F, U+FFFE or U+FFFF even as references, hence U+FFFD there. DOT
    // needs & escaped because Graphviz decodes entities in labels, and the backslash doubled
    // because \N would stand for the node's name.
    const std::vector<TEscape> cases = {
        {"0.html", "0.html", "0.html", "0.html"},
        {"a&b<c>\"q'.html", "a&amp;b&lt;c&gt;&quot;q&apos;.html", "a&b<c>\\\"q'.html",
         "a&amp;b<c>\\\"q'.html"},
        {"amp&amp;.html", "amp&amp;amp;.html", "amp&amp;.html", "amp&amp;amp;.html"},
        {"s\\l/\\N.html", "s\\l/\\N.html", "s\\\\l/\\\\N.html", "s\\\\l/\\\\N.html"},
        {"\xE4\x80.html", "\xC3\xA4\xE2\x82\xAC.html", "\xC3\xA4\xE2\x82\xAC.html",
         "\xC3\xA4\xE2\x82\xAC.html"},                                        // 1252: ä€
        {"\xC3\xBC.html", "\xC3\xBC.html", "\xC3\xBC.html", "\xC3\xBC.html"}, // UTF-8: ü
        {"t\tl\nc\r", "t&#9;l&#10;c&#13;", "t\\tl\\nc\\r", "t\tl\\nc\\r"},
        {"c\x01\x1F", "c\xEF\xBF\xBD\xEF\xBF\xBD", "c\\u0001\\u001f", "c\x01\x1F"},
        {"\x7F\x81\xC2\x85", "&#127;&#129;&#133;", "\\u007f\\u0081\\u0085", "\x7F\xC2\x81\xC2\x85"},
        {"\xE2\x80\xA8\xE2\x80\xA9", "\xE2\x80\xA8\xE2\x80\xA9", "\\u2028\\u2029",
         "\xE2\x80\xA8\xE2\x80\xA9"},
        {"\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD",
         "\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xBF\xBD", "\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xBF\xBD"},
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC", "\xC3\xAD\xC2\xA0\xE2\x82\xAC",
         "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
    };
    for (const TEscape& escape : cases) {
        // The expectations below do not stop the loop, so the trace tells which name a failure
        // belongs to.
        SCOPED_TRACE(testing::PrintToString(escape.Bytes));
        EXPECT_EQ(cli::xmlText(escape.Bytes), escape.Xml);
        EXPECT_EQ(cli::jsonString(escape.Bytes), "\"" + escape.Json + "\"");
        EXPECT_EQ(dotString(escape.Bytes), "\"" + escape.Dot + "\"");
    }
}

// Site A as far as its start page reaches: 0 -> 1, 0 -> 2, 1 -> 2, 2 -> 0; page 1 has an
// ampersand in its name.
void writeSiteA(const test::TempDir& dir) {
    // The order of the links matters: pages are numbered as they are reached, so a&b.html becomes
    // 1 and 2.html becomes 2. Swapping the two would change the expected documents below.
    dir.write("0.html", pageLinkingTo({"a&b.html", "2.html"}));
    dir.write("a&b.html", pageLinkingTo({"2.html"}));
    dir.write("2.html", pageLinkingTo({"0.html"}));
}

TEST(OpenFormats, ReadWritesGraphMlAndJson) {
    test::TempDir dir;
    writeSiteA(dir);
    const auto graphMl = runCli({"read", "--format", "graphml", "0.html"}, dir.path());
    EXPECT_EQ(graphMl.exitCode, 0) << graphMl.err;
    // The ampersand of page 1 must appear as &amp; here, whereas the JSON further down keeps it
    // bare.
    EXPECT_EQ(graphMl.out,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\" "
              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "xsi:schemaLocation=\"http://graphml.graphdrawing.org/xmlns "
              "http://graphml.graphdrawing.org/xmlns/1.0/graphml.xsd\">\n"
              "  <key id=\"name\" for=\"node\" attr.name=\"name\" attr.type=\"string\"/>\n"
              "  <graph id=\"site\" edgedefault=\"directed\">\n"
              "    <node id=\"n0\"><data key=\"name\">0.html</data></node>\n"
              "    <node id=\"n1\"><data key=\"name\">a&amp;b.html</data></node>\n"
              "    <node id=\"n2\"><data key=\"name\">2.html</data></node>\n"
              "    <edge source=\"n0\" target=\"n1\"/>\n"
              "    <edge source=\"n0\" target=\"n2\"/>\n"
              "    <edge source=\"n1\" target=\"n2\"/>\n"
              "    <edge source=\"n2\" target=\"n0\"/>\n"
              "  </graph>\n"
              "</graphml>\n");
    // The format is given with an equals sign here and as a separate argument elsewhere, so both
    // spellings are covered.
    const auto undirectedGraphMl =
        runCli({"read", "--undirected", "--format=graphml", "0.html"}, dir.path());
    EXPECT_NE(undirectedGraphMl.out.find("<graph id=\"site\" edgedefault=\"undirected\">\n"
                                         "    <node id=\"n0\">"),
              std::string::npos);
    // Four directed links give three edges, since 0 -> 2 and 2 -> 0 are one undirected edge. The
    // text searched for runs from the last node to the end of the graph, so a surplus edge cannot
    // slip through.
    EXPECT_NE(undirectedGraphMl.out.find("</node>\n"
                                         "    <edge source=\"n0\" target=\"n1\"/>\n"
                                         "    <edge source=\"n0\" target=\"n2\"/>\n"
                                         "    <edge source=\"n1\" target=\"n2\"/>\n"
                                         "  </graph>\n"),
              std::string::npos)
        << undirectedGraphMl.out;

    const auto json = runCli({"read", "--format", "json", "0.html"}, dir.path());
    EXPECT_EQ(json.exitCode, 0) << json.err;
    // The same list stands under "links" and "edges", so a reader that looks for either key finds
    // every link.
    EXPECT_EQ(json.out, "{\n"
                        "  \"directed\": true,\n"
                        "  \"multigraph\": false,\n"
                        "  \"graph\": {},\n"
                        "  \"nodes\": [\n"
                        "    {\"id\": 0, \"name\": \"0.html\", \"inDegree\": 1},\n"
                        "    {\"id\": 1, \"name\": \"a&b.html\", \"inDegree\": 1},\n"
                        "    {\"id\": 2, \"name\": \"2.html\", \"inDegree\": 2}\n"
                        "  ],\n"
                        "  \"links\": [\n"
                        "    {\"source\": 0, \"target\": 1},\n"
                        "    {\"source\": 0, \"target\": 2},\n"
                        "    {\"source\": 1, \"target\": 2},\n"
                        "    {\"source\": 2, \"target\": 0}\n"
                        "  ],\n"
                        "  \"edges\": [\n"
                        "    {\"source\": 0, \"target\": 1},\n"
                        "    {\"source\": 0, \"target\": 2},\n"
                        "    {\"source\": 1, \"target\": 2},\n"
                        "    {\"source\": 2, \"target\": 0}\n"
                        "  ]\n"
                        "}\n");
    const auto undirectedJson =
        runCli({"read", "--format", "json", "--undirected", "0.html"}, dir.path());
    EXPECT_NE(undirectedJson.out.find("\"directed\": false,"), std::string::npos);
    // Undirected, page 1 counts both neighbours: 0, which links to it, and 2, to which it links.
    // Directed, its in-degree is 1.
    EXPECT_NE(undirectedJson.out.find("{\"id\": 1, \"name\": \"a&b.html\", \"inDegree\": 2}"),
              std::string::npos);
    // The closing bracket right after 1 -> 2 proves that 2 -> 0 is not listed a second time.
    EXPECT_NE(undirectedJson.out.find("  \"links\": [\n"
                                      "    {\"source\": 0, \"target\": 1},\n"
                                      "    {\"source\": 0, \"target\": 2},\n"
                                      "    {\"source\": 1, \"target\": 2}\n"
                                      "  ],\n"
                                      "  \"edges\": [\n"),
              std::string::npos)
        << undirectedJson.out;

    // The text stays the default, and "text" names it.
    const auto text = runCli({"read", "0.html"}, dir.path());
    const auto namedText = runCli({"read", "--format", "text", "0.html"}, dir.path());
    // The columns are number, name, in-degree and link targets, separated by tabs, with blanks
    // between the targets.
    EXPECT_EQ(text.out, "0\t0.html\t1\t1 2\n1\ta&b.html\t1\t2\n2\t2.html\t2\t0\n");
    EXPECT_EQ(namedText.out, text.out);
}

TEST(OpenFormats, AnEmptyLinkListIsStillADocument) {
    test::TempDir dir;
    dir.write("0.html", "");
    const auto json = runCli({"read", "--format", "json", "0.html"}, dir.path());
    // Without links both lists must close on the same line as they open, and the only node must
    // have no comma after it.
    EXPECT_NE(json.out.find("\"nodes\": [\n    {\"id\": 0, \"name\": \"0.html\", \"inDegree\": 0}\n"
                            "  ],\n  \"links\": [],\n  \"edges\": []\n}\n"),
              std::string::npos)
        << json.out;
}

TEST(OpenFormats, SearchWritesItsAnswersAsJson) {
    test::TempDir dir;
    writeSiteA(dir);
    dir.write("kreis.stf", test::structureBytes(3, "Kreis \xE4", {0, 1, 2, 0}));
    dir.write("nie.stf", test::structureBytes(2, {0, 0}, {0, 9}, "Nie", {0, 1}));
    const auto plain =
        runCli({"search", "--format", "json", "0.html", "kreis.stf", "nie.stf"}, dir.path());
    // A structure that is not contained is an answer, not an error, so the exit code stays 0.
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.out,
              "{\n"
              "  \"answers\": [\n"
              "    {\"file\": \"kreis.stf\", \"name\": \"Kreis \xC3\xA4\", \"contained\": true},\n"
              "    {\"file\": \"nie.stf\", \"name\": \"Nie\", \"contained\": false}\n"
              "  ]\n"
              "}\n");

    // With the placement; the traced walk finds the placement 0, 1, 2 around the cycle.
    const auto placed = runCli({"search", "--format", "json", "--placement", "--trace", "t.txt",
                                "0.html", "nie.stf", "kreis.stf"},
                               dir.path());
    EXPECT_EQ(placed.exitCode, 0) << placed.err;
    // The files are named in the opposite order to the first run, and the answers follow the
    // command line. With --placement a structure that is not contained gets null, while without
    // the option the key is missing altogether. The placement lists page names, not numbers.
    EXPECT_EQ(placed.out, "{\n"
                          "  \"answers\": [\n"
                          "    {\"file\": \"nie.stf\", \"name\": \"Nie\", \"contained\": false, "
                          "\"placement\": null},\n"
                          "    {\"file\": \"kreis.stf\", \"name\": \"Kreis \xC3\xA4\", "
                          "\"contained\": true, "
                          "\"placement\": [\"0.html\", \"a&b.html\", \"2.html\"]}\n"
                          "  ]\n"
                          "}\n");
}

TEST(OpenFormats, SearchJsonWithoutAnswersIsAnEmptyList) {
    // The writer is called directly and ended before any answer is added, so end() alone must
    // supply both the opening and the closing of the document.
    EXPECT_EQ(cli::TSearchJson().end(), "{\n  \"answers\": []\n}\n");
}

} // namespace
} // namespace kj
