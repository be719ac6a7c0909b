/*
 * Pins down which links a page's text yields and how the crawl takes them up. One table of page
 * texts with their expected links runs twice: through scanLinks with an existence test made up
 * from the table, and through ReadSite on real files, so that both must accept the same links. The
 * remaining tests fix what the table cannot show: which names the file system is asked for, the
 * raw values from linkValues, the handling of huge unclosed pages, and how CollectLinks opens a
 * page and resolves its links.
 */
#include "crawl/lexical_path.h"
#include "crawl/link_scan.h"
#include "crawl/site_crawl.h"
#include "support/case_name.h"
#include "support/temp_dir.h"
#include "types/error.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <numeric>
#include <set>

namespace kj {
namespace {

using Names = std::vector<std::string>;

struct ScanCase {
    std::string Name;
    std::string Text;
    Names Links;        // expected, in order
    // Feeds only the made-up existence test; on disk these names are missing simply because no
    // file is written for them.
    Names Missing = {}; // names for which no file exists
    // Put before the start page's name as well as before each link, so it must bring its own
    // slash, as "d/" does.
    std::string Base = "";
};

class Scan : public testing::TestWithParam<ScanCase> {};

TEST_P(Scan, ListsThePageLinks) {
    const ScanCase& c = GetParam();
    const std::set<std::string> missing(c.Missing.begin(), c.Missing.end());
    TStringList list;
    scanLinks(c.Text, c.Base, list,
              [&](const std::string& name) { return !missing.contains(name); });
    EXPECT_EQ(list.lines(), c.Links);
}

// The crawl accepts links by the same rule: from a start page holding the text, every listed
// link becomes a page of its own, and the start page's row lists them in order.
TEST_P(Scan, ReadSiteFollowsTheSameLinks) {
    const ScanCase& c = GetParam();
    test::TempDir dir;
    // Links are relative names, so the working directory has to be the folder that holds the
    // files. Declared after dir, it is also destroyed before it.
    const test::WorkingDirectory cwd(dir.path());
    const std::string start = c.Base + "start.html";
    dir.write(start, c.Text);
    for (const std::string& link : c.Links) {
        // Written under the normalised path: "d/../e/x.html" becomes e/x.html. The files are
        // empty, so the linked pages add no pages of their own.
        dir.write(std::filesystem::path(link).lexically_normal().string(), "");
    }
    TSites sites;
    // With undirected false, the start page's row holds its own links and no links back.
    ReadSite(start, false, sites, TSiteForm::Rows);
    Names files = {start};
    for (const std::string& link : c.Links) {
        files.push_back(lexicalPath(link)); // the page of a name is its lexical spelling
    }
    EXPECT_EQ(sites.Files->lines(), files);
    // The start page is number 0 and its links are numbered as found, so three links give the row
    // 1, 2, 3 and a page without links an empty row. This needs links that differ in their lexical
    // spelling and do not name the start page.
    std::vector<std::int32_t> row(c.Links.size());
    std::iota(row.begin(), row.end(), 1);
    EXPECT_EQ(sites.Links.front(), row);
}

// Each case isolates one rule. In EveryValueAfterHrefEquals, data-href and xHREF count because
// what stands before href= is not looked at, while title does not. In OnlyHttpIsRefusedByName, the
// ftp name is left out only because its file is missing, whereas https passes like any file name.
INSTANTIATE_TEST_SUITE_P(
    Pages, Scan,
    testing::Values(
        ScanCase{"OnlyAfterTheBodyTag",
                 R"(<html><a href="x.html"><body><a href="y.html"></body></html>)",
                 {"y.html"}},
        ScanCase{"BodyInCapitalsWithAttributes",
                 R"(<BODY bgcolor="white"><a href="x.html">)",
                 {"x.html"}},
        ScanCase{"AnchorAndValueInCapitals", R"(<body><A HREF="X.HTM">)", {"X.HTM"}},
        ScanCase{"BodyTagFollowedByLineBreakTabOrEnd",
                 "<body\n><a href=\"x.html\"><body\t><a href=\"y.html\"><body",
                 {}},
        ScanCase{"NoBodyTagNoLinks", R"(<a href="x.html"><bodyx><a href="y.html">)", {}},
        ScanCase{"ClosingTagsTestNothing",
                 R"(</body><a href="x.html"><body></body><a href="y.html">)",
                 {"y.html"}},
        ScanCase{"AnchorNameMustBeFollowedBySpace",
                 "<body><a\nhref=\"x.html\"><a\thref=\"y.html\"><ab href=\"z.html\">",
                 {}},
        ScanCase{"BlanksAroundEqualsOrUnquoted",
                 R"(<body><a href = "x.html"><a href ="y.html"><a href=z.html>)",
                 {}},
        ScanCase{"DuplicatesInAnyCaseListedOnce",
                 R"(<body><a href="x.html"><a href="X.HTML"><a href="x.html">)",
                 {"x.html"}},
        ScanCase{
            "OnlyHttpIsRefusedByName",
            R"(<body><a href="http://x.html"><a href="HTTP://y.html"><a href="https://z.html"><a href="ftp://w.html">)",
            {"https://z.html"},
            {"ftp://w.html"}},
        ScanCase{
            "EndingTestsTheWholeValue",
            R"(<body><a href="x.html#top"><a href="y.html?a=1"><a href="z.HtM"><a href="w.htmlx">)",
            {"z.HtM"}},
        ScanCase{"QuotedValueMayHoldTagEnd",
                 R"(<body><a href="a.html>b.html"><a href="c.html">)",
                 {"a.html>b.html", "c.html"}},
        ScanCase{"SingleQuotesAndApostrophes",
                 R"(<body><a href='x.html'><a href="it's.html" title='t'><a href="y.html">)",
                 {"x.html", "it's.html", "y.html"}},
        ScanCase{"ValueOpenAtEndOfText", R"(<body><a href="x.html)", {"x.html"}},
        ScanCase{"TagOpenAtEndOfText",
                 R"(<body><a href="x.html" <a href="y.html")",
                 {"x.html", "y.html"}},
        ScanCase{"EveryValueAfterHrefEquals",
                 R"(<body><a href="x.html" data-href="y.html" title="z.html" xHREF='w.htm'>)",
                 {"x.html", "y.html", "w.htm"}},
        ScanCase{"LessThanInsideATagMeansNothing",
                 R"(<body><p <a href="x.html"><a href="y.html">)",
                 {"y.html"}},
        ScanCase{"QuoteInOtherTagHidesAnchor",
                 R"(<body><p title="<a href='x.html'>"><a href="y.html">)",
                 {"y.html"}},
        ScanCase{"CommentsAreNotRecognised",
                 R"(<body><!-- <a href="x.html"> --><!-- > <a href="y.html"> -->)",
                 {"y.html"}},
        ScanCase{"MissingFilesAreNotListed",
                 R"(<body><a href="gone.html"><a href="here.html">)",
                 {"here.html"},
                 {"gone.html"}},
        ScanCase{
            "ValueJoinedToBaseUnchanged",
            R"(<body><a href="../e/x.html"><a href=" y.html"><a href="a&amp;b.html"><a href="s\t.html">)",
            {"d/../e/x.html", "d/ y.html", "d/a&amp;b.html", "d/s\\t.html"},
            {},
            "d/"},
        ScanCase{"EmptyPage", "", {}}),
    test::CaseName{});

TEST(Scan, FileSystemIsAskedOnlyForNamesNotListed) {
    TStringList list;
    // Listed beforehand, so X.html on the page already counts as known and is not looked up.
    list.add("x.html");
    std::vector<std::string> asked;
    auto exists = [&](const std::string& name) {
        asked.push_back(name);
        return name != "gone.html";
    };
    // Y.HTML is skipped because y.html entered the list just before it, so three of the five links
    // reach the existence test.
    scanLinks(
        R"(<body><a href="X.html"><a href="y.html"><a href="Y.HTML"><a href="gone.html"><a href="gone.html">)",
        "", list, exists);
    EXPECT_EQ(list.lines(), (Names{"x.html", "y.html"}));
    // A name not found is asked again: only names in the list are known.
    EXPECT_EQ(asked, (Names{"y.html", "gone.html", "gone.html"}));
}

TEST(Scan, ValuesComeInTextOrderAsTheyStand) {
    const std::string text = R"(<a href="pre.html"><body><a href="y.html"><a href="x.html">
<a href="gone.html"><a href="y.html" title="t.html" href="w.htm">)";
    // The values are views into text, which must therefore outlive them. Neither duplicates nor
    // missing files are dropped at this stage: y.html comes twice and gone.html is kept.
    const std::vector<std::string_view> values = linkValues(text);
    EXPECT_EQ(Names(values.begin(), values.end()),
              (Names{"y.html", "x.html", "gone.html", "y.html", "w.htm"}));
    for (const std::string_view value : values) {
        // Checks that each view starts inside the page's own buffer and not in a copy.
        EXPECT_TRUE(value.data() >= text.data() && value.data() < text.data() + text.size());
    }
}

// The size is 50 MiB, enough for quadratic work to show as a test that hangs.
TEST(Scan, HugePagesWithoutTagEndsTakeOnePass) {
    // Every "<" opens a tag and every quote a value that run to the end of the text; a scanner
    // that rescans from each of them would not finish here.
    const std::size_t size = 50U << 20U;
    std::string lessThans = "<body>";
    lessThans.resize(size, '<');
    std::string quotes = "<body>";
    while (quotes.size() < size) {
        quotes += "<a href=\"x<a title='";
    }
    for (const std::string* text : {&lessThans, &quotes}) {
        TStringList list;
        // Every name is said to exist, so an empty list can only come from the text: no value in
        // it ends like a page name.
        scanLinks(*text, "", list, [](const std::string&) { return true; });
        EXPECT_TRUE(list.empty());
    }
}

TEST(CollectLinks, ResolvesAgainstThePageDirectoryAndTestsFiles) {
    test::TempDir dir;
    const std::string page = dir.write("sub/p.html", R"(<body>
<a href="q.html"> <a href="../r.html"> <a href="missing.html"> <a href="folder.html">
<a href="Q.HTML">)");
    dir.write("sub/q.html", "");
    dir.write("r.html", "");
    // A folder with a page's name exists but is not a file, so its link must be left out just like
    // missing.html.
    std::filesystem::create_directory(dir.file("sub/folder.html"));

    TStringList list;
    CollectLinks(page, list);
    // The page's directory and the value are joined without resolving "..", so the second name
    // keeps "sub/../". Q.HTML is absent because it equals q.html without regard to case.
    const Names expected = {dir.file("sub/q.html"), dir.file("sub/../r.html")};
    EXPECT_EQ(list.lines(), expected);
    CollectLinks(page, list);
    EXPECT_EQ(list.lines(), expected) << "a second call appends nothing";
}

TEST(CollectLinks, PageThatCannotBeOpenedLeavesTheListAlone) {
    test::TempDir dir;
    // A folder can be found by name yet not read as a page; it must give the same error as a name
    // without a file.
    std::filesystem::create_directory(dir.file("folder.html"));
    for (const std::string& name : {dir.file("fehlt.html"), dir.file("folder.html")}) {
        TStringList list;
        list.add("a.html");
        try {
            CollectLinks(name, list);
            // Reached only if no error was raised; FAIL also leaves the test at once.
            FAIL() << name;
        } catch (const TError& error) {
            EXPECT_EQ(std::string(error.what()), "Datei " + name + " kann nicht geöffnet werden");
        }
        // The entry added before the call must survive the error, with nothing appended.
        EXPECT_EQ(list.lines(), (Names{"a.html"}));
    }
}

TEST(CollectLinks, EmptyPageFileHasNoLinks) {
    test::TempDir dir;
    TStringList list;
    // An empty file opens normally, so it gives no links and no error, unlike a page that cannot
    // be opened.
    CollectLinks(dir.write("leer.html", ""), list);
    EXPECT_TRUE(list.empty());
}

} // namespace
} // namespace kj
