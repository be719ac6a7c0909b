#include "cli/args.h"
#include "cli/commands.h"

namespace kj::cli {

int generateSite(const std::vector<std::string>&) {
    throw UsageError("generate is not built yet");
}

} // namespace kj::cli
