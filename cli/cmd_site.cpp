#include "cli/args.h"
#include "cli/commands.h"

namespace kj::cli {

int readSite(const std::vector<std::string>&) {
    throw UsageError("read is not built yet");
}
int searchSite(const std::vector<std::string>&) {
    throw UsageError("search is not built yet");
}
int dotSite(const std::vector<std::string>&) {
    throw UsageError("dot is not built yet");
}

} // namespace kj::cli
