#include "crawl/html_links.h"

#include <cstdint>
#include <gumbo.h>
#include <limits>
#include <optional>
#include <vector>

namespace kj {

namespace {

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool startsWithCaseBlind(std::string_view text, std::string_view lowerPrefix) {
    if (text.size() < lowerPrefix.size()) {
        return false;
    }
    for (std::size_t k = 0; k < lowerPrefix.size(); ++k) {
        if (lowerAscii(text[k]) != lowerPrefix[k]) {
            return false;
        }
    }
    return true;
}

bool endsWithCaseBlind(std::string_view text, std::string_view lowerSuffix) {
    return text.size() >= lowerSuffix.size() &&
           startsWithCaseBlind(text.substr(text.size() - lowerSuffix.size()), lowerSuffix);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    const char lower = lowerAscii(c);
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// The value of an attribute as the page spells it: decoded by the parser, unless the page's bytes
// are not UTF-8 there (the parser put U+FFFD in their place) and hold no character reference to
// decode.
std::string_view attributeValue(const GumboAttribute& attribute) {
    const std::string_view decoded = attribute.value;
    std::string_view original(attribute.original_value.data, attribute.original_value.length);
    if (decoded.find("\xEF\xBF\xBD") == std::string_view::npos ||
        original.find('&') != std::string_view::npos) {
        return decoded;
    }
    if (!original.empty() && (original.front() == '"' || original.front() == '\'')) {
        original.remove_prefix(1);
        if (!original.empty() && (original.back() == '"' || original.back() == '\'')) {
            original.remove_suffix(1);
        }
    }
    return original;
}

// What a reference names on this machine.
struct TTarget {
    enum class TKind : std::uint8_t {
        Elsewhere, // another host or scheme
        Nothing,   // only a fragment or a query: a place within the page itself
        Absolute,  // a name from the root of the file system
        Relative,  // a name relative to the base folder
    };
    TKind Kind = TKind::Elsewhere;
    std::string Path; // decoded; for Absolute beginning with "/"
};

TTarget targetOf(std::string_view value) {
    // Blanks at either end are dropped, tabs and line breaks within left out, as URLs are read.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!value.empty() && blank(value.front())) {
        value.remove_prefix(1);
    }
    while (!value.empty() && blank(value.back())) {
        value.remove_suffix(1);
    }
    std::string reference;
    for (const char c : value) {
        if (c == '#' || c == '?') {
            break;
        }
        if (c != '\t' && c != '\n' && c != '\r') {
            reference += c == '\\' ? '/' : c;
        }
    }
    TTarget target;
    std::string_view rest = reference;
    // A scheme: a letter, then letters, digits, "+", "-", ".", up to a colon.
    std::size_t colon = 0;
    if (!rest.empty() && isAsciiLetter(rest.front())) {
        colon = 1;
        while (colon < rest.size() &&
               (isAsciiLetter(rest[colon]) || (rest[colon] >= '0' && rest[colon] <= '9') ||
                rest[colon] == '+' || rest[colon] == '-' || rest[colon] == '.')) {
            ++colon;
        }
        colon = colon < rest.size() && rest[colon] == ':' ? colon : 0;
    }
    if (colon > 0) {
        if (!startsWithCaseBlind(rest, "file:")) {
            return target;
        }
        rest.remove_prefix(5);
        if (!rest.starts_with("//")) {
            return target;
        }
        rest.remove_prefix(2);
        const std::size_t hostEnd = std::min(rest.find('/'), rest.size());
        const std::string_view host = rest.substr(0, hostEnd);
        if (!host.empty() && !(host.size() == 9 && startsWithCaseBlind(host, "localhost"))) {
            return target;
        }
        rest.remove_prefix(hostEnd);
        if (rest.empty()) {
            return target; // the root folder is no page
        }
    } else if (rest.starts_with("//")) {
        return target;
    }
    target.Kind = rest.empty()            ? TTarget::TKind::Nothing
                  : rest.starts_with('/') ? TTarget::TKind::Absolute
                                          : TTarget::TKind::Relative;
    for (std::size_t k = 0; k < rest.size(); ++k) {
        const int high = k + 2 < rest.size() && rest[k] == '%' ? hexValue(rest[k + 1]) : -1;
        const int low = high >= 0 ? hexValue(rest[k + 2]) : -1;
        if (low >= 0) {
            target.Path += static_cast<char>(high * 16 + low);
            k += 2;
        } else {
            target.Path += rest[k];
        }
    }
    return target;
}

// The folder that a page's relative links are joined to, as its <base href> (resolved against
// the page's directory part) or the directory part itself says; none when they lead elsewhere.
std::optional<std::string> baseFolderOf(std::string_view baseHref, std::string_view base) {
    const TTarget target = targetOf(baseHref);
    std::string folder;
    switch (target.Kind) {
    case TTarget::TKind::Elsewhere:
        return std::nullopt;
    case TTarget::TKind::Nothing:
        return std::string(base);
    case TTarget::TKind::Absolute:
        folder = target.Path;
        break;
    case TTarget::TKind::Relative:
        folder = std::string(base) + target.Path;
        break;
    }
    folder.erase(folder.rfind('/') + 1); // its directory part; npos + 1 is 0
    return folder;
}

struct TGumboOutput {
    GumboOutput* Output;
    ~TGumboOutput() { gumbo_destroy_output(&kGumboDefaultOptions, Output); }
};

} // namespace

void forEachHtmlLink(std::string_view text, std::string_view base,
                     const std::function<void(std::string_view name)>& take) {
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0; // nothing here reads them
    if (text.size() > std::numeric_limits<unsigned int>::max()) {
        text = text.substr(0, std::numeric_limits<unsigned int>::max()); // past what gumbo counts
    }
    const TGumboOutput parsed{gumbo_parse_with_options(&options, text.data(), text.size())};

    // The document's <a href> values in document order, and its first <base href>, found with a
    // stack of its own: a page may nest elements deeper than the machine stack would go.
    std::vector<std::string_view> hrefs;
    std::optional<std::string_view> baseHref;
    std::vector<const GumboNode*> pending{parsed.Output->document};
    while (!pending.empty()) {
        const GumboNode* node = pending.back();
        pending.pop_back();
        const GumboVector* children = nullptr;
        if (node->type == GUMBO_NODE_DOCUMENT) {
            children = &node->v.document.children;
        } else if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) {
            const GumboElement& element = node->v.element;
            children = &element.children;
            const GumboAttribute* href = gumbo_get_attribute(&element.attributes, "href");
            if (href != nullptr && element.tag == GUMBO_TAG_A) {
                hrefs.push_back(attributeValue(*href));
            } else if (href != nullptr && element.tag == GUMBO_TAG_BASE && !baseHref) {
                baseHref = attributeValue(*href);
            }
        }
        if (children != nullptr) {
            for (unsigned int k = children->length; k > 0; --k) {
                pending.push_back(static_cast<const GumboNode*>(children->data[k - 1]));
            }
        }
    }

    const std::optional<std::string> folder =
        baseHref ? baseFolderOf(*baseHref, base) : std::optional<std::string>(base);
    if (!folder) {
        return;
    }
    std::string name;
    for (const std::string_view href : hrefs) {
        const TTarget target = targetOf(href);
        if (target.Kind == TTarget::TKind::Absolute) {
            name = target.Path;
        } else if (target.Kind == TTarget::TKind::Relative) {
            name.assign(*folder).append(target.Path);
        } else {
            continue;
        }
        if (endsWithCaseBlind(name, ".html") || endsWithCaseBlind(name, ".htm")) {
            take(name);
        }
    }
}

} // namespace kj
