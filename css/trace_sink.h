#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kj {

// Receives the trace of every structure search: beginSearch() when a search starts, its lines
// as they are made (one append() per line), endSearch() when it has its result. Each search
// replaces what the sink published for the one before.
class TraceSink {
public:
    virtual ~TraceSink() = default;
    virtual void beginSearch() = 0;
    virtual void append(std::string_view bytes) = 0;
    virtual void endSearch() = 0;
    // True once the sink keeps none of the lines that may still come in this search: from then
    // on the search may find its answer without making them.
    virtual bool full() const { return false; }
};

// The system clipboard as the search sees it: its whole content replaced by plain 8-bit text.
// Raises "Zwischenablage kann nicht geöffnet werden" (errors::clipboard()) when it cannot be
// opened.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(std::string_view bytes) = 0;
};

// Keeps the trace of the current search in memory, in chunks so that a long trace costs little
// more than its own bytes. Past the bound, further lines are dropped and the trace ends with
// CR LF "[Protokoll abgeschnitten]".
class MemoryTrace : public TraceSink {
public:
    static constexpr std::size_t DefaultBound = std::size_t{512} << 20U;
    static constexpr std::string_view CutMark = "\r\n[Protokoll abgeschnitten]";
    explicit MemoryTrace(std::size_t bound = DefaultBound);

    void beginSearch() override;
    // A line that would take the kept bytes past the bound is dropped, and so is every line
    // after it in the same search.
    void append(std::string_view bytes) override;
    void endSearch() override;

    std::string text() const;          // the trace, with the cut mark when it was cut
    std::size_t size() const;          // bytes of text()
    std::size_t reservedBytes() const; // memory held for the trace
    bool truncated() const { return truncated_; }
    bool full() const override { return truncated_; }

private:
    std::size_t bound_;
    std::vector<std::string> chunks_;
    std::size_t size_ = 0; // kept bytes, without the cut mark
    bool truncated_ = false;
};

// A memory trace that puts each finished search's trace on the clipboard.
class ClipboardTrace : public MemoryTrace {
public:
    explicit ClipboardTrace(Clipboard& clipboard, std::size_t bound = DefaultBound);
    void endSearch() override;

private:
    Clipboard& clipboard_;
};

// Streams each search's trace to a file, without bound; every search starts the file anew.
// No file is created until a search begins. A file that cannot be created or written raises
// "Datei %s kann nicht erstellt werden".
class FileTrace : public TraceSink {
public:
    explicit FileTrace(std::string fileName);
    FileTrace(const FileTrace&) = delete;
    FileTrace& operator=(const FileTrace&) = delete;
    ~FileTrace() override;

    void beginSearch() override;
    void append(std::string_view bytes) override;
    void endSearch() override; // the file is complete and closed when this returns

private:
    void open();
    void flush();
    void writeAll(std::string_view bytes);

    std::string fileName_;
    int fd_ = -1;
    std::string buffer_;
};

// Keeps nothing: for callers that need a search's result but not its trace.
class DiscardTrace : public TraceSink {
public:
    void beginSearch() override {}
    void append(std::string_view) override {}
    void endSearch() override {}
    bool full() const override { return true; }
};

} // namespace kj
