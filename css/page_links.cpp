/*
 * Numbers page names and keeps their links in one array, links_, where each page read owns the run
 * given by its start and count. Both gather, which reads ahead, and linksOf, which reads on
 * demand, go through scan. Its scanLinks call comes back to listed, exists and append, in that
 * order for a name, and they hand on what they learn in named_ and newAnsweredBy_.
 */
#include "css/page_links.h"

#include "css/page_queue.h"
#include "platform/file_reading.h"
#include "types/checked.h"
#include "types/error.h"

namespace kj {

std::int32_t TPageLinks::numberOf(const std::string& name) {
    const std::int32_t number = names_.find(name);
    return number != -1 ? number : add(name);
}

void TPageLinks::gather(std::int32_t number, std::int32_t newNames) {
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
                continue; // raised again by linksOf, where the crawl comes to the page
            }
        }
        scan(page, text, readAhead);
    }
    queue_ = nullptr;
}

std::span<const std::int32_t> TPageLinks::linksOf(std::int32_t number) {
    if (at(linksStart_, number) == NotRead) {
        const std::string& fileName = nameText(number);
        const std::string text =
            readPage_ != nullptr ? (*readPage_)(fileName) : ReadWholeFile(fileName);
        scan(number, text, std::nullopt);
    }
    // The span points into links_, so it holds only until the next scan, which may move the array.
    return std::span<const std::int32_t>(links_).subspan(at(linksStart_, number),
                                                         at(linksCount_, number));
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
    scanning_ = number;
    const std::size_t start = links_.size();
    scanLinks(text, base_, *this);
    // With 5 links stored and 3 found, start is 5 and count 3. A page without links gets a start
    // too, so linksOf does not read it again.
    at(linksStart_, number) = start;
    at(linksCount_, number) = static_cast<std::uint32_t>(links_.size() - start);
    progress_.step();
}

bool TPageLinks::listed(const std::string& name) {
    named_ = names_.find(name);
    return named_ != -1 && at(listedOn_, named_) == scanning_;
}

bool TPageLinks::exists(const std::string& name) {
    if (named_ != -1) {
        return existence_.isExistingFile(name, at(answeredBy_, named_));
    }
    newAnsweredBy_ = 0;
    return existence_.isExistingFile(name, newAnsweredBy_);
}

void TPageLinks::append(const std::string& name) {
    if (named_ == -1) {
        named_ = add(name);
        at(answeredBy_, named_) = newAnsweredBy_;
        // With newNames 2 and three new links, the third is still numbered and put on the row, but
        // not queued.
        if (queue_ != nullptr && newNames_ > 0) {
            --newNames_;
            queue_->push(named_, name);
        }
    }
    at(listedOn_, named_) = scanning_;
    links_.push_back(named_);
}

std::int32_t TPageLinks::add(std::string_view name) {
    const std::int32_t number = names_.add(name);
    answeredBy_.push_back(0);
    // -1 equals no page number, so a new name counts as listed nowhere.
    listedOn_.push_back(-1);
    linksStart_.push_back(NotRead);
    linksCount_.push_back(0);
    return number;
}

// The reference shows this name only until the next call, which overwrites the same string.
const std::string& TPageLinks::nameText(std::int32_t number) {
    nameText_.assign(name(number));
    return nameText_;
}

} // namespace kj
