#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kj {

// 8-bit text from files is shown to a person by one rule: every run of bytes that is valid UTF-8
// is read as UTF-8, every other byte as code page 1252.
std::u32string decodeText(std::string_view bytes);
std::string showText(std::string_view bytes); // as UTF-8

// The same rule for a text held in pieces, one after the other, that may split a character
// between two pieces: the byte count of the shown text as UTF-8, and the shown text written to
// out, which has room for exactly that many bytes. showPiecesInto releases each piece as soon as
// it has been read, so that a large text and its shown form need little more memory than one of
// them.
std::size_t shownSize(const std::vector<std::string>& pieces);
void showPiecesInto(std::vector<std::string>& pieces, char* out);

// Case-blind equality of the string lists: both sides decoded as above and mapped to lower case
// by Unicode's simple case mapping. Two texts are equal exactly when their keys are equal, so the
// key also serves as a hash key.
std::string caseBlindKey(std::string_view bytes);
// The same key written into a buffer that is reused, so that a key made per link or per lookup
// allocates nothing once the buffer is large enough.
void caseBlindKeyInto(std::string& key, std::string_view bytes);
bool equalsCaseBlind(std::string_view a, std::string_view b);

// Folds only the ASCII capitals A to Z; every other byte stays as it is.
std::string lowerAscii(std::string_view bytes);

} // namespace kj
