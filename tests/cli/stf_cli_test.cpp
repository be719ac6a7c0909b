/*
 * Runs the command-line program in temporary folders and checks exit codes, both output streams
 * and written files for calls that make or show structure files. Each test owns a TempDir whose
 * path goes to runCli, so a relative name in a call and dir.file() or dir.write() mean the same
 * folder, and one call can read what an earlier one wrote. Exit code 0 stands for success, 1 for
 * an input that cannot be opened or fails its check, and 2 for a wrong call, which also prints the
 * usage. Messages are compared word for word, so rewording one in the program breaks a test here.
 */
#include "support/fixtures.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"
#include "test_paths.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>

namespace kj {
namespace {

using test::runCli;

TEST(MakeAndShowStf, RoundTripWithDefaults) {
    test::TempDir dir;
    // The number of vertices comes from the one entry of --min-out here, not from the largest path
    // number, which would give 3. The paths therefore leave the range 0..0.
    const auto made = runCli({"make-stf", "s.stf", "--name", "Gabel", "--path", "0,1", "--path",
                              "0,2", "--min-out", "2"},
                             dir.path());
    ASSERT_EQ(made.exitCode, 2) << "--min-out alone fixes M = 1, so vertex 2 is a wrong call";

    // Three entries in --min-in give three vertices, and the absent --min-out is filled with
    // zeros. --name=Gabel covers the joined spelling of an option, after the separate one above.
    const auto ok = runCli({"make-stf", "s.stf", "--name=Gabel", "--path", "0,1", "--path", "0,2",
                            "--min-in", "0,1,-1"},
                           dir.path());
    // ASSERT ends the test here, because without the file the checks on show-stf would only add
    // follow-up failures.
    ASSERT_EQ(ok.exitCode, 0) << ok.err;
    const auto shown = runCli({"show-stf", "s.stf"}, dir.path());
    EXPECT_EQ(shown.exitCode, 0);
    EXPECT_EQ(shown.out, "name: Gabel\n"
                         "vertices: 3\n"
                         "min-out: 0 0 0\n"
                         "min-in: 0 1 -1\n"
                         "path: 0 1\n"
                         "path: 0 2\n"
                         "reached: 1 1 1\n");
}

TEST(MakeAndShowStf, FileLayoutIsExact) {
    test::TempDir dir;
    // With --vertices 4 the single --min-out entry is padded to 1 0 0 0, and the absent --min-in
    // becomes four zeros.
    ASSERT_EQ(runCli({"make-stf", "a.stf", "--name", "A", "--vertices", "4", "--path", "1,2",
                      "--path", "2,3", "--min-out", "1"},
                     dir.path())
                  .exitCode,
              0);
    // Both paths are stored as one list with -1 between them: 1,2 and 2,3 become 1 2 -1 2 3.
    EXPECT_EQ(test::readBytes(dir.file("a.stf")),
              test::structureBytes(4, {1, 0, 0, 0}, {0, 0, 0, 0}, "A", {1, 2, -1, 2, 3}));
    const auto shown = runCli({"show-stf", "a.stf"}, dir.path());
    // Vertex 1 starts a path without having been entered, so its flag is 0; 2 and 3 are entered by
    // steps. Vertex 0 lies on no path and still shows 1.
    EXPECT_NE(shown.out.find("reached: 1 0 1 1\n"), std::string::npos) << shown.out;
}

TEST(ShowStf, EdgeCaseFilesShowTheirReachedFlags) {
    test::TempDir dir;
    // M is the number of vertices, Vertices the stored path list with -1 as separator, and Reached
    // the expected end of the output.
    struct Case {
        std::int32_t M;
        std::vector<std::int32_t> Vertices;
        const char* Reached;
    };
    // The first appearance of a vertex settles its flag. In 2 3 -1 1 2, vertex 2 starts the first
    // path and stays 0 although the step from 1 enters it later; in the second case, 1 is entered
    // first and keeps its 1 when it starts a path. Leading, doubled and trailing -1 change no
    // flag. In 3 1, vertex 2 never appears and shows 0.
    const std::vector<Case> cases = {
        {1, {0}, "reached: 1\n"},
        {2, {-1, 0, 1, -1, -1, 1, 0, -1}, "reached: 1 1\n"},
        {4, {1, 2, -1, 2, 3}, "reached: 1 0 1 1\n"},
        {4, {2, 3, -1, 1, 2}, "reached: 1 0 0 1\n"},
        {4, {3, 1}, "reached: 1 1 0 0\n"},
    };
    for (const Case& c : cases) {
        dir.write("e.stf", test::structureBytes(c.M, "E", c.Vertices));
        const auto shown = runCli({"show-stf", "e.stf"}, dir.path());
        EXPECT_EQ(shown.exitCode, 0);
        // The flags are the last line of the output, so its end is enough. The label in Reached
        // also pins the number of flags.
        EXPECT_TRUE(shown.out.ends_with(c.Reached)) << shown.out;
    }
}

// Each format the same on standard output and in the file of -o; the text as without --format,
// the pictures with a circle per vertex and an arrow per step.
TEST(ShowStf, DrawsEveryExampleAsSvgAndPng) {
    test::TempDir dir;
    const std::vector<std::string> files = test::structureFilesIn(test::examplesDir);
    // An empty or wrong folder would give the loop nothing to do and let the test pass.
    ASSERT_GE(files.size(), 6U);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        std::map<std::string, std::string> shown;
        // The element type is std::string because "--format=" + format below would not compile
        // with two char pointers.
        for (const std::string format : {"text", "svg", "png"}) {
            const auto out = runCli({"show-stf", "--format", format, file}, dir.path());
            EXPECT_EQ(out.exitCode, 0) << out.err;
            EXPECT_EQ(out.err, "");
            // The name bild has no extension, so the picture format can come only from --format.
            const auto written =
                runCli({"show-stf", "--format=" + format, "-o", "bild", file}, dir.path());
            EXPECT_EQ(written.exitCode, 0) << written.err;
            EXPECT_EQ(written.out, "");
            // Compared as bytes, without printing a picture on failure.
            EXPECT_TRUE(test::readBytes(dir.file("bild")) == out.out) << format;
            shown[format] = out.out;
        }
        EXPECT_EQ(shown["text"], runCli({"show-stf", file}, dir.path()).out);
        // Parsing the file in the test gives expected counts that do not depend on what show-stf
        // printed.
        const auto structure = TStructure::fromBytes(test::readBytes(file), file);
        EXPECT_EQ(test::occurrences(shown["svg"], "class=\"node\""), structure->VertexCount);
        EXPECT_EQ(test::occurrences(shown["svg"], "class=\"edge\""), test::arrowCount(*structure));
        EXPECT_TRUE(shown["png"].starts_with(test::PngSignature));
    }
}

TEST(ShowStf, ErrorsGoToStandardErrorWithExitOne) {
    test::TempDir dir;
    // Two vertices allow only the numbers 0 and 1, so the 2 in the path fails the range check.
    dir.write("bad.stf", test::structureBytes(2, "B", {0, 2}));
    const auto bad = runCli({"show-stf", "bad.stf"}, dir.path());
    EXPECT_EQ(bad.exitCode, 1);
    // Comparing the whole stream also shows that a bad input gets neither the usage nor the
    // program name that wrong calls print.
    EXPECT_EQ(bad.err, "Fehler bei Bereichsprüfung\n");
    EXPECT_EQ(bad.out, "");

    const auto missing = runCli({"show-stf", "fehlt.stf"}, dir.path());
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "Datei fehlt.stf kann nicht geöffnet werden\n");
}

TEST(Cli, WrongCallsPrintAGermanMessageAndTheUsageWithExitTwo) {
    struct Case {
        std::vector<std::string> Call;
        std::string Message;
    };
    // Without --vertices or a list, the count is the largest path number plus one: --path 0,-1
    // gives one vertex, hence 0..0 in its message. For 2147483647,-2147483648 the count is refused
    // before the negative vertex is reported; with --vertices 2 the count is valid, and the vertex
    // is measured against 0..1.
    const std::vector<Case> cases = {
        {{}, "Kein Befehl angegeben"},
        {{"frobnicate"}, "Unbekannter Befehl frobnicate"},
        {{"show-stf"}, "Zu wenige Argumente"},
        {{"show-stf", "a", "b"}, "Zu viele Argumente"},
        {{"show-stf", "--format", "jpg", "a.stf"}, "Unbekanntes Format jpg"},
        {{"show-stf", "--format=dot", "a.stf"}, "Unbekanntes Format dot"},
        {{"show-stf", "a.stf", "-o"}, "Option -o braucht einen Wert"},
        {{"dot", "--format", "text", "0.html"}, "Unbekanntes Format text"},
        {{"dot", "--format", "graphml", "-o", "x.stf", "0.html"}, "Unbekanntes Format graphml"},
        {{"make-stf", "x.stf", "--path", "0"}, "make-stf braucht einen nicht leeren --name"},
        {{"make-stf", "x.stf", "--name", "X"}, "make-stf braucht mindestens ein --path"},
        {{"make-stf", "x.stf", "--name", "X", "--path", "0,a"},
         "--path erwartet eine ganze Zahl, nicht a"},
        {{"make-stf", "x.stf", "--name", "X", "--path", "0,-1"}, "Knoten -1 liegt nicht in 0..0"},
        {{"make-stf", "x.stf", "--name", "X", "--path", "0", "--bogus"},
         "Unbekannte Option --bogus"},
        {{"make-stf", "x.stf", "--name"}, "Option --name braucht einen Wert"},
        {{"make-stf", "x.stf", "--name", "X", "--path", "0", "--min-out", "1,2", "--min-in", "1"},
         "--min-out und --min-in sind verschieden lang"},
        {{"make-stf", "x.stf", "--name", "X", "--path", "0", "--vertices", "1", "--min-out", "1,2"},
         "--min-out nennt mehr als 1 Knoten"},
        // The largest vertex numbers: the count they imply lies beyond any structure, and
        // working it out must not overflow.
        {{"make-stf", "x.stf", "--name", "X", "--path", "0,2147483647"},
         "Die Knotenzahl muss zwischen 1 und 536870911 liegen"},
        {{"make-stf", "x.stf", "--name", "X", "--path", "2147483647,-2147483648"},
         "Die Knotenzahl muss zwischen 1 und 536870911 liegen"},
        {{"make-stf", "x.stf", "--name", "X", "--path", "536870911"},
         "Die Knotenzahl muss zwischen 1 und 536870911 liegen"},
        {{"make-stf", "x.stf", "--name", "X", "--path", "0", "--vertices", "2147483647"},
         "Die Knotenzahl muss zwischen 1 und 536870911 liegen"},
        {{"make-stf", "x.stf", "--name", "X", "--path", "0", "--vertices", "-2147483648"},
         "Die Knotenzahl muss zwischen 1 und 536870911 liegen"},
        {{"make-stf", "x.stf", "--name", "X", "--path", "0,-2147483648", "--vertices", "2"},
         "Knoten -2147483648 liegt nicht in 0..1"},
        {{"make-stf", "x.stf", "--name", "X", "--path", "0,2147483648"},
         "--path erwartet eine ganze Zahl, nicht 2147483648"},
        // A number beyond 32 bits says the range it left, however many digits it has (2^64 + 1
        // must not wrap to 1).
        {{"make-stf", "x.stf", "--name", "X", "--path", "0", "--vertices", "2147483648"},
         "Die Knotenzahl muss zwischen 1 und 536870911 liegen"},
        {{"make-stf", "x.stf", "--name", "X", "--path", "0", "--vertices", "-99999999999999999999"},
         "Die Knotenzahl muss zwischen 1 und 536870911 liegen"},
        {{"make-stf", "x.stf", "--name", "X", "--path", "0", "--vertices", "1e3"},
         "--vertices erwartet eine ganze Zahl, nicht 1e3"},
        {{"search", "--all", "--limit", "2147483648", "0.html", "w.stf"},
         "--limit erwartet eine ganze Zahl von 0 bis 2147483647, nicht 2147483648"},
        {{"search", "--all", "--limit=18446744073709551617", "0.html", "w.stf"},
         "--limit erwartet eine ganze Zahl von 0 bis 2147483647, nicht 18446744073709551617"},
        {{"search", "--all", "--limit", "-1", "0.html", "w.stf"},
         "--limit erwartet eine ganze Zahl von 0 bis 2147483647, nicht -1"},
        {{"search", "--all", "--limit", "+-1", "0.html", "w.stf"},
         "--limit erwartet eine ganze Zahl, nicht +-1"},
        {{"generate", "--seed", "4294967296", "s.stf"},
         "--seed erwartet eine Zahl von 0 bis 4294967295, nicht 4294967296"},
        {{"generate", "--seed", "1x", "s.stf"},
         "--seed erwartet eine Zahl von 0 bis 4294967295, nicht 1x"},
    };
    // The test puts no a.stf or 0.html here, so these cases also expect the arguments to be
    // checked before an input is opened.
    test::TempDir dir;
    for (const Case& c : cases) {
        const auto result = runCli(c.Call, dir.path());
        EXPECT_EQ(result.exitCode, 2) << testing::PrintToString(c.Call);
        // Only the first line carries the message; the usage follows it.
        EXPECT_EQ(result.err.substr(0, result.err.find('\n')), "knotenjagd: " + c.Message);
        EXPECT_NE(result.err.find("\nAufruf:\n  knotenjagd read"), std::string::npos);
        EXPECT_EQ(result.out, "");
    }
    // One check after the loop covers all the make-stf cases, since they share the folder and the
    // name x.stf.
    EXPECT_FALSE(std::ifstream(dir.file("x.stf")).good()) << "a wrong call writes nothing";
}

} // namespace
} // namespace kj
