// Quotation files from anywhere: every draw gives the citation that the quotation rules give, or
// the range error when the drawn author line has no line after it; never a crash.
#include "csm/quotations.h"
#include "fuzz/fuzz_check.h"
#include "types/error.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

bool isAuthor(const std::string& line) {
    return !line.empty() && line[0] == ' ';
}

std::string referenceName(const std::string& line) {
    const std::size_t open = line.find("<B>");
    const std::size_t cut = open == std::string::npos ? 2 : open + 3;
    const std::string rest = cut >= line.size() ? std::string() : line.substr(cut);
    return rest.substr(0, rest.find("</B>"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    // The first three bytes choose the drawn lines, the rest is the quotation file.
    const std::uint8_t drawSeed = data[0];
    const int draws = 1 + data[1] % 4;
    kj::TStringList lines;
    lines.setText(std::string_view(reinterpret_cast<const char*>(data + 3), size - 3));
    const std::int32_t count = lines.count();

    std::int32_t drawn = -1;
    int calls = 0;
    kj::TQuotationSource source(lines, [&](std::int32_t lineCount) {
        FUZZ_CHECK(lineCount == count);
        ++calls;
        if (lineCount <= 0) {
            return 0; // no line to draw; the pick itself must refuse
        }
        drawn =
            static_cast<std::int32_t>((drawSeed + 37U * static_cast<unsigned>(calls) + data[2]) %
                                      static_cast<unsigned>(lineCount));
        return drawn;
    });

    for (int k = 0; k < draws; ++k) {
        const int callsBefore = calls;
        try {
            const kj::TCitation citation = source.PickCitation();
            FUZZ_CHECK(calls == callsBefore + 1);
            std::int32_t r = drawn;
            if (isAuthor(lines[r])) {
                ++r;
            }
            std::string text = lines[r];
            std::string title;
            for (std::int32_t a = r; a >= 0; --a) {
                if (isAuthor(lines[a])) {
                    text = lines[a] + text;
                    title = "Zitat von " + referenceName(lines[a]);
                    break;
                }
            }
            FUZZ_CHECK(citation.Text == text);
            FUZZ_CHECK(citation.Title == title);
        } catch (const kj::TError& error) {
            // Only an empty file, or a drawn last line that is an author line, fails.
            FUZZ_CHECK(std::string_view(error.what()) == "Fehler bei Bereichsprüfung");
            FUZZ_CHECK(count == 0 || (drawn == count - 1 && isAuthor(lines[drawn])));
        }
    }
    return 0;
}
