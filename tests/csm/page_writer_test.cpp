/*
 * Checks the command that writes the pages: the count is compared with m, a citation is drawn for
 * each page, and only then are 0.html, 1.html and so on written in order. The tests run WritePages
 * on a temporary directory and look at its outcome, its messages and the files left behind. The
 * order of steps decides what a failure leaves: nothing after a low count or a failed draw, the
 * earlier pages after a failed write. generationRequest, which turns typed text into the input of
 * WritePages, is tested on its own.
 */
#include "csm/page_writer.h"
#include "support/case_name.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "types/checked.h"
#include "types/error.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace kj {
namespace {

using test::readBytes;
using test::structureOf;

class RecordedMessages : public TMessageSink {
public:
    void showMessage(const std::string& text) override { Shown.push_back(text); }
    std::vector<std::string> Shown;
};

const std::string AvoidedMessage =
    "Leider konnte kein Graph erzeugt werden, indem die angegebenen Strukturen nicht enthalten "
    "sind.\r\nAber es wurde einer mitder festgelegten Struktur erzeugt";

// Quotation lines: two authors, and one quotation ahead of them without an author.
TStringList quotationLines() {
    return test::quotationLines({"Ohne Verfasser", " <B>Erster</B> (1700-1750)<br>", "Eins.<br>",
                                 "Zwei.<br>", " <B>Zweiter</B><br>", "Drei.<br>"});
}

// Draws the given lines in turn, one per citation.
TQuotationSource scriptedSource(std::vector<std::int32_t> draws) {
    // The position sits behind a shared_ptr because the lambda's call operator is const, and so
    // that copies of the lambda go on from the same place.
    auto next = std::make_shared<std::size_t>(0);
    return TQuotationSource(quotationLines(),
                            [draws, next](std::int32_t) { return at(draws, (*next)++); });
}

bool exists(const std::string& fileName) {
    return std::filesystem::exists(fileName);
}

TEST(PageWriter, PagesOfTheSevenPagePathByteForByte) {
    test::TempDir dir;
    const auto path = structureOf(3, {0, 1, 2});
    // Citation i comes from line draws[i]; page 3 draws the authorless line.
    TQuotationSource quotations = scriptedSource({2, 5, 4, 0, 3, 1, 2});
    TDiscardTrace trace;
    RecordedMessages messages;
    EXPECT_EQ(WritePages({*path, {}, dir.path() + "/", 7}, quotations, TSearchMode::Decide, trace,
                         messages),
              TWriteOutcome::Written);
    EXPECT_TRUE(messages.Shown.empty());

    EXPECT_EQ(readBytes(dir.file("0.html")),
              "<html>\r\n"
              "<head>\r\n"
              "<title>Zitat von Erster</title>\r\n"
              "</head>\r\n"
              "<body>\r\n"
              "<h1>Thematisch geordnete Zitatliste</h1><br>Zitat des Monats:<br>\r\n"
              " <B>Erster</B> (1700-1750)<br>Eins.<br><br>\r\n"
              "<p>\xC4"
              "hnliche Zitate: <br>\r\n"
              "<a href=\"1.html\">Zitat von Zweiter</a><br>\r\n"
              "<a href=\"3.html\"></a><br>\r\n"
              "</p>\r\n"
              "</body>\r\n"
              "</html>\r\n");
    // Without links and without heading: ten lines.
    EXPECT_EQ(readBytes(dir.file("2.html")),
              "<html>\r\n<head>\r\n<title>Zitat von Zweiter</title>\r\n</head>\r\n<body>\r\n"
              " <B>Zweiter</B><br>Drei.<br><br>\r\n"
              "<p>\xC4hnliche Zitate: <br>\r\n</p>\r\n</body>\r\n</html>\r\n");
    // An empty title stays empty.
    EXPECT_EQ(readBytes(dir.file("3.html")),
              "<html>\r\n<head>\r\n<title></title>\r\n</head>\r\n<body>\r\n"
              "Ohne Verfasser<br>\r\n"
              "<p>\xC4hnliche Zitate: <br>\r\n"
              "<a href=\"4.html\">Zitat von Erster</a><br>\r\n"
              "<a href=\"6.html\">Zitat von Erster</a><br>\r\n"
              "</p>\r\n</body>\r\n</html>\r\n");
    EXPECT_FALSE(exists(dir.file("7.html")));
}

TEST(PageWriter, CountBelowTheVertexCountWritesAndDrawsNothing) {
    test::TempDir dir;
    const auto path = structureOf(3, {0, 1, 2});
    const auto single = structureOf(2, {0, 1});
    // 2 is just below m = 3; zero and a negative count take the same way out, with no message of
    // their own.
    for (const std::int32_t n : {2, 0, -1}) {
        bool drawn = false;
        TQuotationSource quotations(quotationLines(), [&drawn](std::int32_t) {
            drawn = true;
            return 0;
        });
        TDiscardTrace trace;
        RecordedMessages messages;
        EXPECT_EQ(WritePages({*path, {single.get()}, dir.path() + "/", n}, quotations,
                             TSearchMode::Decide, trace, messages),
                  TWriteOutcome::NothingWritten);
        EXPECT_EQ(messages.Shown, std::vector<std::string>{"Leider ist n (=" + std::to_string(n) +
                                                           ") kleiner als m (=3)."});
        EXPECT_FALSE(drawn);
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(PageWriter, AvoidedStructureThatOccursIsReportedAndWrittenAnyway) {
    test::TempDir dir;
    const auto path = structureOf(3, {0, 1, 2});
    const auto single = structureOf(2, {0, 1});
    const auto fork = structureOf(3, {0, 1, -1, 0, 2});
    struct Case {
        std::vector<const TStructure*> Others;
        std::int32_t N;
        TWriteOutcome Outcome;
    };
    // Each whole copy holds the link 0 -> 1, so no connector helps. The connector 2 -> 3 keeps the
    // fork out of seven pages. With n = 3 there is one copy and no connector to choose: the fork
    // does not occur in 0 -> 1 -> 2 but the link does, so the check must go past the first entry
    // of the list.
    for (const Case& c :
         {Case{{single.get()}, 7, TWriteOutcome::WrittenWithAvoidedStructure},
          Case{{fork.get()}, 7, TWriteOutcome::Written},
          Case{{fork.get(), single.get()}, 3, TWriteOutcome::WrittenWithAvoidedStructure}}) {
        TQuotationSource quotations(quotationLines(), 7);
        TDiscardTrace trace;
        RecordedMessages messages;
        EXPECT_EQ(WritePages({*path, c.Others, dir.path() + "/", c.N}, quotations,
                             TSearchMode::Decide, trace, messages),
                  c.Outcome);
        const bool reported = c.Outcome == TWriteOutcome::WrittenWithAvoidedStructure;
        EXPECT_EQ(messages.Shown,
                  reported ? std::vector<std::string>{AvoidedMessage} : std::vector<std::string>{});
        EXPECT_TRUE(exists(dir.file(std::to_string(c.N - 1) + ".html")));
    }
}

TEST(PageWriter, AllCitationsAreDrawnBeforeTheFirstPage) {
    test::TempDir dir;
    const auto path = structureOf(3, {0, 1, 2});
    int draws = 0;
    TQuotationSource quotations(quotationLines(), [&](std::int32_t) {
        // Asked during each draw, page 0 must not be there yet. This order lets a failing draw
        // leave the directory untouched.
        EXPECT_FALSE(exists(dir.file("0.html"))) << "draw " << draws;
        ++draws;
        return 2;
    });
    TDiscardTrace trace;
    RecordedMessages messages;
    WritePages({*path, {}, dir.path() + "/", 9}, quotations, TSearchMode::Decide, trace, messages);
    EXPECT_EQ(draws, 9);
}

TEST(PageWriter, FailedDrawWritesNothing) {
    test::TempDir dir;
    const auto path = structureOf(3, {0, 1, 2});
    TStringList endsWithAuthor;
    endsWithAuthor.add("Satz");
    endsWithAuthor.add(" <B>Letzter</B>");
    std::int32_t next = 0;
    TQuotationSource quotations(std::move(endsWithAuthor), [&next](std::int32_t) {
        return std::min(next++, 1); // the second page draws the last line
    });
    TDiscardTrace trace;
    RecordedMessages messages;
    EXPECT_THROW(WritePages({*path, {}, dir.path() + "/", 4}, quotations, TSearchMode::Decide,
                            trace, messages),
                 TError);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(PageWriter, PageThatCannotBeWrittenEndsTheCommandKeepingEarlierPages) {
    test::TempDir dir;
    const auto path = structureOf(3, {0, 1, 2});
    TDiscardTrace trace;
    RecordedMessages messages;
    {
        TQuotationSource quotations(quotationLines(), 1);
        try {
            // WritePages does not create a missing directory; the first page to be opened reports
            // it. File names are the directory and the page name simply put together, hence the
            // slash added here.
            WritePages({*path, {}, dir.file("fehlt") + "/", 5}, quotations, TSearchMode::Decide,
                       trace, messages);
            FAIL();
        } catch (const TError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Datei " + dir.file("fehlt") + "/0.html kann nicht erstellt werden");
        }
    }
    // A directory of that name blocks the file whatever rights the user has, which a read-only
    // file would not.
    std::filesystem::create_directory(dir.file("3.html")); // page 3 cannot be a file
    TQuotationSource quotations(quotationLines(), 1);
    try {
        WritePages({*path, {}, dir.path() + "/", 5}, quotations, TSearchMode::Decide, trace,
                   messages);
        FAIL();
    } catch (const TError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Datei " + dir.file("3.html") + " kann nicht erstellt werden");
    }
    // Pages are written in ascending order and the first failure stops the rest; pages already
    // written are not taken back.
    EXPECT_TRUE(exists(dir.file("2.html")));
    EXPECT_FALSE(exists(dir.file("4.html")));
}

TEST(PageWriter, FewerPagesReplaceTheFirstAndLeaveTheRest) {
    test::TempDir dir;
    const auto path = structureOf(2, {0, 1});
    TDiscardTrace trace;
    RecordedMessages messages;
    TQuotationSource oldQuotations(quotationLines(), [](std::int32_t) { return 0; });
    WritePages({*path, {}, dir.path() + "/", 10}, oldQuotations, TSearchMode::Decide, trace,
               messages);
    std::vector<std::string> before;
    for (int i = 0; i < 10; ++i) {
        before.push_back(readBytes(dir.file(std::to_string(i) + ".html")));
    }
    TQuotationSource newQuotations(quotationLines(), [](std::int32_t) { return 5; });
    WritePages({*path, {}, dir.path() + "/", 5}, newQuotations, TSearchMode::Decide, trace,
               messages);
    for (int i = 0; i < 10; ++i) {
        const std::string page = readBytes(dir.file(std::to_string(i) + ".html"));
        if (i < 5) {
            EXPECT_NE(page.find("Drei."), std::string::npos) << i;
        } else {
            EXPECT_EQ(page, before[static_cast<std::size_t>(i)]) << i;
        }
    }
    // With m = 2 the copies start at even pages, chained 0 -> 2 -> 4 -> 6 -> 8. The loop above
    // compared page 6 with its old text, so searching the old text is enough.
    EXPECT_NE(before[6].find("<a href=\"8.html\">"), std::string::npos)
        << "page 6 keeps its old link to page 8";
}

struct RequestCase {
    std::string Name;
    std::string Directory;
    bool AvoidOthers;
    std::string PageCount;
    std::string Shown;
    std::optional<std::int32_t> N; // none: the count is no integer
};

class GenerationRequest : public testing::TestWithParam<RequestCase> {};

// The directory as shown comes back beside the request, also when the count then fails; the
// typed text itself stays as it was.
TEST_P(GenerationRequest, ShowsTheDirectoryWithItsSlashAndConvertsTheCount) {
    const RequestCase& c = GetParam();
    const auto first = structureOf(1, {0});
    const auto chosen = structureOf(2, {0, 1});
    const auto last = structureOf(3, {0, 1, 2});
    // The middle structure is chosen, so the avoided ones must include one from before it and one
    // from after it, in list order.
    const TStructureList structures{first.get(), chosen.get(), last.get()};
    const TGenerationOrder order =
        generationRequest(structures, 1, c.AvoidOthers, c.Directory, c.PageCount);
    EXPECT_EQ(order.ShownDirectory, c.Shown);
    if (!c.N) {
        try {
            // A bad count shows only here, after ShownDirectory could be read. Were
            // generationRequest itself to throw, there would be no directory to show.
            order.request();
            FAIL() << "a request";
        } catch (const TError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "'" + c.PageCount + "' ist kein gültiger Integerwert");
        }
        return;
    }
    const TGenerationRequest& request = order.request();
    // Compared by address: the request refers to the caller's structure and does not copy it, so
    // the structures must outlive the request.
    EXPECT_EQ(&request.Structure, chosen.get());
    const TStructureList others =
        c.AvoidOthers ? TStructureList{first.get(), last.get()} : TStructureList{};
    EXPECT_EQ(request.Others, others);
    EXPECT_EQ(request.Directory, c.Shown);
    EXPECT_EQ(request.N, *c.N);
}

// "$1A" is hexadecimal: 1 * 16 + 10 = 26. "-5" converts without complaint, as the comparison with
// m is left to WritePages. A trailing space, as in "12 ", makes the text no integer. An empty
// directory gets no slash, since "/" alone would mean the root directory.
INSTANTIATE_TEST_SUITE_P(
    PageWriter, GenerationRequest,
    testing::Values(RequestCase{"SlashAppended", "aus", true, "12", "aus/", 12},
                    RequestCase{"SlashKept", "aus/", false, "$1A", "aus/", 26},
                    RequestCase{"EmptyStaysEmpty", "", true, "-5", "", -5},
                    RequestCase{"SlashShownWhenTheCountFails", "aus", true, "12 ", "aus/", {}},
                    RequestCase{"EmptyCount", "/", false, "", "/", {}}),
    test::CaseName());

TEST(PageWriter, EmptyDirectoryWritesIntoTheWorkingDirectory) {
    test::TempDir dir;
    const test::WorkingDirectory inside(dir.path());
    const auto path = structureOf(2, {0, 1});
    TQuotationSource quotations(quotationLines(), 3);
    TDiscardTrace trace;
    RecordedMessages messages;
    // With an empty directory the names are plain 0.html and 1.html, which resolve against the
    // working directory.
    WritePages({*path, {}, "", 2}, quotations, TSearchMode::Decide, trace, messages);
    EXPECT_TRUE(exists(dir.file("0.html")));
    EXPECT_TRUE(exists(dir.file("1.html")));
}

} // namespace
} // namespace kj
