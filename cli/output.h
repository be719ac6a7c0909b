#pragma once

#include "css/trace_sink.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace kj::cli {

// Makes failures of the standard streams visible: a write to a closed pipe fails instead of
// ending the program, and a standard stream that is closed gets a stand-in, so that no file
// the program opens takes its number. A closed standard output then fails on the first write.
void guardStandardStreams();

// Flushes standard output; when it could not be written (a full disk, a closed pipe, a closed
// stream) raises "Ausgabe kann nicht geschrieben werden".
void flushOutput();

// A command's whole result: to the file of -o where one is named (written as every file is, whole
// or not at all), else to standard output.
void writeResult(const std::optional<std::string>& fileName, std::string_view bytes);

// The trace of one search, streamed to standard output as it is made: for a caller that hands
// it only the search whose trace is wanted.
class TStreamedTrace : public TTraceSink {
public:
    void beginSearch() override {}
    void append(std::string_view bytes) override;
    void endSearch() override;
};

// Keeps each search's trace in an unnamed temporary file, each search replacing the one before;
// publish() copies the last finished trace to standard output. For a caller that cannot know
// in advance which search is the last.
class TSpooledTrace : public TTraceSink {
public:
    TSpooledTrace() = default;
    TSpooledTrace(const TSpooledTrace&) = delete;
    TSpooledTrace& operator=(const TSpooledTrace&) = delete;
    ~TSpooledTrace() override;

    void beginSearch() override;
    void append(std::string_view bytes) override;
    void endSearch() override;
    void publish(); // nothing when no search has finished

private:
    std::FILE* spool_ = nullptr;
    bool finished_ = false;
};

} // namespace kj::cli
