/*
 * Runs the command-line program as a child that a test can watch, signal and wait for. The
 * constructor prepares names, arguments and environment before the fork and hands startChild plain
 * pointers. Output lands in files under capture_ or comes through a pseudo-terminal, which
 * waitUntil and wait empty through readTerminal. wait reaps the child and sets pid_ to -1, so that
 * the destructor kills only a child nobody waited for.
 */
#include "robustness/child_process.h"

#include "support/child_start.h"
#include "support/temp_dir.h"
#include "test_paths.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace kj::test {

namespace {

namespace fs = std::filesystem;

// Between fork and exec only async-signal-safe calls.
// The test's environment with the setup's entries in place of those of the same names.
std::vector<std::string> environmentOf(const ChildSetup& setup) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view each(*entry);
        // The "=" stays in the name: a setup entry "AB=1" starts with "A" but not with "A=", so it
        // leaves the variable A alone.
        const std::string_view name = each.substr(0, each.find('=') + 1);
        const bool replaced =
            std::any_of(setup.Environment.begin(), setup.Environment.end(),
                        [&](const std::string& e) { return e.starts_with(name); });
        if (!replaced) {
            entries.emplace_back(each);
        }
    }
    entries.insert(entries.end(), setup.Environment.begin(), setup.Environment.end());
    return entries;
}

[[noreturn]] void startChild(const ChildSetup& setup, const char* outName, const char* errName,
                             int terminal, char* const* argv, char* const* environment) {
    enterChild(setup.Cwd.c_str(), errName, terminal);
    const int out = ::open(outName, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    requireInChild(out >= 0 && ::dup2(out, 1) == 1);
    closeInheritedDescriptors();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    // An ignored signal stays ignored across execve, and so does a blocked one, hence both the
    // actions and the mask are reset here.
    for (const int number : {SIGXFSZ, SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        requireInChild(::sigaction(number, &fallback, nullptr) == 0);
    }
    sigset_t none;
    sigemptyset(&none);
    requireInChild(::sigprocmask(SIG_SETMASK, &none, nullptr) == 0);
    if (setup.FileSizeLimit) {
        // Soft and hard limit are the same, so an unprivileged program cannot raise it again.
        const rlimit limit{*setup.FileSizeLimit, *setup.FileSizeLimit};
        requireInChild(::setrlimit(RLIMIT_FSIZE, &limit) == 0);
    }
    ::execve(cliPath, argv, environment);
    ::_exit(127);
}

} // namespace

Child::Child(const std::vector<std::string>& arguments, const ChildSetup& setup) {
    capturedOutput_ = setup.OutputFile.empty();
    const std::string outName =
        capturedOutput_ ? capture_->file("out")
                        : (setup.OutputFile.front() == '/' ? setup.OutputFile
                                                           : setup.Cwd + "/" + setup.OutputFile);
    const std::string errName = capture_->file("err");

    std::vector<std::string> words = commandLineOf(arguments);
    std::vector<char*> argv = execArguments(words);
    std::vector<std::string> entries = environmentOf(setup);
    std::vector<char*> environment = execArguments(entries);

    int slave = -1;
    onTerminal_ = setup.TerminalColumns > 0;
    if (onTerminal_) {
        termios raw{};
        ::cfmakeraw(&raw);
        winsize size{};
        size.ws_row = 24;
        size.ws_col = setup.TerminalColumns;
        if (::openpty(&master_, &slave, nullptr, &raw, &size) != 0) {
            throw std::runtime_error("cannot open a pseudo-terminal");
        }
        ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        startChild(setup, outName.c_str(), errName.c_str(), slave, argv.data(), environment.data());
    }
    // The parent must give up its copy of the slave end, or reading the master would never report
    // the end and wait() would loop forever.
    if (slave >= 0) {
        ::close(slave);
    }
    if (pid_ < 0) {
        throw std::runtime_error("cannot start knotenjagd");
    }
}

Child::~Child() {
    // SIGKILL also ends a stopped child, so the waitpid after it returns.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) {
        ::close(master_);
    }
}

void Child::readTerminal(std::chrono::milliseconds limit) {
    // Without a terminal the sleep keeps waitUntil from spinning.
    if (master_ < 0) {
        std::this_thread::sleep_for(limit);
        return;
    }
    pollfd ready{master_, POLLIN, 0};
    // A hangup also counts as ready, so the read below gets to see the closed end. A timeout or an
    // interrupted poll just returns, as the callers loop.
    if (::poll(&ready, 1, static_cast<int>(limit.count())) <= 0) {
        return;
    }
    char buffer[4096];
    const ssize_t got = ::read(master_, buffer, sizeof buffer);
    if (got > 0) {
        terminal_.append(buffer, static_cast<std::size_t>(got));
    } else if (got < 0 && errno != EINTR && errno != EAGAIN) {
        ::close(master_); // Linux answers EIO once no one holds the other end
        master_ = -1;
    } else if (got == 0) {
        ::close(master_);
        master_ = -1;
    }
}

bool Child::waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so a limit of 0 still tests it once and the bytes
    // of the last read count.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        readTerminal(std::chrono::milliseconds(5));
    }
    return true;
}

// Call it before wait(): afterwards pid_ is -1, which kill takes as every process it may signal.
void Child::signal(int number) const {
    ::kill(pid_, number);
}

CliResult Child::wait() {
    // The terminal is emptied before waitpid, since a child blocked on a full terminal would never
    // exit.
    while (master_ >= 0) {
        readTerminal(std::chrono::milliseconds(1000));
    }
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    CliResult result;
    // A child ended by SIGKILL (9) gives 137, as in a shell.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (capturedOutput_) {
        result.out = readBytes(capture_->file("out"));
    }
    result.err = onTerminal_ ? terminal_ : readBytes(capture_->file("err"));
    return result;
}

std::vector<std::pair<std::string, long long>> filesOpenIn(pid_t pid, const std::string& folder) {
    std::vector<std::pair<std::string, long long>> files;
    const std::string descriptors = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(descriptors, error)) {
        std::error_code linkError;
        const std::string target = fs::read_symlink(entry.path(), linkError).string();
        // The added "/" keeps "/tmp/outer/x" out of the folder "/tmp/out". Link targets are
        // absolute, so the folder must be too.
        if (linkError || !target.starts_with(folder + "/")) {
            continue;
        }
        struct stat info {};
        // Asks through the /proc entry, not the target's name, because a file without a name can
        // be reached only that way.
        if (::stat(entry.path().c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            files.emplace_back(target, static_cast<long long>(info.st_size));
        }
    }
    return files;
}

} // namespace kj::test
