#pragma once

#include <string>
#include <string_view>

namespace kj {

// The spelling of a page's name that tells one file from another: repeated "/" as one, "."
// components left out, each ".." taking away the component before it ("/.." is "/"; a relative
// name keeps the ".." it begins with), a final "/" kept; a name that comes to nothing is ".".
//
// Lexical, as a browser resolves a link against its page's address and a web server serves it:
// the links of a site are addresses, and "a/link/../b.html" means "a/b.html" to both, whatever
// "a/link" is on the disk. The system would resolve that name through the symbolic link's target
// instead ("a/link" standing for "t/sub" makes it "t/b.html"), which no reader of the site sees;
// so a page is named, read and tested for existence by this spelling, and a name that only the
// system's resolution finds is no page.
std::string lexicalPath(std::string_view name);

// Whether name is spelt as lexicalPath spells it, so that it can be taken as it is: the check
// that every link pays, a copy only for the few that need one.
bool isLexicalPath(std::string_view name);

// The same spelling of a name relative to the working directory whose absolute path is
// workingDirectory, with the ".." it begins with undone where the folders after them are the
// working directory's own: in /srv/html, "../html/x.html" is "x.html" and "../../srv/y/z.html"
// is "../y/z.html". So a name that leaves the folder and comes back is spelt as inside it, and
// a name that stays out keeps its ".." as written.
//
// The working directory's path is the system's (no symbolic link in it), and a leading ".." is
// resolved by the system from there: both spellings open the same file. Within the name the rule
// stays lexical, a symbolic folder in it included. A workingDirectory that is not absolute (the
// system could not tell it) undoes nothing.
std::string lexicalPath(std::string_view name, std::string_view workingDirectory);
bool isLexicalPath(std::string_view name, std::string_view workingDirectory);

} // namespace kj
