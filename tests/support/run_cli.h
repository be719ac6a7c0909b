#pragma once

#include <string>
#include <vector>

namespace kj::test {

struct CliResult {
    int exitCode = -1;
    std::string out; // standard output, as bytes
    std::string err; // standard error, as bytes
};

// Where the program's standard error goes: a file, or a pseudo-terminal in raw mode (so that
// the bytes arrive as written), which makes it a terminal to the program.
enum class ErrorOutput { File, Terminal };

// Runs the built knotenjagd with these arguments in the directory cwd and waits for it.
CliResult runCli(const std::vector<std::string>& arguments, const std::string& cwd = ".",
                 ErrorOutput errorOutput = ErrorOutput::File);

} // namespace kj::test
