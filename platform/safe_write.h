#pragma once

#include "platform/signal_cleanup.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kj {

// A file written without a name in the folder of its name and given the name only when
// complete, so that the name shows either its old file or the whole new one:
// - whatever stands at the name is replaced as a whole; a symbolic link there is replaced, never
//   followed, and a hard link's other names keep the old content;
// - a name that exists as anything but a regular file or a link (a directory, FIFO, socket or
//   device), an existing file the user may not write, and a name holding a NUL byte are refused
//   before anything is created, so no writer ever waits on a FIFO;
// - the new file gets the usual mode of a new file (0666 less the umask), not the old file's;
// - every failure raises "Datei %s kann nicht erstellt werden" with the name as given and
//   leaves no new file behind; so does an object that goes without commit().
// The folder is opened once and every call works relative to it, so that a name is writable
// whenever its folder can be opened and its last part fits the file system's limit.
//
// What a writer that dies leaves: an unnamed file (O_TMPFILE) vanishes with its descriptor, on
// any death. Where the file system makes no unnamed files (or /proc, through which an unnamed
// file is linked, is missing), the file grows under a hidden name, which installSignalCleanup()'s
// handler removes on SIGINT, SIGTERM and SIGHUP; only SIGKILL or a power cut leaves it. An
// unnamed file that cannot take its name directly (something stands there) passes under a hidden
// name for the moment between linking and renaming, guarded the same way. A hidden name is ".",
// the name, "." and 12 letters, the name cut so that the whole fits the folder's limit; the
// letters are the name's own (drawn from it) unless a live writer or a stranger holds that name,
// and then random. The next writer of the same name removes a file at the name's own hidden name
// that no live writer holds (each holds a lock on its file), and no other file.
class TReplacingFile {
public:
    enum class TTemporary : std::uint8_t {
        Unnamed, // no name until complete, where the file system allows; else as Named
        Named,   // under a hidden name from the start
    };

    explicit TReplacingFile(std::string fileName, TTemporary temporary = TTemporary::Unnamed);
    TReplacingFile(const TReplacingFile&) = delete;
    TReplacingFile& operator=(const TReplacingFile&) = delete;
    ~TReplacingFile();

    void write(std::string_view bytes);
    // Gives the complete file its name.
    void commit();

private:
    [[noreturn]] void fail();
    void discard() noexcept;
    enum class TStanding : std::uint8_t { Nothing, Replaceable, Refused };
    TStanding standingAtName() const;
    bool openUnnamed();
    void openNamed();
    // The first attempt's name is the name's own, the others are random.
    std::string hiddenName(int attempt) const;
    void removeLeftover();
    bool learnNameLimit();
    [[nodiscard]] bool tookFreeName();

    std::string fileName_;
    std::string base_;               // the last part of the name, which is all the calls below name
    int folder_ = -1;                // the folder of the name, opened as a path only
    int fd_ = -1;                    // the file being written
    bool occupied_ = false;          // something stood at the name when the writer began
    std::size_t nameMax_ = NAME_MAX; // the longest name in the folder, as far as known
    std::string hidden_;             // the hidden name in the folder while one exists
    TTemporaryName guard_;
};

// Creates or replaces a file with exactly these bytes, as a TReplacingFile.
void writeFileBytes(const std::string& fileName, std::string_view bytes);

} // namespace kj
