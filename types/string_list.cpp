#include "types/string_list.h"

#include "types/checked.h"
#include "types/file_access.h"
#include "types/text.h"

namespace kj {

const std::string& TStringList::operator[](std::int32_t index) const {
    return at(lines_, index);
}

const std::string& TStringList::last() const {
    return at(lines_, count() - 1);
}

void TStringList::add(std::string line) {
    const std::int32_t position = count();
    checkedAdd(position, 1); // a list is numbered by signed 32-bit positions
    if (indexed_) {
        index_.try_emplace(caseBlindKey(line), position);
    }
    lines_.push_back(std::move(line));
}

void TStringList::removeAt(std::int32_t index) {
    at(lines_, index);
    lines_.erase(lines_.begin() + index);
    indexed_ = false; // positions behind the removed line have moved
    index_.clear();
}

void TStringList::clear() {
    lines_.clear();
    index_.clear();
}

std::int32_t TStringList::indexOf(std::string_view text) const {
    if (!indexed_) {
        index_.clear();
        for (std::int32_t i = 0; i < count(); ++i) {
            index_.try_emplace(caseBlindKey(lines_[static_cast<std::size_t>(i)]), i);
        }
        indexed_ = true;
    }
    const auto found = index_.find(caseBlindKey(text));
    return found == index_.end() ? -1 : found->second;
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

void TStringList::loadFromFile(const std::string& fileName) {
    setText(readFileBytes(fileName));
}

} // namespace kj
