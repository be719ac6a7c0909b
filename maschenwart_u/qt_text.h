#pragma once

#include <QString>

#include <string_view>

namespace kj {

// 8-bit text as the window shows it, by the program's one text rule (showText).
QString toQString(std::string_view bytes);

} // namespace kj
