// The progress line drawn with an injected "is a terminal" flag and a clock moved by hand, and
// the program run with its standard error on a pseudo-terminal and on a file.
#include "cli/progress_line.h"
#include "support/fake_clock.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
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
        EXPECT_EQ(cli::progressText(progress), c.Text);
    }
}

TEST(TProgressLine, RedrawsInPlaceAndIsClearedBeforeTheResultAndAtTheEnd) {
    std::ostringstream out;
    FakeClock clock;
    {
        TProgressLine line(out, true, clock.now());
        TProgress& progress = line.progress();
        progress.begin(TWork::Reading);
        steps(progress, 40); // within the first interval: nothing
        EXPECT_EQ(out.str(), "");
        clock.time += 100ms;
        steps(progress, 8); // the look at 48
        clock.time += 100ms;
        steps(progress, 16);
        line.clear(); // before a result
        line.clear(); // nothing left to clear
        clock.time += 100ms;
        progress.setItem(1, 2);
        progress.begin(TWork::Searching);
        clock.time += 100ms;
        progress.begin(TWork::Searching); // the same text is not drawn again
        clock.time += 100ms;
        progress.begin(TWork::Writing, 3);
        EXPECT_EQ(out.str(), "\rSeiten eingelesen: 48\x1b[K"
                             "\rSeiten eingelesen: 64\x1b[K"
                             "\r\x1b[K"
                             "\rSuche nach Struktur 1 von 2: 0 Schritte\x1b[K"
                             "\rSeiten geschrieben: 0 von 3\x1b[K");
    }
    EXPECT_TRUE(out.str().ends_with("\rSeiten geschrieben: 0 von 3\x1b[K\r\x1b[K"));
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

// Sets an environment variable for the lifetime of the object.
class Environment {
public:
    Environment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        ::setenv(name, value, 1);
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;
    ~Environment() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// On a terminal, standard error holds nothing but redraws of the line, cleared before the
// result, and standard output is what it is without a terminal; --quiet, or a terminal that
// cannot erase, leaves no byte.
TEST(TProgressLine, OnATerminalOnlyRedrawsThatEndCleared) {
    const Environment terminal("TERM", "xterm");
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
        const Environment dumb("TERM", "dumb");
        const auto onDumb = runCli(search, dir.path(), test::ErrorOutput::Terminal);
        EXPECT_EQ(onDumb.out, plain.out);
        EXPECT_EQ(onDumb.err, "");
    }

    const auto missing = runCli({"read", "fehlt.html"}, dir.path(), test::ErrorOutput::Terminal);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "Datei fehlt.html kann nicht geöffnet werden\n");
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
