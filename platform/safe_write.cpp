#include "platform/safe_write.h"

#include "platform/file_reading.h"
#include "types/checked.h"
#include "types/error.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kj {

namespace {

// Temporary names are hidden, start with the name they stand in for (cut, so that a long name
// stays within the system's limit), and end in random letters: nobody can guess them ahead to
// block the writer, and O_EXCL makes a name that is taken all the same a retry, never a write
// into someone else's file.
constexpr std::size_t KeptNameBytes = 96;
constexpr std::size_t RandomLetters = 12;
constexpr int Attempts = 64;

std::uint64_t randomBits() {
    std::uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bits)) {
        return bits;
    }
    // Without the kernel's random source, the process and the clock still keep names apart.
    static std::atomic<std::uint64_t> counter{0};
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return (static_cast<std::uint64_t>(::getpid()) << 40U) ^ static_cast<std::uint64_t>(now) ^
           (++counter * 0x9E3779B97F4A7C15ULL);
}

std::string temporaryName(std::string_view directory, std::string_view base) {
    static constexpr std::string_view Letters = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name(directory);
    name.append(".").append(base.substr(0, KeptNameBytes)).append(".");
    std::uint64_t bits = randomBits();
    for (std::size_t i = 0; i < RandomLetters; ++i) {
        name.push_back(at(Letters, bits % Letters.size()));
        bits /= Letters.size();
    }
    return name;
}

// Whether something may be written at the name: nothing there yet, a link (replaced, not
// followed), or a regular file the user may write. A read-only file stays protected as it
// would be from any other writer.
bool mayReplace(const std::string& fileName) {
    struct stat info {};
    if (::lstat(fileName.c_str(), &info) != 0) {
        return errno == ENOENT;
    }
    if (S_ISLNK(info.st_mode)) {
        return true;
    }
    return S_ISREG(info.st_mode) && ::faccessat(AT_FDCWD, fileName.c_str(), W_OK, AT_EACCESS) == 0;
}

} // namespace

TReplacingFile::TReplacingFile(std::string fileName) : fileName_(std::move(fileName)) {
    const std::string_view directory = directoryPart(fileName_);
    const std::string_view base = std::string_view(fileName_).substr(directory.size());
    if (base.empty() || fileName_.find('\0') != std::string::npos || !mayReplace(fileName_)) {
        throw errors::fileCreate(fileName_);
    }
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        std::string candidate = temporaryName(directory, base);
        // 0666 as for any new file: the umask decides, as the user expects.
        fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd_ >= 0) {
            tempName_ = std::move(candidate);
            return;
        }
        if (errno != EEXIST && errno != EINTR) {
            break;
        }
    }
    throw errors::fileCreate(fileName_);
}

TReplacingFile::~TReplacingFile() {
    discard();
}

void TReplacingFile::discard() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempName_.empty()) {
        ::unlink(tempName_.c_str());
        tempName_.clear();
    }
}

void TReplacingFile::fail() {
    discard();
    throw errors::fileCreate(fileName_);
}

void TReplacingFile::write(std::string_view bytes) {
    if (fd_ < 0) {
        fail();
    }
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd_, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            fail();
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
}

// No fsync: it would cost a disk flush per page, thousands per command, and guards only
// against a crash of the whole system, which no writer here claims to survive. A failing
// write or close, which the user can see, is what leaves the old file in place.
void TReplacingFile::commit() {
    if (fd_ < 0) {
        fail();
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 || ::rename(tempName_.c_str(), fileName_.c_str()) != 0) {
        fail();
    }
    tempName_.clear();
}

void writeFileBytes(const std::string& fileName, std::string_view bytes) {
    TReplacingFile file(fileName);
    file.write(bytes);
    file.commit();
}

} // namespace kj
