#include "crawl/page_links.h"

#include "crawl/html_links.h"
#include "crawl/lexical_path.h"
#include "crawl/page_queue.h"
#include "platform/file_reading.h"
#include "types/checked.h"
#include "types/error.h"

#include <limits>

namespace kj {

std::int32_t TPageLinks::numberOf(const std::string& name) {
    const std::string spelt = lexicalPath(name);
    const std::int32_t number = names_.find(spelt);
    return number != -1 ? number : add(spelt);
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
    scanning_ = number;
    const std::size_t start = links_.size();
    if (rules_ == TLinkRules::Html) {
        scanHtmlLinks(text, base_, *this);
    } else {
        scanLinks(text, base_, *this);
    }
    if (links_.size() - start > std::numeric_limits<std::uint32_t>::max()) {
        throw errors::overflow();
    }
    TName& page = at(byName_, number);
    page.LinksStart = start;
    page.LinksCount = static_cast<std::uint32_t>(links_.size() - start);
    progress_.step();
}

void TPageLinks::foresee(const std::vector<std::string_view>& names) {
    // The pages of the names are those of their lexical spellings; most names are spelt so
    // already and are taken as they are.
    respelt_.clear();
    std::vector<std::size_t>& ends = respeltEnds_;
    ends.clear();
    for (const std::string_view name : names) {
        if (!isLexicalPath(name)) {
            respelt_.append(lexicalPath(name));
        }
        ends.push_back(respelt_.size());
    }
    spelt_.clear();
    std::size_t start = 0;
    for (std::size_t k = 0; k < names.size(); ++k) {
        spelt_.push_back(at(ends, k) == start
                             ? at(names, k)
                             : std::string_view(respelt_).substr(start, at(ends, k) - start));
        start = at(ends, k);
    }
    names_.find(spelt_, linkNumbers_);
    for (const std::int32_t number : linkNumbers_) {
        if (number != -1) {
            __builtin_prefetch(&at(byName_, number));
        }
    }
    linksTaken_ = 0;
}

bool TPageLinks::listed(const std::string& name) {
    (void)name; // spelt as foreseen
    // The links come in the order foreseen; a name that was new then may have been added by a
    // link before.
    spelling_.assign(at(spelt_, linksTaken_));
    named_ = at(linkNumbers_, linksTaken_++);
    if (named_ == -1) {
        named_ = names_.find(spelling_);
    }
    return named_ != -1 && at(byName_, named_).ListedOn == scanning_;
}

bool TPageLinks::exists(const std::string& name) {
    (void)name;
    if (named_ != -1) {
        return existence_.isExistingFile(spelling_, at(byName_, named_).AnsweredBy);
    }
    newAnsweredBy_ = 0;
    return existence_.isExistingFile(spelling_, newAnsweredBy_);
}

void TPageLinks::append(const std::string& name) {
    (void)name;
    if (named_ == -1) {
        named_ = add(spelling_);
        at(byName_, named_).AnsweredBy = newAnsweredBy_;
        if (queue_ != nullptr && newNames_ > 0) {
            --newNames_;
            queue_->push(named_, spelling_);
        }
    }
    at(byName_, named_).ListedOn = scanning_;
    links_.push_back(named_);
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
