#pragma once

#include "support/run_cli.h"
#include "support/temp_dir.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

namespace kj::test {

// How a knotenjagd that the test watches while it runs is started. Unlike runCli, the program
// gets the signals' default actions whatever the test runner ignores (SIGXFSZ included), so
// that it meets a file-size limit and a signal as a program started from a shell does.
struct ChildSetup {
    std::string Cwd = ".";
    // Standard output into this file (relative to cwd); empty: a file of the test's own,
    // read into the result.
    std::string OutputFile;
    std::optional<rlim_t> FileSizeLimit; // RLIMIT_FSIZE
    // Standard error on a pseudo-terminal of this many columns (raw mode, so that the bytes
    // arrive as written); 0: a file of the test's own.
    unsigned short TerminalColumns = 0;
    // "NAME=value" entries added to the test's own environment, or replacing its entries of the
    // same names.
    std::vector<std::string> Environment;
};

class Child {
public:
    Child(const std::vector<std::string>& arguments, const ChildSetup& setup);
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child(); // a child still running is killed

    pid_t pid() const { return pid_; }
    // Waits until the condition holds, looking every few milliseconds, or the time is up;
    // says whether it held. On a terminal the bytes seen so far are read meanwhile.
    bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit);
    // The terminal's bytes read so far.
    const std::string& terminal() const { return terminal_; }
    void signal(int number) const;
    // Waits for the end; exitCode is 128 + the signal when a signal ended the program.
    CliResult wait();

private:
    void readTerminal(std::chrono::milliseconds limit);

    pid_t pid_ = -1;
    std::unique_ptr<TempDir> capture_ = std::make_unique<TempDir>();
    int master_ = -1;
    bool onTerminal_ = false;
    std::string terminal_;
    bool capturedOutput_ = true;
};

// The descriptors' targets of a running process that lie in this folder, with their sizes:
// what it is writing there, named or not ("/folder/#123 (deleted)").
std::vector<std::pair<std::string, long long>> filesOpenIn(pid_t pid, const std::string& folder);

} // namespace kj::test
