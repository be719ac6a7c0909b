// Page text from anywhere: the scanner never fails, takes exactly the values that a plain reading
// of the link rules takes, and lists each existing name once.
#include "crawl/link_scan.h"
#include "fuzz/fuzz_check.h"
#include "types/text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool sameLetters(std::string_view text, std::size_t at, std::string_view lower) {
    return at <= text.size() && text.size() - at >= lower.size() &&
           kj::lowerAscii(text.substr(at, lower.size())) == lower;
}

// The link rules read literally, one character at a time: the reference the scanner must match.
std::vector<std::string> referenceValues(std::string_view text) {
    std::vector<std::string> values;
    bool body = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] != '<') {
            ++pos;
            continue;
        }
        const std::size_t p = pos + 1;
        bool anchor = false;
        if (p < text.size() && text[p] == '/') {
        } else if (!body) {
            body = sameLetters(text, p, "body") && p + 4 < text.size() &&
                   (text[p + 4] == '>' || text[p + 4] == ' ');
        } else {
            anchor = sameLetters(text, p, "a ");
        }
        std::size_t i = p;
        while (i < text.size() && text[i] != '>') {
            if (text[i] != '"' && text[i] != '\'') {
                ++i;
                continue;
            }
            std::size_t end = text.find(text[i], i + 1);
            if (end == std::string_view::npos) {
                end = text.size();
            }
            const std::string_view value = text.substr(i + 1, end - i - 1);
            const std::string lower = kj::lowerAscii(value);
            if (anchor && i >= 5 && sameLetters(text, i - 5, "href=") &&
                !lower.starts_with("http://") &&
                (lower.ends_with(".html") || lower.ends_with(".htm"))) {
                values.emplace_back(value);
            }
            i = end + 1;
        }
        pos = i + 1;
    }
    return values;
}

// A stand-in for the file system: a name exists when its bytes add up to an even number.
bool exists(const std::string& name) {
    unsigned sum = 0;
    for (const char c : name) {
        sum += static_cast<unsigned char>(c);
    }
    return sum % 2 == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const std::vector<std::string_view> values = kj::linkValues(text);
    const std::vector<std::string> taken(values.begin(), values.end());
    FUZZ_CHECK(taken == referenceValues(text));

    const std::string base = "dir/";
    kj::TStringList list;
    kj::scanLinks(text, base, list, exists);
    std::size_t next = 0;
    for (const std::string& value : taken) {
        const std::string name = base + value;
        const std::int32_t found = list.indexOf(name);
        if (!exists(name)) {
            continue;
        }
        // Every existing name is listed, in the order of its first appearance.
        FUZZ_CHECK(found >= 0);
        if (static_cast<std::size_t>(found) == next) {
            FUZZ_CHECK(list[found] == name);
            ++next;
        }
    }
    FUZZ_CHECK(next == static_cast<std::size_t>(list.count()));
    for (std::int32_t i = 0; i < list.count(); ++i) {
        FUZZ_CHECK(exists(list[i]) && list.indexOf(list[i]) == i);
    }

    const std::int32_t before = list.count();
    kj::scanLinks(text, base, list, exists);
    FUZZ_CHECK(list.count() == before);
    return 0;
}
