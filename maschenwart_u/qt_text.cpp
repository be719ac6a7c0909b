#include "maschenwart_u/qt_text.h"

#include "types/text.h"

namespace kj {

QString toQString(std::string_view bytes) {
    const std::u32string text = decodeText(bytes);
    return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace kj
