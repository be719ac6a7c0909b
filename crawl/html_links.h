#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kj {

// The links of a page as a browser reads them, for sites that other people wrote: the text is
// parsed by an HTML5 parser (gumbo), so that comments, scripts and the quoting of attribute
// values mean what they mean in HTML. Every <a> element of the document with an href attribute
// counts, before the body too, in the order of the document. Its value, with character
// references decoded, ASCII blanks at either end dropped and tabs and line breaks within left
// out, loses its fragment ("#…") and its query ("?…"); its percent-escapes are decoded to bytes
// and "\" reads as "/". A value that comes to nothing (a link within the page) and one with a
// scheme or a host ("http:", "mailto:", "//host/…") other than a local file ("file:///…",
// "file://localhost/…") is left out, and so is every link of a page whose <base href> names
// another host. A value that begins with "/" is a name from the root of the file system; any
// other is joined to the folder of the page's first <base href> that names a local folder,
// resolved against base, else to base, the page's directory part. As with the exact rules, only
// names that end in ".html" or ".htm" (letters compared without regard to case) are handed on.
//
// Bytes that are not UTF-8 in a value without character references are kept as they stand, so
// that a page in code page 1252 still names its files; a parser reading UTF-8 would replace them.
//
// take receives each name in document order, as often as it stands there; name lives only for
// the call. Malformed text never fails.
void forEachHtmlLink(std::string_view text, std::string_view base,
                     const std::function<void(std::string_view name)>& take);

} // namespace kj
