#include "support/run_cli.h"

#include "support/temp_dir.h"
#include "test_paths.h"

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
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

} // namespace

CliResult runCli(const std::vector<std::string>& arguments, const std::string& cwd,
                 ErrorOutput errorOutput) {
    // Output goes to files, so that a large output cannot block the child on a full pipe.
    TempDir capture;
    const std::string outName = capture.file("out");
    const std::string errName = capture.file("err");

    Descriptor master;
    Descriptor slave;
    if (errorOutput == ErrorOutput::Terminal) {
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

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outName.c_str(), O_WRONLY | O_CREAT, 0600);
    if (errorOutput == ErrorOutput::Terminal) {
        posix_spawn_file_actions_adddup2(&actions, slave.get(), 2);
        posix_spawn_file_actions_addclose(&actions, master.get());
    } else {
        posix_spawn_file_actions_addopen(&actions, 2, errName.c_str(), O_WRONLY | O_CREAT, 0600);
    }
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());

    std::vector<std::string> words{cliPath};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    pid_t child = 0;
    const int failed = posix_spawn(&child, cliPath, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        throw std::runtime_error("cannot start knotenjagd");
    }
    CliResult result;
    if (errorOutput == ErrorOutput::Terminal) {
        // Read while the child runs: a terminal holds only a few kilobytes.
        slave.reset();
        result.err = readTerminal(master.get());
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = readBytes(outName);
    if (errorOutput == ErrorOutput::File) {
        result.err = readBytes(errName);
    }
    return result;
}

} // namespace kj::test
