#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kj::cli {

// A call whose words are off: the program prints its usage and exits 2.
class TUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A call that asks for the command's help or the program's version instead of its work: the
// program answers on standard output and exits 0.
struct THelpRequest {
    enum class TWhat { Help, Version };
    TWhat What = TWhat::Help;
};

// The words of one subcommand: options declared up front, every other word positional.
// A parser of its own rather than CLI11: CLI11's messages are English and name the offending
// word only inside their text, so today's German messages would mean parsing its messages.
// "--name value" and "--name=value" both work; an option may repeat where the caller allows.
// "--help", "-h" and "--version" where an option may stand throw THelpRequest.
class TArgs {
public:
    TArgs(const std::vector<std::string>& words, const std::vector<std::string>& flags,
          const std::vector<std::string>& valued);

    bool flag(const std::string& name) const;
    std::optional<std::string> value(const std::string& name) const; // the last given
    std::vector<std::string> values(const std::string& name) const;  // all, in order
    const std::vector<std::string>& positional() const { return positional_; }

    // The positional words, checked to be at least min and at most max in number.
    const std::vector<std::string>& positional(std::size_t min, std::size_t max) const;

private:
    std::map<std::string, std::vector<std::string>> options_;
    std::vector<std::string> positional_;
};

// A signed 32-bit integer word; anything else is a wrong call.
std::int32_t intArgument(const std::string& word, const std::string& what);
// Comma-separated signed 32-bit integers.
std::vector<std::int32_t> intList(const std::string& word, const std::string& what);

} // namespace kj::cli
