#include "maschenwart_u/qt_text.h"

#include "types/text.h"

namespace kj {

QString toQString(std::string_view bytes) {
    const std::u32string text = decodeText(bytes);
    return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
}

QString shownCaption(const QString& caption) {
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size()) {
            ++i;
        }
        shown.append(caption.at(i));
    }
    return shown;
}

} // namespace kj
