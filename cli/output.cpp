/*
 * Brings results and traces to standard output, or a result to a named file, and turns a failed
 * write into an exception. A write may only fill a buffer, so its failure can show as late as
 * flushOutput. The spooled trace holds its bytes back in a temporary file until publish, while the
 * streamed one passes them on at once.
 */
#include "cli/output.h"

#include "platform/safe_write.h"
#include "types/error.h"
#include "types/messages.h"

#include <array>
#include <csignal>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace kj::cli {

namespace {

TError outputFailed() {
    return TError(std::string(texts::OutputFailed));
}

} // namespace

void guardStandardStreams() {
    std::signal(SIGPIPE, SIG_IGN);
    // Standard output's stand-in is opened for reading only, so that writing to it fails as
    // writing to the closed stream would; the others are merely kept from being taken.
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) < 0) {
            const int standIn = ::open("/dev/null", fd == STDERR_FILENO ? O_WRONLY : O_RDONLY);
            if (standIn >= 0 && standIn != fd) {
                ::dup2(standIn, fd);
                ::close(standIn);
            }
        }
    }
}

void flushOutput() {
    std::cout.flush();
    // std::cout hands its bytes to stdout by default, so both are checked; ferror also finds a
    // failure from an earlier write.
    if (!std::cout || std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        throw outputFailed();
    }
}

void writeResult(const std::optional<std::string>& fileName, std::string_view bytes) {
    if (fileName) {
        writeFileBytes(*fileName, bytes);
        return;
    }
    if (!std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        throw outputFailed();
    }
}

void TStreamedTrace::append(std::string_view bytes) {
    if (!std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        throw outputFailed();
    }
}

void TStreamedTrace::endSearch() {
    flushOutput();
}

TSpooledTrace::~TSpooledTrace() {
    if (spool_ != nullptr) {
        std::fclose(spool_);
    }
}

// Reuses the file of the search before. Buffered bytes are flushed before the cut, or they would
// land in the emptied file later; without the rewind, a new trace after one of 500 bytes would
// start behind 500 zero bytes.
void TSpooledTrace::beginSearch() {
    finished_ = false;
    if (spool_ == nullptr) {
        spool_ = std::tmpfile();
    } else if (std::fflush(spool_) != 0 || ::ftruncate(::fileno(spool_), 0) != 0) {
        throw outputFailed();
    } else {
        std::rewind(spool_);
    }
    if (spool_ == nullptr) {
        throw outputFailed();
    }
}

void TSpooledTrace::append(std::string_view bytes) {
    if (spool_ == nullptr) {
        beginSearch(); // lines without a search of their own still start a trace
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), spool_) != bytes.size()) {
        throw outputFailed();
    }
}

// Makes the file even for a search without lines, so that finished_ set means spool_ is not null,
// which publish relies on.
void TSpooledTrace::endSearch() {
    if (spool_ == nullptr) {
        beginSearch();
    }
    finished_ = true;
}

void TSpooledTrace::publish() {
    if (!finished_) {
        return;
    }
    if (std::fflush(spool_) != 0) {
        throw outputFailed();
    }
    std::rewind(spool_);
    std::array<char, std::size_t{1} << 16U> block{};
    for (;;) {
        // A short read means the end or an error, told apart after the loop: 150000 bytes come as
        // 65536, 65536 and 18928.
        const std::size_t got = std::fread(block.data(), 1, block.size(), spool_);
        if (got > 0 && !std::cout.write(block.data(), static_cast<std::streamsize>(got))) {
            throw outputFailed();
        }
        if (got < block.size()) {
            break;
        }
    }
    if (std::ferror(spool_) != 0) {
        throw outputFailed();
    }
    flushOutput();
}

} // namespace kj::cli
