#pragma once

#include <string>
#include <vector>

namespace kj::cli {

// Each subcommand gets the words after its name and returns the exit code. Wrong calls throw
// TUsageError (exit 2), the system's errors pass through (message on standard error, exit 1).
int makeStf(const std::vector<std::string>& words);
int showStf(const std::vector<std::string>& words);
int readSite(const std::vector<std::string>& words);
int searchSite(const std::vector<std::string>& words);
int dotSite(const std::vector<std::string>& words);
int generateSite(const std::vector<std::string>& words);

} // namespace kj::cli
