#pragma once

#include "test_paths.h"

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace kj::test {

// The command line's words, the program first: the arguments execve takes are made of them.
inline std::vector<std::string> commandLineOf(const std::vector<std::string>& arguments) {
    std::vector<std::string> words{cliPath};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return words;
}

// The words as execve takes them, ending in a null pointer; they point into words.
inline std::vector<char*> execArguments(std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    return argv;
}

// What a child does between fork and exec, in async-signal-safe calls only. A failure ends it
// with 127, which its parent reads as a program that could not be started.
inline void requireInChild(bool ok) {
    if (!ok) {
        ::_exit(127);
    }
}

// Enters cwd, reads standard input from /dev/null and writes standard error to terminal (the
// program end of a pseudo-terminal), or to the file errName where terminal is -1.
inline void enterChild(const char* cwd, const char* errName, int terminal) {
    requireInChild(::chdir(cwd) == 0);
    const int in = ::open("/dev/null", O_RDONLY);
    requireInChild(in >= 0 && ::dup2(in, 0) == 0);
    const int err = terminal >= 0 ? terminal : ::open(errName, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    requireInChild(err >= 0 && ::dup2(err, 2) == 2);
}

// Closes what the child inherited beyond standard input, output and error.
inline void closeInheritedDescriptors() {
    for (int fd = 3; fd < 64; ++fd) {
        ::close(fd);
    }
}

} // namespace kj::test
