// The progress line drawn with an injected "is a terminal" flag and a clock moved by hand, and
// the program run with its standard error on a pseudo-terminal and on a file.
#include "cli/progress_line.h"
#include "robustness/child_process.h"
#include "support/environment.h"
#include "support/fake_clock.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <regex>
#include <sstream>

namespace kj {
namespace {

using namespace std::chrono_literals;
using TWork = TProgress::TWork;
using cli::TProgressLine;
using test::runCli;

using test::FakeClock;

void steps(TProgress& progress, std::uint64_t count) {
    for (std::uint64_t i = 0; i < count; ++i) {
        progress.step();
    }
}

TEST(TProgressLine, TextsOfEachWork) {
    struct Case {
        TWork Work;
        std::uint64_t Done, Total, Item, Items;
        std::string Text;
    };
    const std::vector<Case> cases = {
        {TWork::None, 5, 0, 0, 0, ""},
        {TWork::Reading, 0, 0, 0, 0, "Seiten eingelesen: 0"},
        {TWork::Reading, 46340, 0, 0, 0, "Seiten eingelesen: 46.340"},
        {TWork::Searching, 999, 0, 2, 5, "Suche nach Struktur 2 von 5: 999 Schritte"},
        {TWork::Searching, 1234567, 0, 0, 0, "Suche: 1.234.567 Schritte"},
        {TWork::Building, 1000, 0, 0, 0, "Seitengraph wird erzeugt: 1.000 Schritte"},
        {TWork::Building, 1234, 0, 3, 0, "Seitengraph wird erzeugt, Test 3: 1.234 Schritte"},
        {TWork::Counting, 1234567, 0, 2, 5,
         "Zählung bei Struktur 2 von 5: 1.234.567 Platzierungen"},
        {TWork::Counting, 12, 0, 0, 0, "Zählung: 12 Platzierungen"},
        {TWork::Writing, 123456, 1234567, 0, 0, "Seiten geschrieben: 123.456 von 1.234.567"},
    };
    for (const Case& c : cases) {
        TProgress progress;
        progress.setItem(c.Item, c.Items);
        progress.begin(c.Work, c.Total);
        steps(progress, c.Done);
        EXPECT_EQ(progressText(progress), c.Text);
    }
}

// Units that cost a millisecond each: the clock moves before each step.
void dearSteps(TProgress& progress, FakeClock& clock, std::uint64_t count,
               std::chrono::milliseconds each = 1ms) {
    for (std::uint64_t i = 0; i < count; ++i) {
        clock.time += each;
        progress.step();
    }
}

// At a millisecond a unit the progress looks at 1, 3, 7 and then every 8 units, and tells at
// the first look of each tenth of a second: 103, 207, ...
TEST(TProgressLine, RedrawsInPlaceAndIsClearedBeforeTheResultAndAtTheEnd) {
    std::ostringstream out;
    FakeClock clock;
    {
        TProgressLine line(out, true, clock.now());
        TProgress& progress = line.progress();
        progress.begin(TWork::Reading);
        dearSteps(progress, clock, 99); // within the first interval: nothing
        EXPECT_EQ(out.str(), "");
        dearSteps(progress, clock, 120);
        line.clear(); // before a result
        line.clear(); // nothing left to clear
        progress.setItem(1, 2);
        progress.begin(TWork::Searching);
        dearSteps(progress, clock, 99); // a structure done within its own interval: nothing
        line.clear();
        progress.setItem(2, 2);
        progress.begin(TWork::Searching);
        dearSteps(progress, clock, 110);
        progress.begin(TWork::Writing, 3);
        dearSteps(progress, clock, 3, 40ms);
        EXPECT_EQ(out.str(), "\rSeiten eingelesen: 103\x1b[K"
                             "\rSeiten eingelesen: 207\x1b[K"
                             "\r\x1b[K"
                             "\rSuche nach Struktur 2 von 2: 103 Schritte\x1b[K"
                             "\rSeiten geschrieben: 3 von 3\x1b[K");
    }
    EXPECT_TRUE(out.str().ends_with("\rSeiten geschrieben: 3 von 3\x1b[K\r\x1b[K"));
}

// The line never reaches a terminal's last column, where it would wrap; it is cut between
// characters, not within one.
TEST(TProgressLine, FitsTheTerminalWidth) {
    struct TCase {
        std::string Text;
        std::size_t Columns;
        std::string Fitted;
    };
    const std::string pages = "Seiten eingelesen: 46.340"; // 25 characters
    const std::vector<TCase> cases = {
        {pages, 0, pages}, // width not known
        {pages, 80, pages},
        {pages, 26, pages},
        {pages, 25, "Seiten eingelesen: 46.34"},
        {pages, 10, "Seiten ei"},
        {pages, 1, ""},
        {"Grüße: 1.234", 4, "Grü"},
        {"Grüße: 1.234", 3, "Gr"},
        {"Grüße: 1.234", 13, "Grüße: 1.234"},
        {"Grüße: 1.234", 12, "Grüße: 1.23"},
        {"\xE2\x82\xAC 5", 2, "\xE2\x82\xAC"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(cli::fitToColumns(c.Text, c.Columns), c.Fitted) << c.Text << " " << c.Columns;
    }

    // Cut to 20 columns every count falls away: the same text is not drawn again.
    std::ostringstream out;
    FakeClock clock;
    {
        TProgressLine line(out, true, clock.now(), [] { return std::size_t{20}; });
        line.progress().setItem(1, 1);
        line.progress().begin(TWork::Searching);
        dearSteps(line.progress(), clock, 1000);
    }
    EXPECT_EQ(out.str(), "\rSuche nach Struktur\x1b[K\r\x1b[K");
}

TEST(TProgressLine, WithoutATerminalWritesNothingAndNeverLooksAtTheClock) {
    std::ostringstream out;
    FakeClock clock;
    {
        TProgressLine line(out, false, clock.now());
        TProgress& progress = line.progress();
        for (const TWork work :
             {TWork::Reading, TWork::Searching, TWork::Building, TWork::Writing, TWork::Counting}) {
            progress.begin(work, 10);
            clock.time += 1s;
            steps(progress, 100000);
            line.clear();
        }
    }
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(clock.looks, 0);
}

// A site of pages 0 … count-1, each linking to the next ten; a structure found at once, and one
// that the search tries in every placement of three vertices: its fourth wants more incoming
// links than any page has.
void writeSite(const test::TempDir& dir, int count) {
    for (int i = 0; i < count; ++i) {
        std::string page = "<html><body>\n";
        for (int k = 1; k <= 10; ++k) {
            page += "<a href=\"" + std::to_string((i + k) % count) + ".html\">x</a>\n";
        }
        dir.write(std::to_string(i) + ".html", page + "</body></html>\n");
    }
    dir.write("nie.stf",
              test::structureBytes(4, {0, 0, 0, 0}, {0, 0, 0, 1000000}, "Nie", {0, 1, -1, 2, 3}));
    dir.write("kante.stf", test::structureBytes(2, "Kante", {0, 1}));
}

// On a terminal, standard error holds nothing but redraws of the line, cleared before the
// result, and standard output is what it is without a terminal; --quiet, or a terminal that
// cannot erase, leaves no byte.
TEST(TProgressLine, OnATerminalOnlyRedrawsThatEndCleared) {
    const test::Environment terminal("TERM", "xterm");
    test::TempDir dir;
    writeSite(dir, 3000); // read long enough that a terminal may see the line
    const std::regex redraws("(\r(Seiten eingelesen: [0-9.]+|"
                             "Suche nach Struktur [12] von 2: [0-9.]+ Schritte)\x1b\\[K)*");
    const std::vector<std::string> search = {"search", "0.html", "kante.stf", "kante.stf"};
    const auto plain = runCli(search, dir.path());
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.out, "kante.stf\tKante\tenthalten\nkante.stf\tKante\tenthalten\n");
    EXPECT_EQ(plain.err, "");

    const auto shown = runCli(search, dir.path(), test::ErrorOutput::Terminal);
    EXPECT_EQ(shown.exitCode, 0);
    EXPECT_EQ(shown.out, plain.out);
    // Each part between clearings is a run of redraws.
    std::string rest = shown.err;
    for (std::size_t end; (end = rest.find("\r\x1b[K")) != std::string::npos;) {
        EXPECT_TRUE(std::regex_match(rest.substr(0, end), redraws)) << rest;
        EXPECT_NE(end, 0U) << "a clearing without a line";
        rest.erase(0, end + 4);
    }
    EXPECT_EQ(rest, "") << "the line is left standing";

    std::vector<std::string> quiet = search;
    quiet.insert(quiet.begin() + 1, "--quiet");
    const auto quieted = runCli(quiet, dir.path(), test::ErrorOutput::Terminal);
    EXPECT_EQ(quieted.out, plain.out);
    EXPECT_EQ(quieted.err, "");
    {
        const test::Environment dumb("TERM", "dumb");
        const auto onDumb = runCli(search, dir.path(), test::ErrorOutput::Terminal);
        EXPECT_EQ(onDumb.out, plain.out);
        EXPECT_EQ(onDumb.err, "");
    }

    const auto missing = runCli({"read", "fehlt.html"}, dir.path(), test::ErrorOutput::Terminal);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "Datei fehlt.html kann nicht geöffnet werden\n");
}

// What a terminal of this width shows after these bytes: its rows, as far as they were written.
// Characters (UTF-8) take a column each; one written past the last column first wraps to the
// next row, as terminals do; "\r" goes back to the row's start, "\n" down a row, and
// "\x1b[K" erases to the row's end.
std::vector<std::string> screenAfter(const std::string& bytes, std::size_t columns) {
    std::vector<std::vector<std::string>> rows(1);
    std::size_t row = 0;
    std::size_t column = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (bytes.compare(i, 3, "\x1b[K") == 0) {
            rows[row].resize(std::min(rows[row].size(), column));
            i += 2;
        } else if (byte == '\r') {
            column = 0;
        } else if (byte == '\n') {
            ++row;
        } else if ((byte & 0xC0U) == 0x80U && column > 0) {
            rows[row][column - 1] += static_cast<char>(byte);
        } else {
            if (column == columns) {
                ++row;
                column = 0;
            }
            rows.resize(std::max(rows.size(), row + 1));
            rows[row].resize(std::max(rows[row].size(), column + 1), " ");
            rows[row][column++] = std::string(1, static_cast<char>(byte));
        }
        rows.resize(std::max(rows.size(), row + 1));
    }
    std::vector<std::string> screen;
    for (const auto& cells : rows) {
        std::string text;
        for (const std::string& cell : cells) {
            text += cell;
        }
        screen.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
    }
    return screen;
}

// Every text the line drew, with its width in characters.
std::vector<std::pair<std::string, std::size_t>> linesDrawn(const std::string& bytes) {
    std::vector<std::pair<std::string, std::size_t>> lines;
    std::size_t start = 0;
    while ((start = bytes.find('\r', start)) != std::string::npos) {
        const std::size_t end = bytes.find("\x1b[K", start);
        const std::string text = bytes.substr(start + 1, end - start - 1);
        lines.emplace_back(
            text, static_cast<std::size_t>(std::count_if(
                      text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; })));
        start = end;
    }
    return lines;
}

// On a terminal narrower than the line, the line never wraps, so that nothing stays behind on
// the screen: neither when the command clears it at its end, nor when a signal ends the command
// while the line shows.
TEST(TProgressLine, ANarrowTerminalKeepsNoStaleRows) {
    const test::Environment terminal("TERM", "xterm");
    test::TempDir dir;
    writeSite(dir, 3000);
    dir.write("zitate.html", " <B>Verfasser</B>, 1850<br>\nErster Satz.\n");
    dir.write("aus/zitate.html", "");
    dir.write("lang.stf", test::structureBytes(6, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 1000000},
                                               "Lang", {0, 1, -1, 2, 3, -1, 4, 5}));
    struct TCase {
        const char* What;
        std::vector<std::string> Call;
        unsigned short Columns;
        int Signal; // sent once a search line shows; 0: the command ends by itself
    };
    // Thousands of pages written take long enough for the line to show, on any machine, as
    // reading them might not. The walk over three separate links, the last wanting more incoming
    // links than any page has, tries every placement and never ends by itself.
    const std::vector<std::string> endless = {"search", "--trace", "t.txt", "0.html", "lang.stf"};
    const std::vector<TCase> cases = {
        {"generate", {"generate", "--seed", "5", "-n", "5000", "--dir", "aus", "kante.stf"}, 20, 0},
        {"SIGINT", endless, 30, SIGINT},
        {"SIGTERM", endless, 30, SIGTERM},
    };
    for (const TCase& c : cases) {
        test::ChildSetup setup;
        setup.Cwd = dir.path();
        setup.TerminalColumns = c.Columns;
        test::Child child(c.Call, setup);
        if (c.Signal != 0) {
            ASSERT_TRUE(child.waitUntil(
                [&] { return child.terminal().find("Suche nach") != std::string::npos; },
                std::chrono::seconds(60)))
                << c.What;
            child.signal(c.Signal);
        }
        const auto result = child.wait();
        EXPECT_EQ(result.exitCode, c.Signal == 0 ? 0 : 128 + c.Signal) << c.What;
        const auto lines = linesDrawn(result.err);
        EXPECT_FALSE(lines.empty()) << c.What << ": the line never showed";
        for (const auto& [text, width] : lines) {
            EXPECT_LT(width, c.Columns) << c.What << ": " << text;
        }
        for (const std::string& row : screenAfter(result.err, c.Columns)) {
            EXPECT_EQ(row, "") << c.What << ": a row stays on the screen";
        }
    }
}

// Without a terminal every command writes exactly the bytes it writes with --quiet.
TEST(TProgressLine, WithoutATerminalTheBytesAreThoseOfQuiet) {
    test::TempDir dir;
    writeSite(dir, 40);
    dir.write("zitate.html", " <B>Verfasser</B>, 1850<br>\nErster Satz.\n");
    dir.write("aus/zitate.html", "");
    const std::vector<std::vector<std::string>> calls = {
        {"read", "0.html"},
        {"dot", "--undirected", "0.html"},
        {"search", "0.html", "kante.stf", "nie.stf"},
        {"generate", "--seed", "5", "-n", "30", "--dir", "aus", "--avoid", "nie.stf", "kante.stf"},
        {"generate", "-n", "1", "kante.stf"}, // refused with a message
    };
    for (const auto& call : calls) {
        const auto plain = runCli(call, dir.path());
        std::vector<std::string> quiet = call;
        quiet.insert(quiet.begin() + 1, "--quiet");
        const auto quieted = runCli(quiet, dir.path());
        EXPECT_EQ(plain.exitCode, quieted.exitCode) << call.front();
        EXPECT_EQ(plain.out, quieted.out) << call.front();
        EXPECT_EQ(plain.err, quieted.err) << call.front();
        EXPECT_EQ(plain.err.find('\x1b'), std::string::npos) << call.front();
    }
}

} // namespace
} // namespace kj
