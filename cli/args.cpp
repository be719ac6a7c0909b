#include "cli/args.h"

#include "types/int_parse.h"
#include "types/messages.h"

#include <algorithm>

namespace kj::cli {

namespace {
bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}
} // namespace

TArgs::TArgs(const std::vector<std::string>& words, const std::vector<std::string>& flags,
             const std::vector<std::string>& valued) {
    bool onlyPositional = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (onlyPositional || !word.starts_with("-") || word == "-") {
            positional_.push_back(word);
            continue;
        }
        if (word == "--help" || word == "-h" || word == "--version") {
            throw THelpRequest{word == "--version" ? THelpRequest::TWhat::Version
                                                   : THelpRequest::TWhat::Help};
        }
        if (word == "--") {
            onlyPositional = true;
            continue;
        }
        const std::size_t equals = word.find('=');
        const std::string name = word.substr(0, equals);
        if (contains(flags, name) && equals == std::string::npos) {
            options_[name].emplace_back();
        } else if (contains(valued, name)) {
            if (equals != std::string::npos) {
                options_[name].push_back(word.substr(equals + 1));
            } else if (i + 1 < words.size()) {
                options_[name].push_back(words[++i]);
            } else {
                throw TUsageError(texts::optionNeedsValue(name));
            }
        } else {
            throw TUsageError(texts::unknownOption(word));
        }
    }
}

bool TArgs::flag(const std::string& name) const {
    return options_.contains(name);
}

std::optional<std::string> TArgs::value(const std::string& name) const {
    const auto found = options_.find(name);
    if (found == options_.end()) {
        return std::nullopt;
    }
    return found->second.back();
}

std::vector<std::string> TArgs::values(const std::string& name) const {
    const auto found = options_.find(name);
    return found == options_.end() ? std::vector<std::string>{} : found->second;
}

const std::vector<std::string>& TArgs::positional(std::size_t min, std::size_t max) const {
    if (positional_.size() < min) {
        throw TUsageError(std::string(texts::TooFewArguments));
    }
    if (positional_.size() > max) {
        throw TUsageError(std::string(texts::TooManyArguments));
    }
    return positional_;
}

std::int32_t intArgument(const std::string& word, const std::string& what) {
    // Plain decimal only: the command line takes no hexadecimal or blank-padded numbers.
    const bool decimal =
        !word.empty() && word.find_first_not_of("+-0123456789") == std::string::npos;
    const auto value = decimal ? parseInt32(word) : std::nullopt;
    if (!value) {
        throw TUsageError(texts::notAWholeNumber(what, word));
    }
    return *value;
}

std::vector<std::int32_t> intList(const std::string& word, const std::string& what) {
    std::vector<std::int32_t> numbers;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = word.find(',', start);
        numbers.push_back(intArgument(word.substr(start, comma - start), what));
        if (comma == std::string::npos) {
            return numbers;
        }
        start = comma + 1;
    }
}

} // namespace kj::cli
