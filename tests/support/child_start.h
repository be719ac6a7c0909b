#pragma once

#include <fcntl.h>
#include <unistd.h>

namespace kj::test {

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
