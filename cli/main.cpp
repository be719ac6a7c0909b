#include "cli/args.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "platform/signal_cleanup.h"
#include "types/error.h"
#include "types/messages.h"
#include "types/text.h"

#include <cstdio>
#include <iostream>
#include <map>

namespace {

using TCommand = int (*)(const std::vector<std::string>&);

const std::map<std::string, TCommand>& commands() {
    static const std::map<std::string, TCommand> table = {
        {"read", kj::cli::readSite},         {"search", kj::cli::searchSite},
        {"generate", kj::cli::generateSite}, {"make-stf", kj::cli::makeStf},
        {"show-stf", kj::cli::showStf},      {"dot", kj::cli::dotSite},
    };
    return table;
}

int run(int argc, char** argv) {
    if (argc < 2 || !commands().contains(argv[1])) {
        throw kj::cli::TUsageError(argc < 2 ? std::string(kj::texts::noCommand)
                                            : kj::texts::unknownCommand(argv[1]));
    }
    const std::vector<std::string> words(argv + 2, argv + argc);
    return commands().at(argv[1])(words);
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
        std::cerr << "knotenjagd: " << kj::showText(wrongCall.what()) << "\n" << kj::texts::usage;
        return 2;
    } catch (...) {
        std::cout.flush();
        std::cerr << kj::showText(kj::messageOf(std::current_exception())) << "\n";
        return 1;
    }
}
