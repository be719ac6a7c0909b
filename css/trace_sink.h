#pragma once

#include "platform/memory_file.h"
#include "platform/safe_write.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kj {

// Receives the trace of every structure search: beginSearch() when a search starts, its lines
// as they are made (one append() per line), endSearch() when it has its result. Each search
// replaces what the sink published for the one before. How a search finds its answer is its
// caller's choice (TSearchMode), never the sink's.
class TTraceSink {
public:
    virtual ~TTraceSink() = default;
    virtual void beginSearch() = 0;
    virtual void append(std::string_view bytes) = 0;
    virtual void endSearch() = 0;
    // Whether the sink keeps the lines that may still come in this search. A search that hands
    // over to the decider once its trace is cut asks this; no other search does.
    virtual bool keepsLines() const { return true; }
};

// The system clipboard as the search sees it: its whole content replaced by plain 8-bit text,
// handed over as the memory file that holds it, so that a long text is never copied on the way.
// Raises "Zwischenablage kann nicht geöffnet werden" (errors::clipboard()) when it cannot be
// opened.
class TClipboard {
public:
    virtual ~TClipboard() = default;
    virtual void setText(TMemoryFile text) = 0;
    // A search begins that will replace the text: a clipboard may let the old text go now, so
    // that two long traces are not held at once.
    virtual void releaseText() {}
};

// Keeps the trace of the current search in memory, in a memory file: a long trace costs little
// more than its own bytes, and no page faults. Past the bound, further lines are dropped and the
// trace ends with CR LF "[Protokoll abgeschnitten]".
class TMemoryTrace : public TTraceSink {
public:
    static constexpr std::size_t DefaultBound = std::size_t{512} << 20U;
    static constexpr std::string_view CutMark = "\r\n[Protokoll abgeschnitten]";
    explicit TMemoryTrace(std::size_t bound = DefaultBound);

    void beginSearch() override;
    // A line that would take the kept bytes past the bound is dropped, and so is every line
    // after it in the same search.
    void append(std::string_view bytes) override;
    void endSearch() override;

    std::string text() const; // the trace, with the cut mark when it was cut
    // The bytes of text(); the trace is empty afterwards.
    TMemoryFile takeText();
    std::size_t size() const;          // bytes of text()
    std::size_t reservedBytes() const; // memory held for the trace
    bool truncated() const { return truncated_; }
    bool keepsLines() const override { return !truncated_; }

private:
    std::size_t bound_;
    TMemoryFile kept_; // without the cut mark
    bool truncated_ = false;
};

// A memory trace that puts each finished search's trace on the clipboard.
class TClipboardTrace : public TMemoryTrace {
public:
    explicit TClipboardTrace(TClipboard& clipboard, std::size_t bound = DefaultBound);
    void beginSearch() override;
    void endSearch() override;

private:
    TClipboard& clipboard_;
};

// Streams each search's trace to a file, without bound; every search starts the file anew. The
// trace grows under a temporary name and replaces the file when its search ends, so the file
// always holds one whole trace: none before the first search ends, and after a search that
// ended with an error the one before it. Writing follows TReplacingFile: a link at the name is
// replaced, a FIFO or directory there is refused, and a file that cannot be created or written
// raises "Datei %s kann nicht erstellt werden".
class TFileTrace : public TTraceSink {
public:
    explicit TFileTrace(std::string fileName);

    void beginSearch() override;
    void append(std::string_view bytes) override;
    void endSearch() override; // the file is complete and in place when this returns

private:
    void open();
    void flush();

    std::string fileName_;
    std::optional<TReplacingFile> file_;
    std::string buffer_;
};

// Keeps nothing: for callers that need a search's result but not its trace.
class TDiscardTrace : public TTraceSink {
public:
    void beginSearch() override {}
    void append(std::string_view) override {}
    void endSearch() override {}
    bool keepsLines() const override { return false; }
};

} // namespace kj
