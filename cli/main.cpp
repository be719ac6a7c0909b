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

namespace {

using TCommand = int (*)(const std::vector<std::string>&);

const std::map<std::string, TCommand>& commands() {
    static const std::map<std::string, TCommand> Table = {
        {"read", kj::cli::readSite},         {"search", kj::cli::searchSite},
        {"generate", kj::cli::generateSite}, {"make-stf", kj::cli::makeStf},
        {"show-stf", kj::cli::showStf},      {"dot", kj::cli::dotSite},
    };
    return Table;
}

// The help of the program or of one command, or the version; on standard output, exit 0.
int answer(kj::cli::THelpRequest::TWhat what, const std::string& command) {
    if (what == kj::cli::THelpRequest::TWhat::Version) {
        std::cout << "knotenjagd " << kj::Version << '\n';
        return 0;
    }
    for (const kj::texts::TCommandHelp& help : kj::texts::commandHelps()) {
        if (help.Command == command) {
            std::cout << kj::texts::commandHelp(help);
            return 0;
        }
    }
    std::cout << kj::texts::programHelp();
    return 0;
}

int run(int argc, char** argv) {
    if (argc >= 2) {
        const std::string_view first = argv[1];
        if (first == "--help" || first == "-h" || first == "--version") {
            return answer(first == "--version" ? kj::cli::THelpRequest::TWhat::Version
                                               : kj::cli::THelpRequest::TWhat::Help,
                          "");
        }
    }
    if (argc < 2 || !commands().contains(argv[1])) {
        throw kj::cli::TUsageError(argc < 2 ? std::string(kj::texts::NoCommand)
                                            : kj::texts::unknownCommand(argv[1]));
    }
    const std::vector<std::string> words(argv + 2, argv + argc);
    try {
        return commands().at(argv[1])(words);
    } catch (const kj::cli::THelpRequest& request) {
        return answer(request.What, argv[1]);
    }
}

} // namespace

int main(int argc, char** argv) {
    kj::installSignalCleanup();
    kj::cli::guardStandardStreams();
    try {
        const int code = run(argc, argv);
        kj::cli::flushOutput();
        return code;
    } catch (const kj::cli::TUsageError& wrongCall) {
        std::cerr << "knotenjagd: " << kj::showText(wrongCall.what()) << "\n" << kj::texts::Usage;
        return 2;
    } catch (...) {
        std::cout.flush();
        std::cerr << kj::showText(kj::messageOf(std::current_exception())) << "\n";
        return 1;
    }
}
