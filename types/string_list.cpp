/*
 * Holds the lines in a vector and answers case-blind lookups from an index beside them. The flag
 * indexed_ says whether that index matches the lines: appending extends a matching index, removal
 * invalidates it, and the next lookup rebuilds it from the vector.
 */
#include "types/string_list.h"

#include "types/checked.h"
#include "types/text.h"

namespace kj {

const std::string& TStringList::operator[](std::int32_t index) const {
    return at(lines_, index);
}

const std::string& TStringList::last() const {
    // An empty list gives position -1, which the checked access refuses.
    return at(lines_, count() - 1);
}

void TStringList::add(std::string line) {
    const std::int32_t position = count();
    checkedAdd(position, 1); // a list is numbered by signed 32-bit positions
    lines_.push_back(std::move(line));
    if (indexed_) {
        // If the index cannot take the line, the line goes again, so a failed add leaves the
        // list's lines as they were.
        try {
            index_.add(lines_.back());
        } catch (...) {
            lines_.pop_back();
            indexed_ = false; // rebuilt on the next lookup
            throw;
        }
    }
}

void TStringList::removeAt(std::int32_t index) {
    at(lines_, index);
    lines_.erase(lines_.begin() + index);
    indexed_ = false; // positions behind the removed line have moved
    index_.clear();
}

void TStringList::clear() {
    lines_.clear();
    index_.clear(); // still indexed: the index of an empty list is empty
}

std::int32_t TStringList::indexOf(std::string_view text) const {
    if (!indexed_) {
        index_.clear();
        for (const std::string& line : lines_) {
            index_.add(line);
        }
        // Set only after the loop: when an insertion throws, the next lookup clears the partial
        // index and starts over.
        indexed_ = true;
    }
    return index_.find(text);
}

std::string TStringList::text() const {
    std::string out;
    for (const std::string& line : lines_) {
        out.append(line).append("\r\n");
    }
    return out;
}

void TStringList::setText(std::string_view text) {
    clear();
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            add(std::string(text.substr(start, i - start)));
            // CR LF counts as one break: "a", CR, LF, LF, "b" gives the lines "a", "" and "b".
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < text.size()) {
        add(std::string(text.substr(start)));
    }
}

} // namespace kj
