/*
 * Splits a command's words into options and positional words, and turns single words into checked
 * numbers. A word that breaks a rule ends in a TUsageError carrying the message to show.
 * splitWords knows options just by name and by whether they take a value, so the template
 * parseCall can bind its results to the command's fields afterwards. The number readers build on
 * decimalArgument, which reports malformed text as an empty result and leaves the error to its
 * callers.
 */
#include "cli/args.h"

#include "types/messages.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace kj::cli {

namespace detail {

// Words are judged from left to right, so an unknown option before "--help" throws, while whatever
// follows "--help" is not looked at. On an answer or an error, given and positional may be partly
// filled.
std::optional<TAnswer> splitWords(const std::vector<std::string>& words,
                                  std::span<const TOptionName> options, std::vector<TGiven>& given,
                                  std::vector<std::string>& positional) {
    const auto find = [&options](std::string_view name, bool takesValue) {
        const auto found = std::find_if(options.begin(), options.end(), [&](const auto& option) {
            return option.Name == name && option.TakesValue == takesValue;
        });
        return found == options.end() ? std::nullopt
                                      : std::optional(std::size_t(found - options.begin()));
    };
    bool onlyPositional = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // A lone "-" counts as positional here.
        if (onlyPositional || !word.starts_with("-") || word == "-") {
            positional.push_back(word);
            continue;
        }
        if (word == "--help" || word == "-h" || word == "--version") {
            return word == "--version" ? TAnswer::Version : TAnswer::Help;
        }
        if (word == "--") {
            onlyPositional = true;
            continue;
        }
        const std::size_t equals = word.find('=');
        const std::string name = word.substr(0, equals);
        // A flag written with "=" fails this test and, having no valued namesake, is reported as
        // unknown with its whole word.
        if (const auto flag = find(name, false); flag && equals == std::string::npos) {
            given.push_back({*flag, {}});
        } else if (const auto valued = find(name, true)) {
            if (equals != std::string::npos) {
                given.push_back({*valued, word.substr(equals + 1)});
            } else if (i + 1 < words.size()) {
                // The next word is taken whatever it looks like, so "-5", "-" or even "--help" can
                // be a value.
                given.push_back({*valued, words[++i]});
            } else {
                throw TUsageError(texts::optionNeedsValue(name));
            }
        } else {
            throw TUsageError(texts::unknownOption(word));
        }
    }
    return std::nullopt;
}

} // namespace detail

const std::vector<std::string>& countChecked(const std::vector<std::string>& words, std::size_t min,
                                             std::size_t max) {
    if (words.size() < min) {
        throw TUsageError(std::string(texts::TooFewArguments));
    }
    if (words.size() > max) {
        throw TUsageError(std::string(texts::TooManyArguments));
    }
    return words;
}

std::optional<std::int64_t> decimalArgument(std::string_view word) {
    std::size_t digits = word.starts_with('-') || word.starts_with('+') ? 1 : 0;
    if (digits == word.size() ||
        word.find_first_not_of("0123456789", digits) != std::string::npos) {
        return std::nullopt;
    }
    constexpr std::int64_t Largest = std::numeric_limits<std::int64_t>::max();
    std::int64_t magnitude = 0;
    for (; digits < word.size(); ++digits) {
        const std::int64_t digit = word[digits] - '0';
        // Testing before multiplying avoids signed overflow. Once at Largest the magnitude stays
        // there, as Largest exceeds (Largest - digit) / 10 for every digit.
        magnitude = magnitude > (Largest - digit) / 10 ? Largest : magnitude * 10 + digit;
    }
    // Negating cannot overflow, since the lowest result is -Largest, one above the 64-bit minimum.
    return word.starts_with('-') ? -magnitude : magnitude;
}

std::int32_t intArgument(const std::string& word, std::string_view what) {
    const auto value = decimalArgument(word);
    if (!value || !std::in_range<std::int32_t>(*value)) {
        throw TUsageError(texts::notAWholeNumber(what, word));
    }
    return static_cast<std::int32_t>(*value);
}

std::int32_t intArgument(const std::string& word, std::string_view what, std::int32_t min,
                         std::int32_t max) {
    const auto value = decimalArgument(word);
    if (!value) {
        throw TUsageError(texts::notAWholeNumber(what, word));
    }
    if (*value < min || *value > max) {
        throw TUsageError(texts::wholeNumberOutOfRange(what, min, max, word));
    }
    return static_cast<std::int32_t>(*value);
}

std::vector<std::int32_t> intList(const std::string& word, std::string_view what) {
    std::vector<std::int32_t> numbers;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = word.find(',', start);
        // For "3,14" this reads "3", then "14" from start 2, where substr cuts the oversized
        // length at the word's end. An empty piece, as in "1,,2" or an empty word, is a usage
        // error, so a returned list has at least one number.
        numbers.push_back(intArgument(word.substr(start, comma - start), what));
        if (comma == std::string::npos) {
            return numbers;
        }
        start = comma + 1;
    }
}

} // namespace kj::cli
