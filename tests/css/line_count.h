#pragma once

#include "css/trace_sink.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kj::test {

// Counts the lines of the current search and remembers the last, so that a test can see that
// the walk ran, and how far, without holding its whole trace. It says it keeps no lines: a walk
// runs on regardless, a search that may hand over hands over before its first line.
class TLineCount : public TTraceSink {
public:
    void beginSearch() override {
        lines_ = 0;
        last_.clear();
    }
    void append(std::string_view bytes) override {
        ++lines_;
        last_.assign(bytes);
    }
    void endSearch() override {}
    bool keepsLines() const override { return false; }

    std::size_t lines() const { return lines_; }
    const std::string& last() const { return last_; }

private:
    std::size_t lines_ = 0;
    std::string last_;
};

} // namespace kj::test
