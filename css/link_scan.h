#pragma once

#include "types/string_list.h"

#include <functional>
#include <string>
#include <string_view>

namespace kj {

// The whole content of a page file; "Datei %s kann nicht geöffnet werden" when it cannot be read.
std::string ReadWholeFile(const std::string& fileName);

// Hands to take, in text order, every quoted value of an anchor tag after the body tag that is
// preceded by "href=", does not begin with "http://" and ends in ".html" or ".htm" (letters
// compared without regard to case). One pass over the text; malformed text never fails.
void forEachLinkValue(std::string_view text, const std::function<void(std::string_view)>& take);

// The link acceptance of one page, in text order, for every link value that forEachLinkValue
// finds: name := base + value; a name that listed(name) says is on the page's list already is
// passed over, and so is one for which exists(name) says it names no file (asked only for names
// not listed, since it costs a file-system call); every other name is handed to append.
void scanLinks(std::string_view text, std::string_view base,
               const std::function<bool(const std::string&)>& listed,
               const std::function<bool(const std::string&)>& exists,
               const std::function<void(const std::string&)>& append);

// The same with list as the page's list: a name is listed when the list holds it (case-blind), and
// append adds it to the list.
void scanLinks(std::string_view text, std::string_view base, TStringList& list,
               const std::function<bool(const std::string&)>& exists);

// Reads the page file and appends its links, resolved against the page's directory, to list.
void CollectLinks(const std::string& fileName, TStringList& list);

} // namespace kj
