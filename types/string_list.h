#pragma once

#include "types/name_index.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kj {

// An ordered list of 8-bit strings. Lookups compare case-blind (caseBlindKey); an index of the
// keys is built on the first lookup and then kept up to date, so lists that are only appended to
// and searched answer in constant time, and lists never searched pay nothing.
class TStringList {
public:
    std::int32_t count() const { return static_cast<std::int32_t>(lines_.size()); }
    bool empty() const { return lines_.empty(); }
    const std::string& operator[](std::int32_t index) const; // checked
    const std::string& last() const;                         // checked
    const std::vector<std::string>& lines() const { return lines_; }

    void add(std::string line);
    void removeAt(std::int32_t index); // checked
    void clear();

    // The first position whose text equals the argument without regard to case, -1 if none.
    std::int32_t indexOf(std::string_view text) const;

    // Every line followed by CR LF.
    std::string text() const;
    // Replaces the lines by the text split at CR, LF or CR LF; a final line break adds no line.
    void setText(std::string_view text);

private:
    std::vector<std::string> lines_;
    mutable TNameIndex index_{TNameIndex::TCompare::CaseBlind};
    mutable bool indexed_ = false;
};

} // namespace kj
