// Preloaded into a writer (LD_PRELOAD), this renameat signals the program itself just before a
// hidden name is renamed over its target: the one moment at which the writer's file has a name
// that is not yet the target's. KJ_TEST_SIGNAL_BEFORE_RENAME says which signal: KILL ends the
// program there, STOP holds it there until SIGCONT. Without the variable it only renames.
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <string_view>

extern "C" int renameat(int oldFolder, const char* oldName, int newFolder, const char* newName) {
    using TRenameAt = int (*)(int, const char*, int, const char*);
    static const auto Next = reinterpret_cast<TRenameAt>(::dlsym(RTLD_NEXT, "renameat"));
    const char* signal = std::getenv("KJ_TEST_SIGNAL_BEFORE_RENAME");
    if (signal != nullptr && oldName[0] == '.') {
        ::raise(std::string_view(signal) == "STOP" ? SIGSTOP : SIGKILL);
    }
    return Next(oldFolder, oldName, newFolder, newName);
}
