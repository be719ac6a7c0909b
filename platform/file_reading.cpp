#include "platform/file_reading.h"

#include "types/checked.h"
#include "types/error.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace kj {

namespace {

// Closes the descriptor on every way out, errors included.
class TFileDescriptor {
public:
    explicit TFileDescriptor(int fd) : fd_(fd) {}
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
    ~TFileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// Reads up to size bytes, fewer when the file ends first (it shrank since it was opened): the
// bytes read, or nothing when a read fails.
std::optional<std::size_t> readUpTo(int fd, char* data, std::size_t size) noexcept {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, data + done, size - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

// Opens the file for reading and tells its status: the descriptor, or -1 when either fails.
// Non-blocking, so that naming a FIFO cannot hang the command.
int openToRead(const char* fileName, struct stat& info) noexcept {
    const int fd = ::open(fileName, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0 && ::fstat(fd, &info) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::string readFileBytes(const std::string& fileName) {
    return readFileBytes(fileName, 0, {});
}

std::string readFileBytes(const std::string& fileName, std::size_t headSize,
                          const THeadCheck& checkHead) {
    if (!isFileName(fileName)) {
        throw errors::fileOpen(fileName);
    }
    struct stat info {};
    const TFileDescriptor file(openToRead(fileName.c_str(), info));
    if (file.get() < 0 || S_ISDIR(info.st_mode)) {
        throw errors::fileOpen(fileName);
    }
    // As many bytes as the file holds when it is opened: a file that grows meanwhile, or a
    // device without a size, cannot make the read endless.
    const auto size = S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) : 0U;
    std::string bytes(std::min(size, headSize), '\0');
    std::optional<std::size_t> done = readUpTo(file.get(), bytes.data(), bytes.size());
    if (checkHead && done) {
        bytes.resize(*done);
        checkHead(bytes, size);
    }
    if (done) {
        const std::size_t head = *done;
        bytes.resize(size);
        done = readUpTo(file.get(), bytes.data() + head, size - head);
        if (done) {
            *done += head;
        }
    }
    if (!done) {
        throw errors::fileOpen(fileName);
    }
    bytes.resize(*done);
    return bytes;
}

bool isFileName(std::string_view name) {
    // The system's calls would end the name at the NUL and find a file under what stands before.
    return name.find('\0') == std::string_view::npos;
}

bool isExistingFile(const std::string& fileName) {
    if (!isFileName(fileName)) {
        return false;
    }
    struct stat info {};
    return ::stat(fileName.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::string_view directoryPart(std::string_view fileName) {
    const std::size_t slash = fileName.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : fileName.substr(0, slash + 1);
}

std::string workingDirectory() {
    constexpr std::size_t MaxWorkingDirectory = std::size_t{1} << 20;
    std::string path(256, '\0');
    while (::getcwd(path.data(), path.size()) == nullptr) {
        // The system tells no path longer than a memory page; the bound only ends the loop.
        if (errno != ERANGE || path.size() >= MaxWorkingDirectory) {
            return {};
        }
        path.resize(path.size() * 2);
    }
    path.resize(std::char_traits<char>::length(path.c_str()));
    // Linux tells a directory out of this process's root by a path that does not begin with "/".
    return path.starts_with('/') ? path : std::string();
}

} // namespace kj
