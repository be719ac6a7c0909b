/*
 * Picks one command by the first word of the call, runs it and turns the outcome into the exit
 * code: 0 or the command's own, 2 for a wrong call, 1 for any other exception. main prepares
 * signals and streams, run looks the word up in a table, and callOf parses the words after it.
 * Failures travel as exceptions up to main, which prints them.
 */
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "cli/version.h"
#include "platform/signal_cleanup.h"
#include "types/error.h"
#include "types/messages.h"
#include "types/text.h"

#include <cstdio>
#include <iostream>
#include <map>
#include <string_view>
#include <variant>

namespace {

// The help of the program or of one command, or the version; on standard output, exit 0.
int answer(kj::cli::TAnswer what, std::string_view command) {
    if (what == kj::cli::TAnswer::Version) {
        std::cout << "knotenjagd " << kj::Version << '\n';
        return 0;
    }
    for (const kj::texts::TCommandHelp& help : kj::texts::commandHelps()) {
        if (help.Command == command) {
            std::cout << kj::texts::commandHelp(help);
            return 0;
        }
    }
    // A command name without an entry gets the help of the whole program, not an error.
    std::cout << kj::texts::programHelp();
    return 0;
}

// Reads a command's words into its options and runs it, or answers what the call asks instead.
template <const auto& Options, auto Work>
int callOf(const std::vector<std::string>& words, std::string_view command) {
    auto call = kj::cli::parseCall(words, Options);
    if (const auto* asked = std::get_if<kj::cli::TAnswer>(&call)) {
        return answer(*asked, command);
    }
    return Work(std::get<0>(call));
}

using TCommand = int (*)(const std::vector<std::string>&, std::string_view);

const std::map<std::string, TCommand, std::less<>>& commands() {
    using namespace kj::cli;
    static const std::map<std::string, TCommand, std::less<>> Table = {
        {"read", callOf<ReadOptions, readSite>},
        {"search", callOf<SearchOptions, searchSite>},
        {"generate", callOf<GenerateOptions, generateSite>},
        {"make-stf", callOf<MakeStfOptions, makeStf>},
        {"show-stf", callOf<ShowStfOptions, showStf>},
        {"dot", callOf<DotOptions, dotSite>},
    };
    return Table;
}

int run(int argc, char** argv) {
    if (argc >= 2) {
        const std::string_view first = argv[1];
        if (first == "--help" || first == "-h" || first == "--version") {
            return answer(first == "--version" ? kj::cli::TAnswer::Version : kj::cli::TAnswer::Help,
                          "");
        }
    }
    // The count is tested first, because argv[1] is a null pointer when the call has no words.
    if (argc < 2 || !commands().contains(argv[1])) {
        throw kj::cli::TUsageError(argc < 2 ? std::string(kj::texts::NoCommand)
                                            : kj::texts::unknownCommand(argv[1]));
    }
    // For "dot a b" argc is 4, so the command gets the words "a" and "b"; with the command alone
    // the range is empty.
    return commands().at(argv[1])(std::vector<std::string>(argv + 2, argv + argc), argv[1]);
}

} // namespace

int main(int argc, char** argv) {
    kj::installSignalCleanup();
    kj::cli::guardStandardStreams();
    try {
        const int code = run(argc, argv);
        // Stands inside the try, so that bytes lost in this last flush end in exit code 1 and not
        // in the command's own.
        kj::cli::flushOutput();
        return code;
    } catch (const kj::cli::TUsageError& wrongCall) {
        std::cerr << "knotenjagd: " << kj::showText(wrongCall.what()) << "\n" << kj::texts::Usage;
        return 2;
    } catch (...) {
        // The result so far goes out before the message. A failure here raises nothing by default,
        // so the first error stays the one reported.
        std::cout.flush();
        std::cerr << kj::showText(kj::messageOf(std::current_exception())) << "\n";
        return 1;
    }
}
