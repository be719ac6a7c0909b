/*
 * Checks how a quotation source turns one drawn line number into a citation, and how it gets its
 * lines from a list or a file. The earlier tests build a string list by hand and either force the
 * draw through a callback or seed the generator. The citation joins the nearest author line at or
 * above the quotation to the quotation itself, and its title comes from the name between the bold
 * marks. The last tests go through real files in a temporary directory, including the fixed file
 * name the start function opens.
 */
#include "csm/quotations.h"
#include "support/case_name.h"
#include "support/temp_dir.h"
#include "types/error.h"

#include <gtest/gtest.h>

namespace kj {
namespace {

TStringList linesOf(std::initializer_list<const char*> lines) {
    TStringList list;
    for (const char* line : lines) {
        list.add(line);
    }
    return list;
}

// A source whose one draw per call gives the line number drawn.
TQuotationSource forcedSource(TStringList lines, std::int32_t drawn) {
    // The callback ignores the bound it is given, so a test can also force a draw the list has no
    // line for, such as 0 on an empty list.
    return TQuotationSource(std::move(lines), [drawn](std::int32_t) { return drawn; });
}

// Drawn is a zero-based index into Lines. Text is the author line and the quotation with nothing
// put between them. An empty Title means that no author line stands at or above the quotation,
// while an author line without a usable name still gives "Zitat von " with nothing after it.
struct PickCase {
    std::string Name;
    TStringList Lines;
    std::int32_t Drawn;
    std::string Text;
    std::string Title;
};

class PickCitationRules : public testing::TestWithParam<PickCase> {};

TEST_P(PickCitationRules, TextAndTitle) {
    const PickCase& c = GetParam();
    TQuotationSource source = forcedSource(c.Lines, c.Drawn);
    const TCitation citation = source.PickCitation();
    EXPECT_EQ(citation.Text, c.Text);
    EXPECT_EQ(citation.Title, c.Title);
}

const TStringList Block = linesOf({
    "<html><head></head><body>",       // 0: ahead of every author line
    " <B>Verfasser</B>, 1850<br>",     // 1
    "Erster Satz.",                    // 2
    "Zweiter Satz.",                   // 3
    " <B>Vorn</B> ohne Zitat",         // 4: two author lines in a row
    " <B>Dritter</B> (1800-1850)",     // 5
    "Dritter Satz.",                   // 6
    "\t<B>Tab</B> ist kein Verfasser", // 7: belongs to line 5
});

// A leading space is enough for an author line, as " X" shows; a tab is not. The name runs from
// behind the first <B> to the next </B>, and a </B> ahead of it is passed over. Without an
// upper-case <B> the name starts at the third character: " <b>Klein" loses the space and the "<",
// and " X" has nothing left. The literal before the last "e" of the umlaut line is split because
// "e" would otherwise be read as a further hex digit of \xDF.
INSTANTIATE_TEST_SUITE_P(
    Quotations, PickCitationRules,
    testing::Values(
        PickCase{"LineBeforeFirstAuthorHasNoTitle", Block, 0, "<html><head></head><body>", ""},
        PickCase{"AuthorLineGivesItsFirstQuotation", Block, 1,
                 " <B>Verfasser</B>, 1850<br>Erster Satz.", "Zitat von Verfasser"},
        PickCase{"FirstQuotation", Block, 2, " <B>Verfasser</B>, 1850<br>Erster Satz.",
                 "Zitat von Verfasser"},
        PickCase{"LaterQuotationFindsItsAuthor", Block, 3,
                 " <B>Verfasser</B>, 1850<br>Zweiter Satz.", "Zitat von Verfasser"},
        PickCase{"AuthorLineFollowedByAuthorLineServesTwice", Block, 4,
                 " <B>Dritter</B> (1800-1850) <B>Dritter</B> (1800-1850)", "Zitat von Dritter"},
        PickCase{"TabIsNoAuthorLine", Block, 7,
                 " <B>Dritter</B> (1800-1850)\t<B>Tab</B> ist kein Verfasser", "Zitat von Dritter"},
        PickCase{"NameExactlyBetweenTheMarks", linesOf({" <B>Name</B>", "Satz"}), 1,
                 " <B>Name</B>Satz", "Zitat von Name"},
        PickCase{"NameEndsAtFirstCloseAfterOpen", linesOf({" </B>x<B>A</B>b</B>", "S"}), 1,
                 " </B>x<B>A</B>b</B>S", "Zitat von A"},
        PickCase{"LowerCaseMarkLosesTwoCharacters", linesOf({" <b>Klein</b> oder </B>Rest", "S"}),
                 0, " <b>Klein</b> oder </B>RestS", "Zitat von b>Klein</b> oder "},
        PickCase{"WithoutCloseMarkTheRestOfTheLine", linesOf({" <B>Ohne Ende", "S"}), 1,
                 " <B>Ohne EndeS", "Zitat von Ohne Ende"},
        PickCase{"LineNoLongerThanTheMarkGivesEmptyName", linesOf({" <B>", "S"}), 1, " <B>S",
                 "Zitat von "},
        PickCase{"ShortLineWithoutMarkGivesEmptyName", linesOf({" X", "S"}), 1, " XS",
                 "Zitat von "},
        PickCase{"EmptyLineIsAQuotationLine", linesOf({" <B>A</B>", "", "S"}), 1, " <B>A</B>",
                 "Zitat von A"},
        PickCase{"EmptyLineAboveIsNoAuthorLine", linesOf({"", "S"}), 1, "S", ""},
        PickCase{"UmlautBytesPassUnchanged",
                 linesOf({" <B>M\xFC"
                          "ller</B>",
                          "Gr\xFC\xDF"
                          "e"}),
                 1,
                 " <B>M\xFC"
                 "ller</B>Gr\xFC\xDF"
                 "e",
                 "Zitat von M\xFC"
                 "ller"}),
    test::CaseName());

// With the author line last, draw 1 moves on to index 2, which a list of two lines does not have.
// That must end in the range error and not in a citation without a quotation.
TEST(Quotations, DrawsThatReachPastTheListAreRangeErrors) {
    const std::vector<std::pair<TStringList, std::int32_t>> cases = {
        {linesOf({"Satz", " <B>Letzter</B>"}), 1}, // the last line is an author line
        {TStringList(), 0},                        // an empty list
    };
    for (const auto& [lines, drawn] : cases) {
        TQuotationSource source = forcedSource(lines, drawn);
        try {
            source.PickCitation();
            // ADD_FAILURE lets the loop go on to the next case, where FAIL would leave the test.
            ADD_FAILURE() << "drawn " << drawn;
        } catch (const TError& error) {
            EXPECT_STREQ(error.what(), "Fehler bei Bereichsprüfung");
        }
    }
    // With a real generator an empty list leaves no line to draw from, and this must surface as
    // the same error type.
    TQuotationSource seeded(TStringList(), 1);
    EXPECT_THROW(seeded.PickCitation(), TError);
    EXPECT_THROW(seeded.IsAuthorLine(0), TError);
    EXPECT_THROW(seeded.IsAuthorLine(-1), TError);
}

TEST(Quotations, OneUniformDrawPerCitationFromTheSeededGenerator) {
    const TStringList lines = linesOf({"null", " <B>A</B>", "zwei", "drei", " <B>B</B>", "fuenf"});
    // Indexed by the line drawn. An author line stands for the quotation below it, so draws 1 and
    // 2 give the same text, as do 4 and 5.
    const std::vector<std::string> textOfDraw = {"null",           " <B>A</B>zwei",
                                                 " <B>A</B>zwei",  " <B>A</B>drei",
                                                 " <B>B</B>fuenf", " <B>B</B>fuenf"};
    for (const std::uint32_t seed : {0U, 1U, 4711U, 4294967295U}) {
        TQuotationSource source(lines, seed);
        // This generator runs in step with the one in the source: same seed, same distribution,
        // one draw per citation. An extra draw in the source, or bounds other than 0 to 5, would
        // put the two out of step and fail the comparison.
        std::mt19937 expected(seed);
        std::vector<int> seen(6, 0);
        for (int i = 0; i < 600; ++i) {
            const auto r = std::uniform_int_distribution<std::int32_t>(0, 5)(expected);
            ++seen[static_cast<std::size_t>(r)];
            ASSERT_EQ(source.PickCitation().Text, textOfDraw[static_cast<std::size_t>(r)])
                << "seed " << seed << " draw " << i;
        }
        // 600 draws over six lines average 100 each, so 50 is a loose limit. The seeds are fixed,
        // so the counts do not change from run to run.
        for (const int count : seen) {
            EXPECT_GT(count, 50) << "every line is drawn about as often as the others";
        }
    }
}

// A carriage return with line feed is one break, and either of them alone is one too. The break at
// the end of the first file adds no empty fifth line, so both files must give the same four lines.
TEST(Quotations, FileIsSplitAtEveryLineBreak) {
    test::TempDir dir;
    const std::string withBreak = dir.write("a.html", " <B>A</B>\r\neins\rzwei\ndrei\r\n");
    const std::string withoutBreak = dir.write("b.html", " <B>A</B>\r\neins\rzwei\ndrei");
    for (const std::string& file : {withBreak, withoutBreak}) {
        const TQuotationSource source = TQuotationSource::fromFile(file, 1);
        EXPECT_EQ(source.lines().lines(),
                  (std::vector<std::string>{" <B>A</B>", "eins", "zwei", "drei"}));
        EXPECT_TRUE(source.IsAuthorLine(0));
        EXPECT_FALSE(source.IsAuthorLine(3));
    }
    try {
        TQuotationSource::fromFile(dir.file("fehlt.html"), 1);
        FAIL();
    } catch (const TError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Datei " + dir.file("fehlt.html") + " kann nicht geöffnet werden");
    }
}

TEST(Quotations, ProgramSourceLoadsZitateOfTheWorkingDirectory) {
    test::TempDir dir;
    // The start function takes no path, so the test has to run inside the temporary directory for
    // its own file to be the one opened.
    const test::WorkingDirectory inside(dir.path());
    try {
        startQuotationSource();
        FAIL();
    } catch (const TError& error) {
        EXPECT_STREQ(error.what(), "Datei zitate.html kann nicht geöffnet werden");
    }
    // The file appears only after the first attempt has failed; the second call must look for it
    // afresh.
    dir.write("zitate.html", " <B>A</B>\r\nSatz\r\n");
    TQuotationSource quotations = startQuotationSource();
    EXPECT_EQ(quotations.lines().count(), 2);
    // The draw is not controlled here, but both possible ones, 0 and 1, lead to the same author.
    EXPECT_EQ(quotations.PickCitation().Title, "Zitat von A");
}

} // namespace
} // namespace kj
