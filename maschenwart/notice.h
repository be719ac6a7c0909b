#pragma once

#include <optional>
#include <string>

namespace kj {

class TDialogs;

// "maschenwart --meldung TEXT" shows TEXT in a message window and ends, without a working folder:
// the desktop menu's launcher says its errors so, as nobody reads its standard error.
// Takes the option and its text out of the arguments, before Qt reads them (a text may look like
// one of Qt's options), and returns the text; nothing when the call asks for no message. Throws
// TError when the text is missing.
std::optional<std::string> takeNotice(int& argc, char* argv[]);

// The error box with the text, shown by the program's text rule; returns once it is closed.
void showNotice(TDialogs& dialogs, const std::string& text);

} // namespace kj
