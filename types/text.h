#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace kj {

// 8-bit text from files is shown to a person by one rule: every run of bytes that is valid UTF-8
// is read as UTF-8, every other byte as code page 1252.
std::u32string decodeText(std::string_view bytes);
std::string showText(std::string_view bytes); // as UTF-8
QString toQString(std::string_view bytes);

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
