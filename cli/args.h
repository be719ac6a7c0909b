#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kj::cli {

// A call whose words are off: the program prints its usage and exits 2.
class TUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a call asks for in place of the command's work: the command's help or the program's
// version, on standard output with exit 0.
enum class TAnswer { Help, Version };

// One option of a command, bound to the field of the command's options that receives it: a flag
// to a bool, an option with a value to the last value given, a repeatable one to every value in
// order. The fields are the only way to an option, so a misspelt one does not compile.
template <typename TOptions> struct TOption {
    std::string_view Name;
    std::variant<bool TOptions::*, std::optional<std::string> TOptions::*,
                 std::vector<std::string> TOptions::*>
        Field;
};

// The options of a command, checked when the program is compiled: every name an option's,
// none twice, none that the parser keeps for itself.
template <typename TOptions, std::size_t N>
consteval bool wellFormed(const std::array<TOption<TOptions>, N>& options) {
    for (std::size_t i = 0; i < N; ++i) {
        const std::string_view name = options[i].Name;
        if (name.size() < 2 || name[0] != '-' || name == "--" || name == "-h" || name == "--help" ||
            name == "--version" || name.find('=') != std::string_view::npos) {
            return false;
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (options[j].Name == name) {
                return false;
            }
        }
    }
    return true;
}

// The name of the option bound to a field, for the messages that name it; a field that no
// option is bound to does not compile.
template <typename TOptions, std::size_t N, typename TField>
consteval std::string_view nameOf(const std::array<TOption<TOptions>, N>& options,
                                  TField TOptions::*field) {
    for (const TOption<TOptions>& option : options) {
        // Not std::get_if: the undefined-behaviour sanitizer's null check of its pointer is not
        // a constant expression.
        if (std::holds_alternative<TField TOptions::*>(option.Field) &&
            std::get<TField TOptions::*>(option.Field) == field) {
            return option.Name;
        }
    }
    throw std::logic_error("no option is bound to this field");
}

// The positional words, checked to be at least min and at most max in number.
const std::vector<std::string>& countChecked(const std::vector<std::string>& words, std::size_t min,
                                             std::size_t max);

// A call of one command: its options, and every other word as a positional one.
template <typename TOptions> struct TCall {
    TOptions Options{};
    std::vector<std::string> Positional;

    const std::vector<std::string>& positional(std::size_t min, std::size_t max) const {
        return countChecked(Positional, min, max);
    }
};

namespace detail {
struct TOptionName {
    std::string_view Name;
    bool TakesValue = false;
};
struct TGiven {
    std::size_t Option = 0; // its place in the command's options
    std::string Value;      // empty for a flag
};
// The words split into the options given, in order, and the positional ones; or what the call
// asks for instead, where "--help", "-h" or "--version" stands in an option's place.
std::optional<TAnswer> splitWords(const std::vector<std::string>& words,
                                  std::span<const TOptionName> options, std::vector<TGiven>& given,
                                  std::vector<std::string>& positional);

inline void receive(bool& flag, std::string&& /*value*/) {
    flag = true;
}
inline void receive(std::optional<std::string>& last, std::string&& value) {
    last = std::move(value);
}
inline void receive(std::vector<std::string>& every, std::string&& value) {
    every.push_back(std::move(value));
}
} // namespace detail

// "--name value" and "--name=value" both work; "--" ends the options. A parser of its own rather
// than CLI11: CLI11's messages are English and name the offending word only inside their text,
// so the German messages would mean parsing its messages.
template <typename TOptions, std::size_t N>
std::variant<TCall<TOptions>, TAnswer> parseCall(const std::vector<std::string>& words,
                                                 const std::array<TOption<TOptions>, N>& options) {
    std::array<detail::TOptionName, N> names{};
    for (std::size_t i = 0; i < N; ++i) {
        names.at(i) = {options.at(i).Name,
                       !std::holds_alternative<bool TOptions::*>(options.at(i).Field)};
    }
    TCall<TOptions> call;
    std::vector<detail::TGiven> given;
    if (const auto answer = detail::splitWords(words, names, given, call.Positional)) {
        return *answer;
    }
    for (detail::TGiven& option : given) {
        std::visit(
            [&](auto field) { detail::receive(call.Options.*field, std::move(option.Value)); },
            options.at(option.Option).Field);
    }
    return call;
}

// A plain decimal integer (an optional sign and digits, nothing else), its value held to the
// 64-bit range, so that any longer number still compares as too large or too small.
std::optional<std::int64_t> decimalArgument(std::string_view word);
// A signed 32-bit integer word; anything else is a wrong call.
std::int32_t intArgument(const std::string& word, std::string_view what);
// The same within [min, max]; a number outside says the range.
std::int32_t intArgument(const std::string& word, std::string_view what, std::int32_t min,
                         std::int32_t max);
// Comma-separated signed 32-bit integers.
std::vector<std::int32_t> intList(const std::string& word, std::string_view what);

} // namespace kj::cli
