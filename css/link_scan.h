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
void ForEachLinkValue(std::string_view text, const std::function<void(std::string_view)>& take);

// Appends to list, in text order, every page link of the page text: a quoted value of an anchor
// tag after the body tag, preceded by "href=", not beginning with "http://" and ending in ".html"
// or ".htm". Each link is appended as base + value when the list does not hold it yet (case-blind)
// and exists(name) says it names a file.
void ScanLinks(std::string_view text, std::string_view base, TStringList& list,
               const std::function<bool(const std::string&)>& exists);

// Reads the page file and appends its links, resolved against the page's directory, to list.
void CollectLinks(const std::string& fileName, TStringList& list);

} // namespace kj
