/*
 * Checks what the programs say about themselves: help, version and the messages for wrong calls.
 * The help tables in texts are the reference, and they are held against the option tables in cli,
 * the running program, the manual page and the shell completion, so an option added in one place
 * only makes a test fail. Most tests loop over the help tables and thus take in a new command by
 * themselves. The window program is tested only when the build defines its path.
 */
#include "cli/commands.h"
#include "cli/version.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"
#include "types/messages.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <sys/wait.h>

namespace kj {
namespace {

using test::runCli;

const std::string VersionLine = "knotenjagd " + std::string(Version) + "\n";

// Throws for an unknown name, so a misspelt command ends the test instead of comparing against
// nothing. The reference points into the table of commandHelps(), which must outlive its use.
const texts::TCommandHelp& helpOf(std::string_view command) {
    for (const texts::TCommandHelp& help : texts::commandHelps()) {
        if (help.Command == command) {
            return help;
        }
    }
    throw std::logic_error("no help for " + std::string(command));
}

// The option's word as typed: "--format" of "--format FORMAT".
std::string optionWord(const texts::TOptionHelp& option) {
    // An option without a value has no blank: find then returns npos, and substr gives the whole
    // text, as for "--undirected".
    return std::string(option.Option.substr(0, option.Option.find(' ')));
}

struct TQuestion {
    std::vector<std::string> Call;
    std::string Out; // the whole of standard output
};

TEST(Help, AnswersOnStandardOutputWithExitZero) {
    // In front of a command, --help answers for the whole program; after it, for that command. The
    // generate row names no structure, which without -h would be a wrong call, so the question
    // must be answered before the positions are counted.
    std::vector<TQuestion> questions = {
        {{"--help"}, texts::programHelp()},
        {{"-h"}, texts::programHelp()},
        {{"--version"}, VersionLine},
        {{"--help", "read"}, texts::programHelp()},
        // Where an option may stand, also after others and before the positions.
        {{"read", "--undirected", "--help", "0.html"}, texts::commandHelp(helpOf("read"))},
        {{"generate", "-n", "5", "-h"}, texts::commandHelp(helpOf("generate"))},
    };
    for (const texts::TCommandHelp& help : texts::commandHelps()) {
        const std::string command(help.Command);
        questions.push_back({{command, "--help"}, texts::commandHelp(help)});
        questions.push_back({{command, "-h"}, texts::commandHelp(help)});
        questions.push_back({{command, "--version"}, VersionLine});
    }
    for (const TQuestion& question : questions) {
        SCOPED_TRACE(testing::PrintToString(question.Call));
        const auto answer = runCli(question.Call);
        EXPECT_EQ(answer.exitCode, 0);
        EXPECT_EQ(answer.err, "");
        EXPECT_EQ(answer.out, question.Out);
    }
}

// The answers need nothing beyond the C and C++ libraries: they come within an address space of
// 16 MiB, in which a program that loads Qt Core and ICU does not even start.
TEST(Help, AnswersInASmallAddressSpace) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves terabytes of address space";
#endif
    test::CliSetup setup;
    // 16 shifted by 20 bits is 16777216 bytes. The limit goes to runCli with each call.
    setup.addressSpaceLimit = rlim_t{16} << 20U;
    for (const TQuestion& question :
         {TQuestion{{"--version"}, VersionLine}, TQuestion{{"--help"}, texts::programHelp()},
          TQuestion{{"dot", "-h"}, texts::commandHelp(helpOf("dot"))}}) {
        SCOPED_TRACE(testing::PrintToString(question.Call));
        const auto answer = runCli(question.Call, setup);
        EXPECT_EQ(answer.exitCode, 0) << answer.err;
        EXPECT_EQ(answer.out, question.Out);
    }
}

TEST(Help, IsGermanAndNamesEveryOptionWithOneSentence) {
    const std::string read = texts::commandHelp(helpOf("read"));
    // Compares everything above the list of options. Were the heading missing, find would return
    // npos and the whole text would be compared, which fails as well.
    EXPECT_EQ(read.substr(0, read.find("\n\nOptionen:\n")),
              "Aufruf:\n"
              "  knotenjagd read [--undirected] [--html] [--format FORMAT] [--quiet] START\n"
              "\n"
              "Liest die Website ab der Hauptseite START ein und gibt ihren Linkgraphen aus,\n"
              "als Text eine Zeile je Seite: Nummer, Name, Eingangsgrad und die Ziele ihrer\n"
              "Links.");
    EXPECT_NE(read.find("\n  --format FORMAT   Gibt den Graphen als text (Vorgabe), graphml oder "
                        "json aus.\n"),
              std::string::npos);
    const std::string generate = texts::commandHelp(helpOf("generate"));
    EXPECT_NE(generate.find("\n  --seed S        Legt die Zufallszahlen mit dem Startwert S von 0 "
                            "bis\n                  4294967295 fest.\n"),
              std::string::npos)
        << "a long sentence goes on under itself";
    EXPECT_NE(read.find("\n  -h, --help        Zeigt diese Hilfe.\n"), std::string::npos);

    // Collects the Call of each command in table order. The sum must equal Usage exactly, so the
    // order of the commands and their line ends count too.
    std::string calls = "Aufruf:\n";
    for (const texts::TCommandHelp& help : texts::commandHelps()) {
        calls += help.Call;
        const std::string text = texts::commandHelp(help);
        for (const texts::TOptionHelp& option : help.Options) {
            // The line start and the blank after the option tie the match to an entry of the list,
            // so a mention inside a sentence or in the call does not count.
            EXPECT_NE(text.find("\n  " + std::string(option.Option) + " "), std::string::npos)
                << help.Command << " " << option.Option;
            EXPECT_TRUE(option.Text.ends_with(".")) << option.Text;
            EXPECT_NE(help.Call.find(optionWord(option)), std::string::npos) << option.Option;
        }
    }
    EXPECT_EQ(calls, texts::Usage) << "the usage is the calls of the commands";
    EXPECT_EQ(texts::programHelp().find(texts::Usage), texts::programHelp().find("Aufruf:\n"));

    // On a terminal of 80 columns every line stands whole.
    std::vector<std::string> texts = {texts::programHelp(), texts::windowHelp()};
    // The local vector has the name of the namespace, but in front of :: only namespaces, types
    // and templates are looked up, so texts::commandHelps() still means the namespace.
    for (const texts::TCommandHelp& help : texts::commandHelps()) {
        texts.push_back(texts::commandHelp(help));
    }
    for (const std::string& text : texts) {
        std::size_t start = 0;
        // In the step, start moves behind the line end first, and the search for the next end then
        // begins there. Text after the last line end is not measured, which is why the check below
        // the loop demands that the text ends with one.
        for (std::size_t end = text.find('\n'); end != std::string::npos;
             start = end + 1, end = text.find('\n', start)) {
            const std::string line = text.substr(start, end - start);
            std::size_t columns = 0;
            for (const char c : line) {
                // Counts characters, not bytes: UTF-8 continuation bytes have the form 10xxxxxx
                // and are skipped. "ü" is C3 BC, and BC masked with C0 gives 80, so it counts as
                // one column.
                columns += (static_cast<unsigned char>(c) & 0xC0U) != 0x80U ? 1 : 0;
            }
            EXPECT_LE(columns, 80U) << line;
        }
        EXPECT_TRUE(text.ends_with("\n"));
    }
}

// Each option the help names is one the command takes: put before --help, it must not be
// refused as unknown.
TEST(Help, EveryOptionNamedIsTaken) {
    for (const texts::TCommandHelp& help : texts::commandHelps()) {
        for (const texts::TOptionHelp& option : help.Options) {
            std::vector<std::string> call = {std::string(help.Command), optionWord(option)};
            // An option with a value needs one here, or it would swallow --help as its value. The
            // "1" need not be valid: --format 1 names no format, yet the call must succeed, so
            // values like this may be judged only after the question is answered.
            if (option.Option.find(' ') != std::string_view::npos) {
                call.emplace_back("1");
            }
            call.emplace_back("--help");
            SCOPED_TRACE(testing::PrintToString(call));
            const auto answer = runCli(call);
            EXPECT_EQ(answer.exitCode, 0) << answer.err;
        }
    }
}

// The tables differ in option type and length, so both are template parameters. The names must
// include their dashes, because they are compared with words such as "--format".
template <typename TOptions, std::size_t N>
std::set<std::string> namesOf(const std::array<cli::TOption<TOptions>, N>& options) {
    std::set<std::string> names;
    for (const cli::TOption<TOptions>& option : options) {
        names.emplace(option.Name);
    }
    return names;
}

// The other way round: each command takes exactly the options its help names.
TEST(Help, EveryOptionTakenIsNamed) {
    // Written by hand, since each command has an option table of its own type. The size check
    // below makes a new command fail until it has a row here.
    const std::vector<std::pair<std::string_view, std::set<std::string>>> taken = {
        {"read", namesOf(cli::ReadOptions)},         {"search", namesOf(cli::SearchOptions)},
        {"generate", namesOf(cli::GenerateOptions)}, {"make-stf", namesOf(cli::MakeStfOptions)},
        {"show-stf", namesOf(cli::ShowStfOptions)},  {"dot", namesOf(cli::DotOptions)},
    };
    ASSERT_EQ(taken.size(), texts::commandHelps().size());
    for (const auto& [command, options] : taken) {
        std::set<std::string> named;
        for (const texts::TOptionHelp& option : helpOf(command).Options) {
            named.insert(optionWord(option));
        }
        EXPECT_EQ(options, named) << command;
    }
}

// Message is the bare sentence: the test adds the program name and the usage for exit code 2, or
// just a line end for exit code 1.
struct TWrongCall {
    std::vector<std::string> Call;
    std::string Message;
};

TEST(Help, WrongCallsKeepTheirMessagesAndExitTwo) {
    // Words count from left to right: the unknown --bunt is refused although --help follows it.
    // After --name, the word --help is that option's value, so the call goes on and fails for want
    // of a --path. After "--" it is a file name, and the call fails only on opening that file.
    const std::vector<TWrongCall> wrongCalls = {
        {{}, "Kein Befehl angegeben"},
        {{"--hilfe"}, "Unbekannter Befehl --hilfe"},
        {{"hilfe", "--help"}, "Unbekannter Befehl hilfe"},
        {{"read", "--bunt", "--help"}, "Unbekannte Option --bunt"},
        {{"read", "--format", "xml", "0.html"}, "Unbekanntes Format xml"},
        {{"search", "--format", "graphml", "0.html", "s.stf"}, "Unbekanntes Format graphml"},
        {{"search", "--format=json", "--trace", "-", "0.html", "s.stf"},
         "--format json verträgt sich nicht mit --trace -"},
        // A value is a value, even when it reads like a question.
        {{"make-stf", "s.stf", "--name", "--help"}, "make-stf braucht mindestens ein --path"},
        {{"read", "--", "--help"}, "Datei --help kann nicht geöffnet werden"},
    };
    for (const TWrongCall& wrong : wrongCalls) {
        SCOPED_TRACE(testing::PrintToString(wrong.Call));
        const auto answer = runCli(wrong.Call);
        EXPECT_EQ(answer.out, "");
        // The size is tested first because the first two rows have no second word.
        if (wrong.Call.size() > 1 && wrong.Call[1] == "--") {
            EXPECT_EQ(answer.exitCode, 1); // a file named --help, not a question
            EXPECT_EQ(answer.err, wrong.Message + "\n");
        } else {
            EXPECT_EQ(answer.exitCode, 2);
            EXPECT_EQ(answer.err,
                      "knotenjagd: " + wrong.Message + "\n" + std::string(texts::Usage));
        }
    }
}

std::string packagingFile(const std::string& name) {
    return test::readBytes(std::string(KJ_PACKAGING_DIR) + "/" + name);
}

// The manual page and the completion know every option of the help: each command's section of
// the manual names it (as troff writes "-": "\-"), and the completion's line of the command
// offers it.
TEST(Help, ManualAndCompletionNameEveryOption) {
    const std::string manual = packagingFile("knotenjagd.1.in");
    const std::string completion = packagingFile("knotenjagd.bash");
    // Turns "--format" into "\-\-format", the form in which the manual page spells it.
    const auto troff = [](std::string_view word) {
        std::string escaped;
        for (const char c : word) {
            escaped += c == '-' ? std::string("\\-") : std::string(1, c);
        }
        return escaped;
    };
    for (const texts::TCommandHelp& help : texts::commandHelps()) {
        // The blank after the name keeps a command from matching a longer one that begins with the
        // same letters.
        const std::size_t sectionStart = manual.find(".SS \"" + troff(help.Command) + " ");
        ASSERT_NE(sectionStart, std::string::npos) << help.Command;
        // The section ends at the next line that begins with .S, be it .SS or .SH. In the last
        // section find returns npos, and substr then cuts the oversized length to the end of the
        // text.
        const std::string section =
            manual.substr(sectionStart, manual.find("\n.S", sectionStart + 1) - sectionStart);
        // Looks for the command's case label, indented by four blanks. The options must stand on
        // that same line, as the text is cut at its end.
        const std::size_t lineStart = completion.find("\n    " + std::string(help.Command) + ")");
        ASSERT_NE(lineStart, std::string::npos) << help.Command;
        std::string line =
            completion.substr(lineStart, completion.find('\n', lineStart + 1) - lineStart) + " ";
        // With the quotes turned into blanks and one blank added at the end, each offered word
        // stands between blanks, even the first and last in quotes. The search below can therefore
        // ask for whole words, and "--dir" would not be satisfied by a longer option.
        std::replace(line.begin(), line.end(), '"', ' ');
        for (const texts::TOptionHelp& option : help.Options) {
            const std::string word = optionWord(option);
            EXPECT_NE(section.find(troff(word)), std::string::npos) << help.Command << word;
            EXPECT_NE(line.find(" " + word + " "), std::string::npos) << word << " in" << line;
        }
    }
}

#ifdef KJ_MASCHENWART_PATH
// The window program answers without a display: with none of the variables that name one, a
// window it tried to open would end it with an error.
TEST(WindowHelp, AnswersWithoutADisplay) {
    const std::vector<std::pair<std::string, std::string>> questions = {
        {"--help", texts::windowHelp()},
        {"-h", texts::windowHelp()},
        {"--version", "maschenwart " + std::string(Version) + "\n"},
    };
    test::TempDir dir;
    for (const auto& [word, out] : questions) {
        SCOPED_TRACE(word);
        // env takes the variables away from the called program only, and the test keeps its own.
        // The paths stand in single quotes, so they may contain blanks but no single quote. Each
        // round overwrites the files out and err.
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" +
                                    std::string(KJ_MASCHENWART_PATH) + "' " + word + " >'" +
                                    dir.file("out") + "' 2>'" + dir.file("err") + "'";
        const int status = std::system(command.c_str());
        // system returns a wait status, not the exit code. WEXITSTATUS has a meaning only after a
        // normal exit, so the test stops here if a signal ended the shell.
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(test::readBytes(dir.file("out")), out);
        EXPECT_EQ(test::readBytes(dir.file("err")), "");
    }
    EXPECT_NE(texts::windowHelp().find("Aufruf:\n  maschenwart [--help | --version]\n"),
              std::string::npos);
}
#endif

} // namespace
} // namespace kj
