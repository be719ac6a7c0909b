/*
 * Checks the search for a structure of linked vertices among the pages of a site, both its yes or
 * no and the exact text of its trace. Fixed cases spell out the expected lines for small sites,
 * while random ones set the search beside a recursive reference walk and a brute-force try of the
 * possible placements. The remaining tests look at what passes between search and sink: a search
 * begins the sink, which drops the trace before, hands it a line for each step it tries, and ends
 * it. They also cover a failing sink, a very long chain, and the modes that choose between walk
 * and decider.
 */
#include "css/structure_search.h"
#include "decider/structure_decider.h"
#include "line_count.h"
#include "occurrence.h"
#include "support/case_name.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "types/error.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace kj {
namespace {

using TRows = std::vector<std::vector<std::int32_t>>;
using Ints = std::vector<std::int32_t>;

using test::siteOf;
using test::structureOf;

// Text is what stands between the line break and the tab, such as "0, 2, -1 (1->2)": the page held
// by each vertex in turn, then the step being tried.
struct Line {
    std::string Text;
    bool NewPath = false;
};

// The mark comes after the tab, so an ordinary line ends in the tab itself and the line break
// belongs to the line that follows it. An empty list gives an empty trace.
std::string traceOf(const std::vector<Line>& lines) {
    std::string trace;
    for (const Line& line : lines) {
        trace += "\r\n" + line.Text + "\t" + (line.NewPath ? " ( Neuer Weg)" : "");
    }
    return trace;
}

// Site A: four pages, 0 -> 1, 0 -> 2, 1 -> 2, 2 -> 0, page 3 alone.
TSites siteA() {
    // Pages 0 to 3 have 2, 1, 1 and 0 links out and 1, 1, 2 and 0 links in, the degrees against
    // which the tests below set their minima.
    return siteOf({"0.html", "1.html", "2.html", "3.html"}, {{1, 2}, {2}, {0}, {}});
}

// MinOut and MinIn hold one entry for each of the M vertices. A -1 in Vertices is no step itself
// but makes the next step begin a new path: {0, 1, -1, 2, 1} is the four steps 0, 1, 2, 1, and
// going from 1 to 2 needs no link.
struct TraceCase {
    std::string Name;
    std::vector<std::string> Pages;
    TRows Rows;
    std::int32_t M;
    Ints MinOut;
    Ints MinIn;
    Ints Vertices;
    bool Contained;
    // Dead ends are listed too, in the order they are tried. A line shows the pages as they stood
    // before its step was placed, so the vertex it is about to place still shows -1.
    std::vector<Line> Lines;
};

class SearchTrace : public testing::TestWithParam<TraceCase> {};

TEST_P(SearchTrace, ResultAndTraceAreExact) {
    const TraceCase& c = GetParam();
    const TSites sites = siteOf(c.Pages, c.Rows);
    const auto structure = structureOf(c.M, c.MinOut, c.MinIn, c.Vertices);
    TMemoryTrace trace;
    // Walk mode is asked for since the lines are under test, and a decided search would make none.
    EXPECT_EQ(ContainsStructure(*structure, sites, TSearchMode::Walk, trace), c.Contained);
    EXPECT_EQ(trace.text(), traceOf(c.Lines));
}

const std::vector<std::string> PagesA = {"0.html", "1.html", "2.html", "3.html"};
const TRows RowsA = {{1, 2}, {2}, {0}, {}};

// In SiteATwoPaths, page 0 takes vertex 0. Its link to page 1 is ruled out, as page 1 has one link
// in and vertex 1 wants two, so vertex 1 goes to page 2. Vertex 2 begins a path and may go
// anywhere: page 0 is in use, page 1 fits, and its link to page 2 closes the last step. The three
// lines show just these states, and the page ruled out leaves no line.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchTrace,
    testing::Values(
        TraceCase{"SiteAPath",
                  PagesA,
                  RowsA,
                  3,
                  {1, 1, 0},
                  {0, 1, 1},
                  {0, 1, 2},
                  true,
                  {{"0, -1, -1 (0->1)"}, {"0, 1, -1 (1->2)"}}},
        TraceCase{"SiteATwoPaths",
                  PagesA,
                  RowsA,
                  3,
                  {1, 0, 1},
                  {0, 2, 0},
                  {0, 1, -1, 2, 1},
                  true,
                  {{"0, -1, -1 (0->1)"}, {"0, 2, -1 (1->2)", true}, {"0, 2, 1 (2->1)"}}},
        TraceCase{"UnlinkedPages",
                  {"a.html", "b.html"},
                  {{}, {}},
                  2,
                  {0, 0},
                  {0, 0},
                  {0, 1},
                  false,
                  {{"a, -1 (0->1)"}, {"b, -1 (0->1)"}}},
        TraceCase{"CycleOnMutualLinks",
                  {"a.html", "b.html"},
                  {{1}, {0}},
                  2,
                  {0, 0},
                  {0, 0},
                  {0, 1, 0},
                  true,
                  {{"a, -1 (0->1)"}, {"a, b (1->0)"}}},
        TraceCase{"CycleOnOneLink",
                  {"a.html", "b.html"},
                  {{1}, {}},
                  2,
                  {0, 0},
                  {0, 0},
                  {0, 1, 0},
                  false,
                  {{"a, -1 (0->1)"}, {"a, b (1->0)"}, {"b, -1 (0->1)"}}},
        TraceCase{"SingleStepIgnoresItsBounds", PagesA, RowsA, 1, {9}, {9}, {0}, true, {}},
        TraceCase{"NoPages", {}, {}, 2, {0, 0}, {0, 0}, {0, 1}, false, {}},
        // Only the part after the last "/" counts, cut at its first full stop; a backslash is
        // an ordinary character. Vertex 1 occurs in no step and shows -1 throughout.
        TraceCase{"ShortNames",
                  {"d.v2/x.y.html", "a\\b.c.html", "plain"},
                  {{1}, {2}, {}},
                  3,
                  {0, 0, 0},
                  {0, 0, 0},
                  {0, 2, 2},
                  false,
                  {{"x, -1, -1 (0->2)"},
                   {"x, -1, a\\b (2->2)"},
                   {"a\\b, -1, -1 (0->2)"},
                   {"a\\b, -1, plain (2->2)"},
                   {"plain, -1, -1 (0->2)"}}},
        // A vertex that repeats the step before needs the page's link to itself; bounds of 0 or
        // below never rule out a page, and a page in use is skipped.
        TraceCase{"SelfLinkAndUsedPages",
                  {"p.html", "q.html"},
                  {{0, 1}, {0}},
                  2,
                  {-5, 0},
                  {-5, 0},
                  {0, 0, 1, 0},
                  true,
                  {{"p, -1 (0->0)"}, {"p, -1 (0->1)"}, {"p, q (1->0)"}}}),
    test::CaseName{});

// The one line shows -1 for vertex 1 although the search succeeds, because it is written before z
// is placed and no further step follows to show it.
TEST(Search, FirstPageKeepsTheStructureNameOutOfTheTrace) {
    // x.y.html in any directory is shown as x.
    const TSites sites = siteOf({"/tmp/sub/x.y.html", "z.html"}, {{1}, {}});
    const auto structure = structureOf(2, {0, 0}, {0, 0}, {0, 1});
    TMemoryTrace trace;
    EXPECT_TRUE(ContainsStructure(*structure, sites, TSearchMode::Walk, trace));
    EXPECT_EQ(trace.text(), "\r\nx, -1 (0->1)\t");
}

// A default TSites has a count of zero, so the search has to answer before it looks up a page or a
// name. The old line put in beforehand shows that even a search without pages begins the sink
// afresh.
TEST(Search, RecordWithoutFilesListHasNoPages) {
    const TSites empty;
    const auto structure = structureOf(1, {0}, {0}, {0});
    TMemoryTrace trace;
    trace.beginSearch();
    trace.append("old");
    EXPECT_FALSE(ContainsStructure(*structure, empty, TSearchMode::Walk, trace));
    EXPECT_EQ(trace.text(), "");
}

// A clipboard that records what it is given, or fails like a clipboard held by another program.
class FakeClipboard : public TClipboard {
public:
    // When set, the text is refused before it is recorded, so Texts holds successful calls alone.
    bool Fail = false;
    std::vector<std::string> Texts;
    int Released = 0; // old texts let go as a search began
    void releaseText() override { ++Released; }
    void setText(TMemoryFile text) override {
        if (Fail) {
            throw errors::clipboard();
        }
        Texts.push_back(text.bytes());
    }
};

TEST(Search, EverySearchReplacesTheClipboardText) {
    const TSites sites = siteA();
    FakeClipboard clipboard;
    TClipboardTrace trace(clipboard);
    EXPECT_TRUE(ContainsStructure(*structureOf(3, {1, 1, 0}, {0, 1, 1}, {0, 1, 2}), sites,
                                  TSearchMode::WalkThenDecide, trace));
    // No page of site A has nine links in, so each of the four pages is tried for vertex 0, leaves
    // one line and fails.
    EXPECT_FALSE(ContainsStructure(*structureOf(2, {0, 0}, {0, 9}, {0, 1}), sites,
                                   TSearchMode::WalkThenDecide, trace));
    // A single step needs no line, yet its empty text must still reach the clipboard, or the trace
    // of the search before would stay there.
    EXPECT_TRUE(ContainsStructure(*structureOf(1, {0}, {0}, {0}), sites,
                                  TSearchMode::WalkThenDecide, trace));
    ASSERT_EQ(clipboard.Texts.size(), 3U);
    EXPECT_EQ(clipboard.Texts[0], "\r\n0, -1, -1 (0->1)\t\r\n0, 1, -1 (1->2)\t");
    EXPECT_EQ(clipboard.Texts[1],
              "\r\n0, -1 (0->1)\t\r\n1, -1 (0->1)\t\r\n2, -1 (0->1)\t\r\n3, -1 (0->1)\t");
    EXPECT_EQ(clipboard.Texts[2], "");
    // One release for each search, whatever its result.
    EXPECT_EQ(clipboard.Released, 3);
}

// The single step is found at once, so the error can come from handing over the text alone. It
// must leave the search as an exception, not be swallowed in favour of the result true.
TEST(Search, ClipboardFailureLeavesWithoutResult) {
    const TSites sites = siteA();
    FakeClipboard clipboard;
    clipboard.Fail = true;
    TClipboardTrace trace(clipboard);
    try {
        ContainsStructure(*structureOf(1, {0}, {0}, {0}), sites, TSearchMode::WalkThenDecide,
                          trace);
        FAIL() << "no error";
    } catch (const TError& error) {
        EXPECT_STREQ(error.what(), "Zwischenablage kann nicht geöffnet werden");
    }
}

TEST(Search, BoundedTraceRunsOnToTheResult) {
    // Each line of this search is 15 bytes: the first fits the bound exactly, the rest are cut.
    const TSites sites = siteOf({"a.html", "b.html", "c.html"}, {{}, {}, {0}});
    TMemoryTrace trace(15);
    EXPECT_TRUE(ContainsStructure(*structureOf(2, {0, 0}, {0, 0}, {0, 1}), sites,
                                  TSearchMode::WalkThenDecide, trace));
    // The cut mark is added on top of the bound, so the text is longer than 15 bytes. Pages a and
    // b have no links and are tried first; the answer comes from c, whose line is already past the
    // cut.
    EXPECT_EQ(trace.text(), "\r\na, -1 (0->1)\t\r\n[Protokoll abgeschnitten]");
    EXPECT_TRUE(trace.truncated());
    // The walk alone makes the same trace; the sink drops what it cannot keep.
    TMemoryTrace walked(15);
    EXPECT_TRUE(ContainsStructure(*structureOf(2, {0, 0}, {0, 0}, {0, 1}), sites, TSearchMode::Walk,
                                  walked));
    EXPECT_EQ(walked.text(), trace.text());
}

// Transcribed from the recursive definition of the walk, one machine frame per step: the
// reference for the result and the trace on small inputs.
struct Reference {
    // Both are held by reference and must outlive this object. Assignment gives the page of each
    // vertex, -1 for none, and Used marks the pages now taken.
    const TStructure& Structure;
    const TSites& Sites;
    Ints Assignment;
    std::vector<bool> Used;
    std::string Log;

    // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole name is kept;
    // without a full stop the second cut keeps everything as well.
    std::string nameOf(std::int32_t page) const {
        std::string name = (*Sites.Files)[page];
        name = name.substr(name.rfind('/') + 1);
        return name.substr(0, name.find('.'));
    }

    // Tries to place everything after the given step, whose own vertex already has a page. On
    // success Assignment is left as it stands and is the placement found; on failure each page and
    // vertex taken on the way is given back.
    bool extend(const TPathStep* step) {
        if (step == nullptr || step->Next == nullptr) {
            return true;
        }
        const TPathStep* next = step->Next;
        const std::int32_t from = Assignment.at(static_cast<std::size_t>(step->Vertex));
        const std::int32_t to = Assignment.at(static_cast<std::size_t>(next->Vertex));
        // The line is written before the step is tested, so a step that fails still shows in the
        // log.
        Log += "\r\n";
        for (std::size_t v = 0; v < Assignment.size(); ++v) {
            Log += (v > 0 ? ", " : "") + (Assignment[v] == -1 ? "-1" : nameOf(Assignment[v]));
        }
        Log += " (" + std::to_string(step->Vertex) + "->" + std::to_string(next->Vertex) + ")\t";
        Log += next->NewPath ? " ( Neuer Weg)" : "";
        // A vertex that already has a page is not placed again: the step holds if it begins a path
        // or the link exists. Nothing was taken here, so there is nothing to give back on failure.
        if (to != -1) {
            return (Sites.linked(from, to) || next->NewPath) && extend(next);
        }
        Ints candidates;
        if (next->NewPath) {
            // A new path may begin on any page, tried in page order, while a linked step follows
            // the stored order of the links. This order settles which placement is found first and
            // how the log reads.
            for (std::int32_t p = 0; p < Sites.Count; ++p) {
                candidates.push_back(p);
            }
        } else {
            candidates = Sites.Links.at(static_cast<std::size_t>(from));
        }
        const auto v = static_cast<std::size_t>(next->Vertex);
        for (const std::int32_t p : candidates) {
            const auto page = static_cast<std::size_t>(p);
            // A minimum of zero or below rules out nothing, since a degree is never negative.
            if (Used[page] || Sites.InDegree[page] < Structure.MinInDegree[v] ||
                static_cast<std::int32_t>(Sites.Links[page].size()) < Structure.MinOutDegree[v]) {
                continue;
            }
            Used[page] = true;
            Assignment[v] = p;
            if (extend(next)) {
                return true;
            }
            // The page is freed for deeper steps of later candidates, but the vertex keeps its old
            // entry until the next candidate overwrites it or the loop ends. No line is logged in
            // between, so the stale entry is never shown.
            Used[page] = false;
        }
        Assignment[v] = -1;
        return false;
    }

    // Tries each page for the first vertex without looking at its minima, which is why a single
    // step is found on any site that has a page. The structure must have at least one step.
    bool contains() {
        Assignment.assign(static_cast<std::size_t>(Structure.VertexCount), -1);
        Used.assign(static_cast<std::size_t>(Sites.Count), false);
        for (std::int32_t i = 0; i < Sites.Count; ++i) {
            Used[static_cast<std::size_t>(i)] = true;
            Assignment[static_cast<std::size_t>(Structure.FirstStep->Vertex)] = i;
            if (extend(Structure.FirstStep)) {
                return true;
            }
            Used[static_cast<std::size_t>(i)] = false;
        }
        return false;
    }
};

using test::isOccurrence;

// Tries every injective placement of the vertices that occur in steps.
bool someOccurrence(const TStructure& structure, const TSites& sites, Ints& placement,
                    std::size_t v) {
    // Expects all entries from v on to be -1, and restores that before it returns false. With four
    // vertices and six pages there are at most 1 + 24 + 180 + 480 + 360 = 1045 placements, few
    // enough to test each.
    if (v == placement.size()) {
        return isOccurrence(structure, sites, placement);
    }
    if (someOccurrence(structure, sites, placement, v + 1)) {
        return true; // vertex v on no page: right exactly when it occurs in no step
    }
    for (std::int32_t page = 0; page < sites.Count; ++page) {
        // Entries after v are still -1, so this finds just the pages given to earlier vertices and
        // keeps the map injective.
        if (std::find(placement.begin(), placement.end(), page) == placement.end()) {
            placement[v] = page;
            if (someOccurrence(structure, sites, placement, v + 1)) {
                return true;
            }
            placement[v] = -1;
        }
    }
    return false;
}

class RandomSearch : public testing::TestWithParam<int> {};

// The brute force confirms the yes or no independently of any walk; the reference confirms the
// order of the walk as well, through the log and the placement. Sizes stay tiny so that trying
// everything remains cheap.
TEST_P(RandomSearch, AgreesWithBruteForceAndTheRecursiveWalk) {
    std::mt19937 random(static_cast<std::uint32_t>(GetParam()));
    // Both bounds are included. All draws share one generator, so adding, dropping or moving a
    // draw changes every case after it.
    auto draw = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const int pageCount = draw(0, 6);
    const int density = draw(10, 70);
    TRows rows(static_cast<std::size_t>(pageCount));
    std::vector<std::string> names;
    for (int i = 0; i < pageCount; ++i) {
        names.push_back("d/p" + std::to_string(i) + ".html");
        for (int j = 0; j < pageCount; ++j) {
            // The density is a percentage, and j may equal i, so pages that link to themselves
            // occur too.
            if (draw(0, 99) < density) {
                rows[static_cast<std::size_t>(i)].push_back(j);
            }
        }
        // Shuffled links make the walk's order differ from page order, so a search that sorted
        // them would show in the trace.
        std::shuffle(rows[static_cast<std::size_t>(i)].begin(),
                     rows[static_cast<std::size_t>(i)].end(), random);
    }
    const TSites sites = siteOf(names, rows);

    const int m = draw(1, 4);
    Ints minOut;
    Ints minIn;
    for (int v = 0; v < m; ++v) {
        minOut.push_back(draw(-1, 3));
        minIn.push_back(draw(-1, 3));
    }
    Ints vertices;
    const int entries = draw(1, 8);
    for (int k = 0; k < entries; ++k) {
        // About one entry in five is -1, and several may stand in a row or at the start.
        vertices.push_back(draw(0, 4) == 0 ? -1 : draw(0, m - 1));
    }
    vertices.push_back(draw(0, m - 1)); // at least one step
    const auto structure = structureOf(m, minOut, minIn, vertices);

    TMemoryTrace trace;
    Ints placement;
    const bool contained =
        ContainsStructure(*structure, sites, TSearchMode::Walk, trace, placement);

    Ints candidate(static_cast<std::size_t>(m), -1);
    EXPECT_EQ(contained, someOccurrence(*structure, sites, candidate, 0));
    if (contained) {
        EXPECT_TRUE(isOccurrence(*structure, sites, placement));
    } else {
        // A failed search must leave no half-built placement behind.
        EXPECT_TRUE(placement.empty());
    }
    Reference reference{*structure, sites, {}, {}, {}};
    EXPECT_EQ(contained, reference.contains());
    EXPECT_EQ(trace.text(), reference.Log);
    if (contained) {
        // Several placements may be right, but the walk has to stop at the same one as the
        // reference.
        EXPECT_EQ(placement, reference.Assignment);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomSearch, testing::Range(0, 400));

// A walk with one machine frame per step would need a million nested calls here. Two mutually
// linked pages carry the whole chain, as both vertices are placed after the first step and the
// rest are link checks.
TEST(Search, ChainOfAMillionStepsNeedsNoMachineStack) {
    const TSites sites = siteOf({"a.html", "b.html"}, {{1}, {0}});
    Ints cycle;
    const std::size_t steps = 1'000'000;
    for (std::size_t k = 0; k < steps; ++k) {
        cycle.push_back(static_cast<std::int32_t>(k % 2));
    }
    TMemoryTrace trace;
    EXPECT_TRUE(
        ContainsStructure(*structureOf(2, {0, 0}, {0, 0}, cycle), sites, TSearchMode::Walk, trace));
    const std::string text = trace.text();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\t'), static_cast<std::ptrdiff_t>(steps - 1));
    EXPECT_TRUE(text.ends_with("\r\na, b (1->0)\t\r\na, b (0->1)\t"));

    // The same chain ending in a step that needs a missing link: every page is tried for the
    // first vertex, and the walk backs out of the whole chain each time, after a line for every
    // step up to the missing link.
    cycle.push_back(1);
    // The chain already ended on vertex 1, so the first of these two steps needs a link from a
    // page to itself, which neither page has; the second is never reached.
    cycle.push_back(1);
    test::TLineCount lines;
    EXPECT_FALSE(
        ContainsStructure(*structureOf(2, {0, 0}, {0, 0}, cycle), sites, TSearchMode::Walk, lines));
    // Each first page gives 999,999 lines for the chain and one for the failing step, a million in
    // all, and there are two first pages.
    EXPECT_EQ(lines.lines(), 2 * steps);
    EXPECT_EQ(lines.last(), "\r\nb, a (1->1)\t");
}

// The caller's mode, not the sink, chooses how the search finds its answer: the walk runs to
// its end into a sink that keeps nothing, the decider makes no line whatever the sink keeps,
// and a search that may hand over does so before its first line when the sink keeps none.
TEST(Search, TheModeNotTheSinkChoosesTheAlgorithm) {
    const TSites sites = siteA();
    const auto structure = structureOf(3, {1, 1, 0}, {0, 1, 1}, {0, 1, 2});
    Ints decided;
    // Three placements fit here, 0 1 2, 1 2 0 and 2 0 1, so the decider's own choice is taken as
    // the measure instead of assuming it matches the walk's.
    ASSERT_TRUE(decideStructure(*structure, sites, decided));
    Ints placement;

    test::TLineCount keepsNone;
    EXPECT_TRUE(ContainsStructure(*structure, sites, TSearchMode::Walk, keepsNone, placement));
    EXPECT_EQ(keepsNone.lines(), 2U);
    EXPECT_EQ(keepsNone.last(), "\r\n0, 1, -1 (1->2)\t");
    EXPECT_EQ(placement, (Ints{0, 1, 2}));

    for (const TSearchMode mode : {TSearchMode::Decide, TSearchMode::WalkThenDecide}) {
        EXPECT_TRUE(ContainsStructure(*structure, sites, mode, keepsNone, placement));
        // The walk above left a count of 2, so zero shows both that the sink was begun again and
        // that no line followed.
        EXPECT_EQ(keepsNone.lines(), 0U);
        EXPECT_EQ(placement, decided);
    }

    TMemoryTrace keepsAll;
    keepsAll.beginSearch();
    keepsAll.append("old");
    EXPECT_TRUE(ContainsStructure(*structure, sites, TSearchMode::Decide, keepsAll, placement));
    EXPECT_EQ(keepsAll.text(), "") << "the search replaces the old trace, with no line";
    EXPECT_EQ(placement, decided);
    EXPECT_FALSE(ContainsStructure(*structureOf(2, {0, 0}, {0, 9}, {0, 1}), sites,
                                   TSearchMode::Decide, keepsAll, placement));
    // The placement of the successful search just before must be cleared, not left for the caller
    // to mistake for a result.
    EXPECT_TRUE(placement.empty());
}

} // namespace
} // namespace kj
