#include "crawl/link_scan.h"

#include "platform/file_reading.h"

#include <cstring>

namespace kj {

namespace {

// Whether text holds pattern at position, the letters A-Z and a-z compared without regard to
// case; pattern is written in lower case. Past the end of the text nothing matches.
bool matchesAt(std::string_view text, std::size_t position, std::string_view pattern) {
    if (position > text.size() || text.size() - position < pattern.size()) {
        return false;
    }
    for (std::size_t k = 0; k < pattern.size(); ++k) {
        char c = text[position + k];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != pattern[k]) {
            return false;
        }
    }
    return true;
}

bool endsWith(std::string_view text, std::string_view lowerSuffix) {
    return text.size() >= lowerSuffix.size() &&
           matchesAt(text, text.size() - lowerSuffix.size(), lowerSuffix);
}

// The value stands between the quotes; openQuote is the position of the opening one.
bool isPageLink(std::string_view text, std::size_t openQuote, std::string_view value) {
    return openQuote >= 5 && matchesAt(text, openQuote - 5, "href=") &&
           !matchesAt(value, 0, "http://") && (endsWith(value, ".html") || endsWith(value, ".htm"));
}

} // namespace

std::string ReadWholeFile(const std::string& fileName) {
    return readFileBytes(fileName);
}

std::vector<std::string_view> linkValues(std::string_view text) {
    std::vector<std::string_view> values;
    const std::size_t n = text.size();
    const char* data = text.data();
    bool inBody = false;
    std::size_t position = 0;
    while (position < n) {
        const void* open = std::memchr(data + position, '<', n - position);
        if (open == nullptr) {
            return values;
        }
        const std::size_t p = static_cast<std::size_t>(static_cast<const char*>(open) - data) + 1;
        bool anchor = false;
        if (p < n && data[p] == '/') {
            // a closing tag is tested for nothing, not even a closing body tag
        } else if (!inBody) {
            inBody = matchesAt(text, p, "body") && p + 4 < n &&
                     (data[p + 4] == '>' || data[p + 4] == ' ');
        } else {
            anchor = matchesAt(text, p, "a ");
        }

        // The rest of the tag: "<" means nothing here, and a quoted value may hold ">".
        std::size_t i = p;
        for (;;) {
            while (i < n && data[i] != '>' && data[i] != '"' && data[i] != '\'') {
                ++i;
            }
            if (i >= n) {
                return values; // the tag is still open at the end of the text
            }
            if (data[i] == '>') {
                position = i + 1;
                break;
            }
            const std::size_t openQuote = i;
            const void* close = std::memchr(data + i + 1, data[i], n - i - 1);
            const std::size_t end =
                close == nullptr ? n
                                 : static_cast<std::size_t>(static_cast<const char*>(close) - data);
            if (anchor) {
                const std::string_view value = text.substr(openQuote + 1, end - openQuote - 1);
                if (isPageLink(text, openQuote, value)) {
                    values.push_back(value);
                }
            }
            if (close == nullptr) {
                return values; // the value runs to the end of the text
            }
            i = end + 1;
        }
    }
    return values;
}

void scanLinks(std::string_view text, std::string_view base, TStringList& list,
               const std::function<bool(const std::string&)>& exists) {
    std::string name;
    for (const std::string_view value : linkValues(text)) {
        name.assign(base).append(value);
        if (list.indexOf(name) == -1 && exists(name)) {
            list.add(name);
        }
    }
}

void CollectLinks(const std::string& fileName, TStringList& list) {
    const std::string_view base = directoryPart(fileName);
    const std::string text = ReadWholeFile(fileName);
    scanLinks(text, base, list, isExistingFile);
}

} // namespace kj
