#include "crawl/page_links.h"

#include "crawl/html_links.h"
#include "crawl/lexical_path.h"
#include "crawl/page_queue.h"
#include "platform/file_reading.h"
#include "types/checked.h"
#include "types/error.h"

#include <algorithm>
#include <cassert>
#include <limits>

namespace kj {

std::int32_t TPageLinks::numberOf(const std::string& name) {
    const std::string spelt = lexicalPath(name, workingDirectory_);
    const std::int32_t number = names_.find(spelt);
    return number != -1 ? number : add(spelt);
}

void TPageLinks::gather(std::int32_t number, std::int32_t newNames) {
    assert(queue_ == nullptr && links_.empty() && "gathering runs once, before any page is read");
    TPageQueue queue;
    queue_ = &queue;
    newNames_ = newNames;
    queue.push(number, std::string(name(number)));
    std::string text;
    std::optional<TDirectoryLook> readAhead;
    while (!queue.empty()) {
        const std::int32_t page = queue.pop(text, readAhead);
        if (!readAhead) {
            try {
                text = ReadWholeFile(nameText(page));
            } catch (const TError&) {
                // Raised again by linksOf where the numbering comes to the page; gathering stops
                // here, so that the pages read by then are those gathered before this one and
                // those the numbering reads before it, not the rest of the site.
                break;
            }
        }
        scan(page, text, readAhead);
    }
    queue_ = nullptr;
    // The numbering that follows holds the crawl's most memory at once: what gathering keeps
    // takes no room beyond what it fills.
    links_.shrink_to_fit();
    byName_.shrink_to_fit();
    names_.shrinkToFit();
}

std::span<const std::int32_t> TPageLinks::linksOf(std::int32_t number) {
    if (at(byName_, number).LinksStart == NotRead) {
        const std::string& fileName = nameText(number);
        const std::string text =
            readPage_ != nullptr ? (*readPage_)(fileName) : ReadWholeFile(fileName);
        scan(number, text, std::nullopt);
    }
    const TName& page = at(byName_, number);
    return std::span<const std::int32_t>(links_).subspan(page.LinksStart, page.LinksCount);
}

void TPageLinks::scan(std::int32_t number, const std::string& text,
                      const std::optional<TDirectoryLook>& lookAfterRead) {
    // A copy: the names' bytes move while the page's links are added.
    base_.assign(directoryPart(name(number)));
    if (lookAfterRead) {
        existence_.newMoment(base_, *lookAfterRead);
    } else {
        existence_.newMoment();
    }
    const std::size_t start = links_.size();
    // The names of the page's links are prefix + value: the page's directory part and the link
    // values of the exact rules, or nothing and the whole names the HTML reading gives.
    std::string_view prefix = base_;
    std::vector<std::string_view> values;
    if (rules_ == TLinkRules::Html) {
        prefix = {};
        htmlNames_.clear();
        std::vector<std::size_t> ends;
        forEachHtmlLink(text, base_, [&](std::string_view name) {
            htmlNames_.append(name);
            ends.push_back(htmlNames_.size());
        });
        std::size_t nameStart = 0;
        for (const std::size_t end : ends) {
            values.push_back(std::string_view(htmlNames_).substr(nameStart, end - nameStart));
            nameStart = end;
        }
    } else {
        values = linkValues(text);
    }
    // The names of a run of up to Run links are found at once, so that their cache misses
    // overlap; a page of any number of links holds only so many names at once. A page is that of
    // the name's lexical spelling; most names are spelt so already and are taken as they are.
    constexpr std::size_t Run = 256;
    for (std::size_t first = 0; first < values.size(); first += Run) {
        const std::size_t end = std::min(values.size(), first + Run);
        runNames_.clear();
        runEnds_.clear();
        for (std::size_t k = first; k < end; ++k) {
            const std::size_t nameStart = runNames_.size();
            runNames_.append(prefix).append(at(values, k));
            const std::string_view name = std::string_view(runNames_).substr(nameStart);
            if (!isLexicalPath(name, workingDirectory_)) {
                const std::string spelt = lexicalPath(name, workingDirectory_);
                runNames_.resize(nameStart);
                runNames_.append(spelt);
            }
            runEnds_.push_back(runNames_.size());
        }
        runViews_.clear();
        std::size_t nameStart = 0;
        for (const std::size_t nameEnd : runEnds_) {
            runViews_.push_back(std::string_view(runNames_).substr(nameStart, nameEnd - nameStart));
            nameStart = nameEnd;
        }
        names_.find(runViews_, runNumbers_);
        for (const std::int32_t known : runNumbers_) {
            if (known != -1) {
                __builtin_prefetch(&at(byName_, known));
            }
        }
        for (std::size_t k = 0; k < runViews_.size(); ++k) {
            takeLink(number, runViews_[k], runNumbers_[k]);
        }
    }
    if (links_.size() - start > std::numeric_limits<std::uint32_t>::max()) {
        throw errors::overflow();
    }
    TName& page = at(byName_, number);
    page.LinksStart = start;
    page.LinksCount = static_cast<std::uint32_t>(links_.size() - start);
    progress_.step();
}

void TPageLinks::takeLink(std::int32_t page, std::string_view name, std::int32_t known) {
    // A name that was new when the run was looked up may have been added by a link before.
    std::int32_t number = known != -1 ? known : names_.find(name);
    if (number != -1 && at(byName_, number).ListedOn == page) {
        return;
    }
    nameText_.assign(name);
    std::uint64_t newAnsweredBy = 0;
    if (!existence_.isExistingFile(nameText_,
                                   number != -1 ? at(byName_, number).AnsweredBy : newAnsweredBy)) {
        return;
    }
    if (number == -1) {
        number = add(name);
        at(byName_, number).AnsweredBy = newAnsweredBy;
        if (queue_ != nullptr && newNames_ > 0) {
            --newNames_;
            queue_->push(number, nameText_);
        }
    }
    at(byName_, number).ListedOn = page;
    links_.push_back(number);
}

std::int32_t TPageLinks::add(std::string_view name) {
    const std::int32_t number = names_.add(name);
    byName_.emplace_back();
    return number;
}

const std::string& TPageLinks::nameText(std::int32_t number) {
    nameText_.assign(name(number));
    return nameText_;
}

} // namespace kj
