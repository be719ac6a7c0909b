/*
 * Draws random quotations from a list in which a line starting with a space names an author and
 * the lines below it are that author's quotations. A drawn line number is moved off an author line
 * if need be, then the list is searched upwards for the author, whose name becomes the title.
 */
#include "csm/quotations.h"

#include "platform/record_files.h"
#include "types/checked.h"
#include "types/error.h"

#include <chrono>
#include <memory>

namespace kj {

TQuotationSource::TQuotationSource(TStringList lines, std::uint32_t seed)
    : Quotations_(std::move(lines)), random_(seed) {}

// With draw set, random_ keeps its default seed and is not used.
TQuotationSource::TQuotationSource(TStringList lines, TDraw draw)
    : Quotations_(std::move(lines)), draw_(std::move(draw)) {}

TQuotationSource TQuotationSource::fromFile(const std::string& fileName, std::uint32_t seed) {
    TStringList lines;
    lines = readStringListFile(fileName);
    return TQuotationSource(std::move(lines), seed);
}

bool TQuotationSource::IsAuthorLine(std::int32_t i) const {
    // An empty line, which a well-formed file does not have, counts as a quotation line.
    const std::string& line = Quotations_[i];
    return !line.empty() && line.front() == ' ';
}

std::int32_t TQuotationSource::drawLine() {
    const std::int32_t count = Quotations_.count();
    if (draw_) {
        return draw_(count);
    }
    // The distribution requires its lower bound not to exceed its upper one, and an empty list
    // would give 0 to -1.
    if (count == 0) {
        throw errors::range(); // line 0 of an empty list
    }
    std::uniform_int_distribution<std::int32_t> uniform(0, count - 1);
    return uniform(random_);
}

TCitation TQuotationSource::PickCitation() {
    TCitation citation;
    std::int32_t r = drawLine();
    if (IsAuthorLine(r)) {
        r = checkedAdd(r, 1); // the author's first quotation; past the last line is a range error
    }
    citation.Text = Quotations_[r];
    // Without an author line at or above r, Text stays the bare quotation.
    for (std::int32_t a = r; a >= 0; --a) {
        if (IsAuthorLine(a)) {
            citation.Text.insert(0, Quotations_[a]);
            citation.Title = "Zitat von " + authorName(Quotations_[a]);
            break;
        }
    }
    return citation;
}

std::string authorName(const std::string& authorLine) {
    static constexpr std::string_view Open = "<B>";
    static constexpr std::string_view Close = "</B>";
    const std::size_t bold = authorLine.find(Open);
    const std::size_t skip = bold == std::string::npos ? 2 : bold + Open.size();
    // A line that ends at or before skip gives an empty name; substr would throw for a start past
    // the end.
    std::string name = skip >= authorLine.size() ? std::string() : authorLine.substr(skip);
    // Searched in the cut name, so a closing tag ahead of the opening one does not count.
    const std::size_t end = name.find(Close);
    if (end != std::string::npos) {
        name.resize(end);
    }
    return name;
}

std::uint32_t clockSeed() {
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    const auto bits = static_cast<std::uint64_t>(ticks);
    return static_cast<std::uint32_t>(bits ^ (bits >> 32U));
}

TQuotationSource startQuotationSource() {
    const std::uint32_t seed = clockSeed();
    return TQuotationSource::fromFile("zitate.html", seed);
}

} // namespace kj
