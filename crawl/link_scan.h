#pragma once

#include "types/string_list.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kj {

// The whole content of a page file; "Datei %s kann nicht geöffnet werden" when it cannot be read.
std::string ReadWholeFile(const std::string& fileName);

// The whole text of a page, or the file-open error.
using TPageReader = std::function<std::string(const std::string& fileName)>;

// In text order, every quoted value of an anchor tag after the body tag that is preceded by
// "href=", does not begin with "http://" and ends in ".html" or ".htm" (letters compared without
// regard to case), as views into text. One pass over the text; malformed text never fails.
std::vector<std::string_view> linkValues(std::string_view text);

// Which links of a page count.
enum class TLinkRules : std::uint8_t {
    // The exact rules of the link scanner (scanLinks).
    Exact,
    // The links as a browser reads the page (forEachHtmlLink), for sites that other people wrote.
    Html,
};

// The link acceptance of one page, with list as the page's list: for each link value in text
// order, the name base + value is passed over when the list holds it already (case-blind), asked
// of exists otherwise (a file-system call) and added to the list when it names a file.
void scanLinks(std::string_view text, std::string_view base, TStringList& list,
               const std::function<bool(const std::string&)>& exists);

// Reads the page file and appends its links, resolved against the page's directory, to list.
void CollectLinks(const std::string& fileName, TStringList& list);

} // namespace kj
