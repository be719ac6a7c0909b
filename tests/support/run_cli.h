#pragma once

#include <optional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace kj::test {

struct CliResult {
    int exitCode = -1; // 128 + the signal when a signal ended the program
    std::string out;   // standard output, as bytes (empty unless captured)
    std::string err;   // standard error, as bytes
};

// Where the program's standard output goes.
enum class CliOutput {
    Captured,   // a file, read into CliResult::out
    DevFull,    // /dev/full: every write fails as on a full disk
    Closed,     // no descriptor at all
    BrokenPipe, // a pipe whose reading end is closed
};

// Where the program's standard error goes: a file, or a pseudo-terminal in raw mode (so that
// the bytes arrive as written), which makes it a terminal to the program.
enum class ErrorOutput { File, Terminal };

struct CliSetup {
    std::string cwd = ".";
    CliOutput output = CliOutput::Captured;
    ErrorOutput errorOutput = ErrorOutput::File;
    // The largest file the program may write (RLIMIT_FSIZE), with SIGXFSZ ignored: a write past
    // it fails as on a disk that fills up.
    std::optional<rlim_t> fileSizeLimit;
    // The most address space the program may take (RLIMIT_AS): an allocation past it fails.
    std::optional<rlim_t> addressSpaceLimit;
    // Ends the program with SIGALRM after this long, for calls that might wait forever.
    unsigned timeoutSeconds = 0;
};

// Runs the built knotenjagd with these arguments in the directory cwd and waits for it.
CliResult runCli(const std::vector<std::string>& arguments, const std::string& cwd = ".",
                 ErrorOutput errorOutput = ErrorOutput::File);
CliResult runCli(const std::vector<std::string>& arguments, const CliSetup& setup);

} // namespace kj::test
