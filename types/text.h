#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace kj {

// 8-bit text from files is shown to a person by one rule: every run of bytes that is valid UTF-8
// is read as UTF-8, every other byte as code page 1252.
std::u32string decodeText(std::string_view bytes);
std::string showText(std::string_view bytes); // as UTF-8

// The same rule for a text that comes in blocks, one after the other, that may split a character
// between two blocks: put() hands out the shown form (UTF-8) of a block as far as it is certain,
// in runs; the few bytes of a character that the block ends inside of wait for the blocks after
// it, and finish() hands out what is left at the end.
class TShownText {
public:
    using TOut = std::function<void(std::string_view)>;
    void put(std::string_view block, const TOut& out);
    void finish(const TOut& out);

private:
    std::string carry_; // the open tail of the blocks so far, at most a few bytes
};

// Unicode's simple lower case of one code point, from libunistring, so that the command line
// needs no Qt.
char32_t lowerCase(char32_t code);

// Case-blind equality of the string lists: both sides decoded as above and mapped to lower case
// by lowerCase. Two texts are equal exactly when their keys are equal, so the
// key also serves as a hash key.
std::string caseBlindKey(std::string_view bytes);
// The same key written into a buffer that is reused, so that a key made per link or per lookup
// allocates nothing once the buffer is large enough.
void caseBlindKeyInto(std::string& key, std::string_view bytes);
bool equalsCaseBlind(std::string_view a, std::string_view b);

// Folds only the ASCII capitals A to Z; every other byte stays as it is.
std::string lowerAscii(std::string_view bytes);

} // namespace kj
