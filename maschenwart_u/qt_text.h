#pragma once

#include <QString>

#include <string_view>

namespace kj {

// 8-bit text as the window shows it, by the program's one text rule (showText).
QString toQString(std::string_view bytes);

// A caption as it is shown: without the marker "&" of its mnemonic letter ("&&" shows one "&").
QString shownCaption(const QString& caption);

} // namespace kj
