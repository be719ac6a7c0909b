#include "cli/args.h"
#include "cli/commands.h"
#include "types/error.h"
#include "types/text.h"

#include <cstdio>
#include <iostream>
#include <map>

namespace {

constexpr const char* usage =
    "usage:\n"
    "  knotenjagd read [--undirected] START\n"
    "  knotenjagd search [--undirected] [--trace FILE] [--placement] START STF...\n"
    "  knotenjagd generate [--avoid STF]... [--dir DIR] [-n N] [--quotes FILE] [--seed S]\n"
    "                      [--trace FILE] STF\n"
    "  knotenjagd make-stf OUT --name NAME [--vertices M] [--min-out LIST] [--min-in LIST]\n"
    "                      --path LIST [--path LIST]...\n"
    "  knotenjagd show-stf FILE\n"
    "  knotenjagd dot [--undirected] [--highlight STF] START\n";

using Command = int (*)(const std::vector<std::string>&);

const std::map<std::string, Command>& commands() {
    static const std::map<std::string, Command> table = {
        {"read", kj::cli::readSite},         {"search", kj::cli::searchSite},
        {"generate", kj::cli::generateSite}, {"make-stf", kj::cli::makeStf},
        {"show-stf", kj::cli::showStf},      {"dot", kj::cli::dotSite},
    };
    return table;
}

int run(int argc, char** argv) {
    if (argc < 2 || !commands().contains(argv[1])) {
        throw kj::cli::UsageError(argc < 2 ? "no command given"
                                           : std::string("unknown command ") + argv[1]);
    }
    const std::vector<std::string> words(argv + 2, argv + argc);
    return commands().at(argv[1])(words);
}

} // namespace

int main(int argc, char** argv) {
    try {
        const int code = run(argc, argv);
        std::cout.flush();
        return std::cout ? code : 1;
    } catch (const kj::cli::UsageError& wrongCall) {
        std::cerr << "knotenjagd: " << wrongCall.what() << "\n" << usage;
        return 2;
    } catch (...) {
        std::cout.flush();
        std::cerr << kj::showText(kj::messageOf(std::current_exception())) << "\n";
        return 1;
    }
}
