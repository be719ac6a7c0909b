#pragma once

#include "types/string_list.h"

#include <cstdint>
#include <functional>
#include <random>
#include <string>

namespace kj {

// One quotation drawn for a generated page.
struct TCitation {
    std::string Text;  // the author line directly followed by the quotation line
    std::string Title; // "Zitat von " and the author's name; empty without an author line
};

// The lines of a quotation file and the random generator that draws from them.
class TQuotationSource {
public:
    // Gives a line number in [0, lineCount); replaces the random generator where a test needs to
    // choose the drawn line.
    using TDraw = std::function<std::int32_t(std::int32_t lineCount)>;

    TQuotationSource(TStringList lines, std::uint32_t seed);
    TQuotationSource(TStringList lines, TDraw draw);
    // Loads the quotation file; "Datei %s kann nicht geöffnet werden" when it cannot be read.
    static TQuotationSource fromFile(const std::string& fileName, std::uint32_t seed);

    const TStringList& lines() const { return Quotations_; }
    bool IsAuthorLine(std::int32_t i) const; // checked index
    TCitation PickCitation();                // exactly one random draw

private:
    std::int32_t drawLine();

    TStringList Quotations_;
    std::mt19937 random_;
    TDraw draw_; // empty: draw from random_
};

// The author's name in an author line: from behind its first "<B>" to the first "</B>" after
// that; a line without "<B>" loses its first two characters instead.
std::string authorName(const std::string& authorLine);

// A seed taken from the clock.
std::uint32_t clockSeed();

// The window program's quotation source: "zitate.html" of the working directory, seeded from the
// clock. The program makes it before its window and keeps it until the window is gone.
TQuotationSource startQuotationSource();

} // namespace kj
