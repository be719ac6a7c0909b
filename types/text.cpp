#include "types/text.h"

#include <unicase.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace kj {

namespace {

// Code page 1252 differs from Latin-1 only in 0x80..0x9F; its five unassigned bytes keep their
// own value, as the system's converter does.
constexpr std::array<char32_t, 32> Cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t fromCp1252(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) {
        return Cp1252High[byte - 0x80U];
    }
    return byte;
}

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0U) == 0x80U;
}

// Decodes one well-formed UTF-8 sequence at position i; returns its length, or 0 when the bytes
// there are not one (overlong forms, surrogates and values past U+10FFFF included).
std::size_t decodeUtf8(std::string_view bytes, std::size_t i, char32_t& codePoint) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80U) {
        codePoint = lead;
        return 1;
    }
    if ((lead & 0xE0U) == 0xC0U) {
        length = 2;
        minimum = 0x80;
        codePoint = lead & 0x1FU;
    } else if ((lead & 0xF0U) == 0xE0U) {
        length = 3;
        minimum = 0x800;
        codePoint = lead & 0x0FU;
    } else if ((lead & 0xF8U) == 0xF0U) {
        length = 4;
        minimum = 0x10000;
        codePoint = lead & 0x07U;
    } else {
        return 0;
    }
    if (bytes.size() - i < length) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(bytes[i + k]);
        if (!isContinuation(next)) {
            return 0;
        }
        codePoint = (codePoint << 6U) | (next & 0x3FU);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return 0;
    }
    return length;
}

// Hands the character that begins at byte i to sink (a valid UTF-8 sequence, else one code page
// 1252 byte) and tells where the next one begins.
template <typename Sink>
std::size_t sinkCharacterAt(std::string_view bytes, std::size_t i, Sink& sink) {
    char32_t codePoint = 0;
    const std::size_t length = decodeUtf8(bytes, i, codePoint);
    if (length == 0) {
        sink(fromCp1252(static_cast<unsigned char>(bytes[i])));
        return i + 1;
    }
    sink(codePoint);
    return i + length;
}

template <typename Sink> void forEachCodePoint(std::string_view bytes, Sink&& sink) {
    for (std::size_t i = 0; i < bytes.size();) {
        i = sinkCharacterAt(bytes, i, sink);
    }
}

// Writes the UTF-8 form of c to out, which has room for 4 bytes; returns its length.
std::size_t encodeUtf8(char32_t c, char* out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0U | (c >> 6U));
        out[1] = static_cast<char>(0x80U | (c & 0x3FU));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0U | (c >> 12U));
        out[1] = static_cast<char>(0x80U | ((c >> 6U) & 0x3FU));
        out[2] = static_cast<char>(0x80U | (c & 0x3FU));
        return 3;
    }
    out[0] = static_cast<char>(0xF0U | (c >> 18U));
    out[1] = static_cast<char>(0x80U | ((c >> 12U) & 0x3FU));
    out[2] = static_cast<char>(0x80U | ((c >> 6U) & 0x3FU));
    out[3] = static_cast<char>(0x80U | (c & 0x3FU));
    return 4;
}

void appendUtf8(std::string& out, char32_t c) {
    std::array<char, 4> bytes{};
    out.append(bytes.data(), encodeUtf8(c, bytes.data()));
}

// How many bytes at the end of bytes begin a UTF-8 sequence that the bytes end inside of: they
// are decoded only together with the bytes that follow them. A sequence that ends before them
// cannot reach into them, since they start with a lead byte.
std::size_t openTail(std::string_view bytes) {
    for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if (!isContinuation(byte)) {
            std::size_t length = 1;
            if ((byte & 0xE0U) == 0xC0U) {
                length = 2;
            } else if ((byte & 0xF0U) == 0xE0U) {
                length = 3;
            } else if ((byte & 0xF8U) == 0xF0U) {
                length = 4;
            }
            return length > back ? back : 0;
        }
    }
    return 0;
}

// The text as forEachCodePoint gives it, with runs of ASCII handed over whole to plain.
template <typename Sink, typename Plain>
void forEachRun(std::string_view bytes, Sink& sink, Plain& plain) {
    while (!bytes.empty()) {
        // Eight bytes at a time while none has its high bit set: traces are long and mostly ASCII.
        std::size_t run = 0;
        constexpr std::uint64_t HighBits = 0x8080808080808080U;
        while (bytes.size() - run >= 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes.data() + run, 8);
            if ((word & HighBits) != 0) {
                break;
            }
            run += 8;
        }
        while (run < bytes.size() && static_cast<unsigned char>(bytes[run]) < 0x80U) {
            ++run;
        }
        if (run > 0) {
            plain(bytes.substr(0, run));
            bytes.remove_prefix(run);
            continue;
        }
        char32_t codePoint = 0;
        const std::size_t length = decodeUtf8(bytes, 0, codePoint);
        if (length == 0) {
            sink(fromCp1252(static_cast<unsigned char>(bytes[0])));
            bytes.remove_prefix(1);
        } else {
            sink(codePoint);
            bytes.remove_prefix(length);
        }
    }
}

} // namespace

void TShownText::put(std::string_view block, const TOut& out) {
    std::array<char, 4> bytes{};
    const auto sink = [&](char32_t c) {
        out(std::string_view(bytes.data(), encodeUtf8(c, bytes.data())));
    };
    if (!carry_.empty()) {
        // A short block may not hold the rest of the sequence; it joins the carry.
        if (block.size() < 3) {
            carry_ += block;
            return;
        }
        // The joined bytes reach at least 3 past the carry: every sequence that starts in the
        // carry is decoded as in the whole text.
        const std::string joined = carry_ + std::string(block.substr(0, 3));
        std::size_t i = 0;
        while (i < carry_.size()) {
            i = sinkCharacterAt(joined, i, sink);
        }
        block.remove_prefix(i - carry_.size());
        carry_.clear();
    }
    const std::size_t tail = openTail(block);
    forEachRun(block.substr(0, block.size() - tail), sink, out);
    carry_ = block.substr(block.size() - tail);
}

void TShownText::finish(const TOut& out) {
    std::array<char, 4> bytes{};
    const auto sink = [&](char32_t c) {
        out(std::string_view(bytes.data(), encodeUtf8(c, bytes.data())));
    };
    forEachRun(std::string_view(carry_), sink, out);
    carry_.clear();
}

std::u32string decodeText(std::string_view bytes) {
    std::u32string text;
    text.reserve(bytes.size());
    forEachCodePoint(bytes, [&](char32_t c) { text.push_back(c); });
    return text;
}

std::string showText(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    forEachCodePoint(bytes, [&](char32_t c) { appendUtf8(out, c); });
    return out;
}

char32_t lowerCase(char32_t code) {
    // Capital I with dot above stays itself, as it did when Qt's QChar mapped the case; Unicode's
    // simple mapping makes it a plain "i", equal to the "i" of the Latin alphabet.
    constexpr char32_t CapitalIWithDot = 0x130;
    return code == CapitalIWithDot ? code : uc_tolower(code);
}

std::string caseBlindKey(std::string_view bytes) {
    std::string key;
    caseBlindKeyInto(key, bytes);
    return key;
}

void caseBlindKeyInto(std::string& key, std::string_view bytes) {
    // Most page names are plain ASCII; their Unicode lower case is the ASCII one.
    key.assign(bytes);
    for (char& c : key) {
        if (static_cast<unsigned char>(c) >= 0x80U) {
            key.clear();
            forEachCodePoint(bytes, [&](char32_t code) { appendUtf8(key, lowerCase(code)); });
            return;
        }
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
}

bool equalsCaseBlind(std::string_view a, std::string_view b) {
    return caseBlindKey(a) == caseBlindKey(b);
}

std::string lowerAscii(std::string_view bytes) {
    std::string out(bytes);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

} // namespace kj
