#pragma once

#include <string_view>

namespace kj {

// What a program leaves behind when a signal ends it. Called once at start by each program:
// - SIGXFSZ is ignored, so that a write past the file-size limit (ulimit -f) fails with EFBIG
//   like a full disk, and the writer's own error, clean-up and exit code apply;
// - SIGINT, SIGTERM and SIGHUP first remove the temporary files that are registered below and
//   erase a progress line that is showing on standard error, then end the program as they
//   would have without the handler. A signal the program was started with ignored (nohup, a
//   background job of a script) stays ignored.
// SIGKILL and a power cut leave whatever the registry holds at that moment.
void installSignalCleanup();

struct TTemporarySlot;

// A temporary file's name in a folder, which the handler removes when a signal ends the program
// while the name is held. The folder's descriptor must stay open as long. The table is fixed, so
// that the handler touches no allocator: when it is full the name is simply not held, and only
// the writer's own clean-up removes the file.
class TTemporaryName {
public:
    TTemporaryName() = default;
    TTemporaryName(const TTemporaryName&) = delete;
    TTemporaryName& operator=(const TTemporaryName&) = delete;
    ~TTemporaryName() { release(); }

    // Hold this name (before the file is made, so that no moment goes unguarded), in place of
    // any held before.
    void hold(int folder, std::string_view name) noexcept;
    // The name is no longer the handler's to remove (renamed, or removed by its writer).
    void release() noexcept;

private:
    TTemporarySlot* slot_ = nullptr;
};

// Whether a progress line stands on standard error, which the handler then erases. Say so
// before the line is written and after it is erased: an erasure too many costs nothing.
void setProgressLineShown(bool shown) noexcept;

} // namespace kj
