/*
 * Finds the first message option on the command line, closes the gap it leaves in argv, and shows
 * such a text in the error box.
 */
#include "maschenwart/notice.h"

#include "maschenwart_u/maschenwart_u.h"
#include "maschenwart_u/qt_text.h"
#include "types/error.h"
#include "types/messages.h"

#include <algorithm>
#include <string_view>

namespace kj {

namespace {
constexpr std::string_view NoticeOption = "--meldung";
} // namespace

std::optional<std::string> takeNotice(int& argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i] != NoticeOption) {
            continue;
        }
        if (i + 1 == argc) {
            throw TError(texts::optionNeedsValue(NoticeOption));
        }
        std::string text = argv[i + 1];
        // argv[argc] is the null pointer, which moves along.
        std::copy(argv + i + 2, argv + argc + 1, argv + i);
        // With argc 4 and the option at 1, argv[3] and the null pointer move to 1 and 2, and argc
        // becomes 2.
        argc -= 2;
        return text;
    }
    return std::nullopt;
}

void showNotice(TDialogs& dialogs, const std::string& text) {
    dialogs.showError(nullptr, toQString(text));
}

} // namespace kj
