#pragma once

#include "types/string_list.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kj {

// The whole content of a page file; "Datei %s kann nicht geöffnet werden" when it cannot be read.
std::string ReadWholeFile(const std::string& fileName);

// Hands to take, in text order, every quoted value of an anchor tag after the body tag that is
// preceded by "href=", does not begin with "http://" and ends in ".html" or ".htm" (letters
// compared without regard to case). One pass over the text; malformed text never fails.
void forEachLinkValue(std::string_view text, const std::function<void(std::string_view)>& take);

// What scanLinks hands a page's links to. For each link value in text order, with
// name = base + value: first listed(name); if that is false, exists(name); if that is true,
// append(name); foresee is told the names of a run of links before their calls. The calls for one
// name are over before those for the next name begin, so a sink may keep what listed learnt of a
// name for exists and append. name lives only for the call.
class TLinkSink {
public:
    TLinkSink() = default;
    TLinkSink(const TLinkSink&) = delete;
    TLinkSink& operator=(const TLinkSink&) = delete;
    virtual ~TLinkSink() = default;
    // The names that the next calls are about, a run of links in their order, valid until
    // their calls are over: a sink may look them all up at once.
    virtual void foresee(const std::vector<std::string_view>& names) { (void)names; }
    // Whether the page's list holds name already: then it is passed over.
    virtual bool listed(const std::string& name) = 0;
    // Whether name names a file; asked only for names not listed, since it costs a file-system
    // call.
    virtual bool exists(const std::string& name) = 0;
    // A link of the page, listed from now on.
    virtual void append(const std::string& name) = 0;
};

// Hands the names of a page's links to a sink in runs of up to Batch names: the sink foresees
// each run at once, and a page of any number of links holds only so many names at once.
class TLinkRuns {
public:
    explicit TLinkRuns(TLinkSink& sink) : sink_(sink) {}
    // The next link's name: directory followed by value.
    void add(std::string_view directory, std::string_view value) {
        names_.append(directory).append(value);
        ends_.push_back(names_.size());
        if (ends_.size() == Batch) {
            finish();
        }
    }
    // Hands over the names added since the last run.
    void finish();

private:
    static constexpr std::size_t Batch = 256;
    TLinkSink& sink_;
    std::string names_;
    std::vector<std::size_t> ends_;
    std::vector<std::string_view> views_;
    std::string name_;
};

// The link acceptance of one page: every link value that forEachLinkValue finds, in text order,
// as base + value, to sink.
void scanLinks(std::string_view text, std::string_view base, TLinkSink& sink);

// The same with list as the page's list: a name is listed when the list holds it (case-blind), and
// append adds it to the list.
void scanLinks(std::string_view text, std::string_view base, TStringList& list,
               const std::function<bool(const std::string&)>& exists);

// Reads the page file and appends its links, resolved against the page's directory, to list.
void CollectLinks(const std::string& fileName, TStringList& list);

} // namespace kj
