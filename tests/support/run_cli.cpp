#include "support/run_cli.h"

#include "support/child_start.h"
#include "support/temp_dir.h"
#include "test_paths.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <stdexcept>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char** environ;

namespace kj::test {

namespace {

// Closes a descriptor when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { reset(); }
    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_;
};

// Everything the other end of the pseudo-terminal wrote, up to the closing of its last copy.
std::string readTerminal(int master) {
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got > 0) {
            bytes.append(buffer, static_cast<std::size_t>(got));
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            return bytes; // Linux answers EIO once no one holds the other end
        }
    }
}

// Between fork and exec only async-signal-safe calls. terminal is the pseudo-terminal's program
// end for standard error, -1 for the file errName.
[[noreturn]] void startChild(const CliSetup& setup, const char* outName, const char* errName,
                             int terminal, int pipeWriteEnd, char* const* argv) {
    enterChild(setup.cwd.c_str(), errName, terminal);
    switch (setup.output) {
    case CliOutput::Captured:
    case CliOutput::DevFull: {
        const int out = setup.output == CliOutput::Captured
                            ? ::open(outName, O_WRONLY | O_CREAT | O_TRUNC, 0600)
                            : ::open("/dev/full", O_WRONLY);
        requireInChild(out >= 0 && ::dup2(out, 1) == 1);
        break;
    }
    case CliOutput::Closed:
        ::close(1);
        break;
    case CliOutput::BrokenPipe:
        requireInChild(::dup2(pipeWriteEnd, 1) == 1);
        break;
    }
    closeInheritedDescriptors();
    if (setup.fileSizeLimit) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        requireInChild(::sigaction(SIGXFSZ, &ignore, nullptr) == 0); // kept across exec
        const rlimit limit{*setup.fileSizeLimit, *setup.fileSizeLimit};
        requireInChild(::setrlimit(RLIMIT_FSIZE, &limit) == 0);
    }
    if (setup.addressSpaceLimit) {
        const rlimit limit{*setup.addressSpaceLimit, *setup.addressSpaceLimit};
        requireInChild(::setrlimit(RLIMIT_AS, &limit) == 0);
    }
    if (setup.timeoutSeconds > 0) {
        ::alarm(setup.timeoutSeconds); // kept across exec
    }
    ::execve(cliPath, argv, environ);
    ::_exit(127);
}

} // namespace

CliResult runCli(const std::vector<std::string>& arguments, const std::string& cwd,
                 ErrorOutput errorOutput) {
    CliSetup setup;
    setup.cwd = cwd;
    setup.errorOutput = errorOutput;
    return runCli(arguments, setup);
}

CliResult runCli(const std::vector<std::string>& arguments, const CliSetup& setup) {
    // Output goes to files, so that a large output cannot block the child on a full pipe.
    TempDir capture;
    const std::string outName = capture.file("out");
    const std::string errName = capture.file("err");

    std::vector<std::string> words = commandLineOf(arguments);
    std::vector<char*> argv = execArguments(words);

    Descriptor master;
    Descriptor slave;
    if (setup.errorOutput == ErrorOutput::Terminal) {
        int masterFd = -1;
        int slaveFd = -1;
        termios raw{};
        ::cfmakeraw(&raw);
        if (::openpty(&masterFd, &slaveFd, nullptr, &raw, nullptr) != 0) {
            throw std::runtime_error("cannot open a pseudo-terminal");
        }
        master.reset(masterFd);
        slave.reset(slaveFd);
    }

    int pipeEnds[2] = {-1, -1};
    if (setup.output == CliOutput::BrokenPipe) {
        if (::pipe(pipeEnds) != 0) {
            throw std::runtime_error("cannot make a pipe");
        }
        ::close(pipeEnds[0]); // nobody will read
    }
    const pid_t child = ::fork();
    if (child == 0) {
        startChild(setup, outName.c_str(), errName.c_str(), slave.get(), pipeEnds[1], argv.data());
    }
    if (pipeEnds[1] >= 0) {
        ::close(pipeEnds[1]);
    }
    if (child < 0) {
        throw std::runtime_error("cannot start knotenjagd");
    }
    CliResult result;
    if (setup.errorOutput == ErrorOutput::Terminal) {
        // Read while the child runs: a terminal holds only a few kilobytes.
        slave.reset();
        result.err = readTerminal(master.get());
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (setup.output == CliOutput::Captured) {
        result.out = readBytes(outName);
    }
    if (setup.errorOutput == ErrorOutput::File) {
        result.err = readBytes(errName);
    }
    return result;
}

} // namespace kj::test
