#include "crawl/page_links.h"

#include "crawl/page_queue.h"
#include "platform/file_reading.h"
#include "types/checked.h"
#include "types/error.h"

#include <algorithm>
#include <cassert>
#include <limits>

namespace kj {

std::int32_t TPageLinks::numberOf(const std::string& name) {
    const std::int32_t number = names_.find(name);
    return number != -1 ? number : add(name);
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
    const std::vector<std::string_view> values = linkValues(text);
    // The names of a run of up to Run links are found at once, so that their cache misses
    // overlap; a page of any number of links holds only so many names at once.
    constexpr std::size_t Run = 256;
    for (std::size_t first = 0; first < values.size(); first += Run) {
        const std::size_t end = std::min(values.size(), first + Run);
        runNames_.clear();
        for (std::size_t k = first; k < end; ++k) {
            runNames_.append(base_).append(values[k]);
        }
        runViews_.clear();
        std::size_t nameStart = 0;
        for (std::size_t k = first; k < end; ++k) {
            const std::size_t length = base_.size() + values[k].size();
            runViews_.push_back(std::string_view(runNames_).substr(nameStart, length));
            nameStart += length;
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
