/*
 * Checks which page names forEachHtmlLink reports for a piece of HTML and the folder its page lies
 * in. htmlLinks gathers the reported names into a vector, so a test compares one whole list, in
 * which order and repeats count. A table covers syntax, addresses and the base element, and a last
 * test covers very deep nesting.
 */
#include "crawl/html_links.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kj {
namespace {

using Names = std::vector<std::string>;

// The callback receives a view, which owns no bytes, so each name is copied into a string.
// emplace_back is needed because a string_view does not convert to std::string implicitly.
Names htmlLinks(std::string_view text, std::string_view base) {
    Names names;
    forEachHtmlLink(text, base, [&](std::string_view name) { names.emplace_back(name); });
    return names;
}

TEST(HtmlLinks, FindsTheLinksABrowserFollows) {
    struct TCase {
        std::string What;
        std::string Text;
        Names Expected;
    };
    // A link may be there to be left out: ende%2 lacks a page ending, so that case expects four
    // names from five links. The name with a bare C4 byte stays as it is, but with a character
    // reference beside it the byte comes out as EF BF BD. The mailto line needs the delimiter x,
    // since its text contains a parenthesis followed by a quote, which would end a plain raw
    // string. A hex escape takes in every hex digit after it, so a following letter from a to f
    // would need a split literal.
    const std::vector<TCase> cases = {
        {"fragments and queries go, and an empty rest is the page itself",
         R"(<a href="x.html#teil">1</a><a href="y.html?a=1&amp;b=2#f">2</a><a href="#oben">3</a>)"
         R"(<a href="?q">4</a><a href="z.html?weiter=w.html">5</a>)",
         {"d/x.html", "d/y.html", "d/z.html"}},
        {"character references and percent-escapes are decoded",
         R"(<a href="a&amp;b.html">1</a><a href="&#x72;.htm">2</a><a href="gr%C3%BC%C3%9F.html">3</a>)"
         R"(<a href="bad%zz.html">4</a><a href="ende%2">5</a>)",
         {"d/a&b.html", "d/r.htm", "d/gr\xC3\xBC\xC3\x9F.html", "d/bad%zz.html"}},
        {"comments with quotes hide nothing after them, and no link within them counts",
         "<body><!-- don't <a href=\"c.html\"> --><a href=\"x.html\">x</a>"
         "<!-- \"--><a href='y.html'>y</a>",
         {"d/x.html", "d/y.html"}},
        {"scripts and styles are text, not tags",
         "<script>document.write('<a href=\"s.html\">'); var q = \"'\";</script>"
         "<style>a[href='t.html'] {}</style><a href=\"x.html\">x</a>",
         {"d/x.html"}},
        {"unquoted, single-quoted, blanks around the equals sign, any case, before the body",
         "<html><head><A HREF=K.HTM></A></head><BODY\n><a\nhref = 'l.html'>l</a>"
         "<a title=\"a>b\" href=m.html?x>m</a><a href=\"  n.html\t\">n</a>",
         {"d/K.HTM", "d/l.html", "d/m.html", "d/n.html"}},
        {"other hosts and schemes are left out, local files and absolute paths are not",
         R"(<a href="http://h/x.html">1</a><a href="HTTPS://h/y.html">2</a><a href="//h/z.html">3</a>)"
         R"x(<a href="mailto:a@b.html">4</a><a href="javascript:go('j.html')">5</a>)x"
         R"(<a href="file:///srv/f.html">6</a><a href="file://localhost/srv/g.html">7</a>)"
         R"(<a href="file://h/srv/h.html">8</a><a href="/srv/i.html">9</a><a href="sub\k.html">10</a>)",
         {"/srv/f.html", "/srv/g.html", "/srv/i.html", "d/sub/k.html"}},
        {"only pages: the name ends in .html or .htm",
         R"(<a href="bild.png">1</a><a href="ordner/">2</a><a href="x.html/">3</a><a>4</a>)"
         R"(<a name="x.html">5</a><area href="p.html"><link href="q.html"><a href="y.HTML">6</a>)",
         {"d/y.HTML"}},
        {"the first <base href> names the folder of the links",
         R"(<head><base target="_top"><base href="../neu/index.html"><base href="alt/"></head>)"
         R"(<a href="x.html">1</a><a href="sub/y.html">2</a><a href="/srv/z.html">3</a>)",
         {"d/../neu/x.html", "d/../neu/sub/y.html", "/srv/z.html"}},
        {"a <base href> on another host takes the page's links there",
         R"(<base href="https://example.org/doku/"><a href="x.html">1</a><a href="/y.html">2</a>)",
         {}},
        {"a <base href> with only a fragment leaves the page's folder",
         R"(<base href="#oben"><a href="x.html">1</a>)",
         {"d/x.html"}},
        {"each link as often as it stands there, in document order",
         R"(<p><a href="b.html">b</a></p><a href="a.html">a</a><a href="b.html#2">b</a>)",
         {"d/b.html", "d/a.html", "d/b.html"}},
        {"bytes that are not UTF-8 stay as the page has them",
         "<a href=\"\xC4rger.html\">1</a><a href=\"\xC4&amp;.html\">2</a>",
         {"d/\xC4rger.html", "d/\xEF\xBF\xBD&.html"}},
        {"unclosed tags and values end with the text",
         "<body><a href=\"x.html\">x<a href='y.html",
         {"d/x.html"}},
    };
    for (const TCase& c : cases) {
        // The trace names the failing row, as the comparison below is the same line for all of
        // them.
        SCOPED_TRACE(c.What);
        // The folder carries its own slash and is simply put in front: ../neu/ becomes d/../neu/
        // and is not shortened.
        EXPECT_EQ(htmlLinks(c.Text, "d/"), c.Expected);
    }
    EXPECT_EQ(htmlLinks(R"(<a href="x.html">)", ""), Names{"x.html"}) << "a page without folder";
}

// A page nested far deeper than the machine stack would go if each element took a call.
TEST(HtmlLinks, DeepNestingEndsWell) {
    // None of the spans is closed, so the link stands 200000 elements deep. It must still be
    // found; giving up at some depth would fail the test as surely as a crash.
    std::string text;
    for (int k = 0; k < 200000; ++k) {
        text += "<span>";
    }
    text += R"(<a href="tief.html">x</a>)";
    EXPECT_EQ(htmlLinks(text, ""), Names{"tief.html"});
}

} // namespace
} // namespace kj
