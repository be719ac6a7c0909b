#pragma once

#include <string>
#include <string_view>

namespace kj {

// A file written under a fresh temporary name in the directory of its name and renamed over the
// name when complete, so that the name shows either its old file or the whole new one:
// - whatever stands at the name is replaced as a whole; a symbolic link there is replaced, never
//   followed, and a hard link's other names keep the old content;
// - a name that exists as anything but a regular file or a link (a directory, FIFO, socket or
//   device), an existing file the user may not write, and a name holding a NUL byte are refused
//   before anything is created, so no writer ever waits on a FIFO;
// - the new file gets the usual mode of a new file (0666 less the umask), not the old file's;
// - every failure raises "Datei %s kann nicht erstellt werden" with the name as given and
//   removes the temporary file; so does an object that goes without commit().
class TReplacingFile {
public:
    explicit TReplacingFile(std::string fileName);
    TReplacingFile(const TReplacingFile&) = delete;
    TReplacingFile& operator=(const TReplacingFile&) = delete;
    ~TReplacingFile();

    void write(std::string_view bytes);
    // Closes the temporary file and renames it over the name.
    void commit();

private:
    [[noreturn]] void fail();
    void discard() noexcept;

    std::string fileName_;
    std::string tempName_;
    int fd_ = -1;
};

// Creates or replaces a file with exactly these bytes, as a TReplacingFile.
void writeFileBytes(const std::string& fileName, std::string_view bytes);

} // namespace kj
