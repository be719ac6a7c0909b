#pragma once

#include <string>
#include <vector>

namespace kj::test {

struct CliResult {
    int exitCode = -1;
    std::string out; // standard output, as bytes
    std::string err; // standard error, as bytes
};

// Runs the built knotenjagd with these arguments in the directory cwd and waits for it.
CliResult runCli(const std::vector<std::string>& arguments, const std::string& cwd = ".");

} // namespace kj::test
