#include "platform/safe_write.h"

#include "platform/file_reading.h"
#include "types/checked.h"
#include "types/error.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kj {

namespace {

// Hidden names start with the name they stand in for (cut, so that the whole stays within the
// file system's limit for one name) and end in 12 letters. A writer's first choice is the name's
// own hidden name, its letters drawn from the whole name, so that the next writer of the name
// knows where a killed writer's file would stand and removes it; when that name is taken by a
// live writer or by anybody else, random letters follow, which nobody can guess ahead to block
// the writer. O_EXCL or linkat's refusal of a taken name makes a collision a retry, never a
// write into someone else's file.
constexpr std::size_t HiddenLetters = 12;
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

// An unnamed file gets its name through its entry in /proc: linkat with AT_EMPTY_PATH would
// need a privilege on most kernels. Without /proc, files are named from the start.
bool unnamedFilesCanBeNamed() {
    static const bool ProcMounted = ::access("/proc/self/fd", X_OK) == 0;
    return ProcMounted;
}

// FNV-1a: any spread of the name over the letters will do, as a collision costs only a retry.
std::uint64_t bitsOfName(std::string_view name) {
    std::uint64_t bits = 0xCBF29CE484222325ULL;
    for (const char byte : name) {
        bits = (bits ^ static_cast<unsigned char>(byte)) * 0x100000001B3ULL;
    }
    return bits;
}

bool isNoUnnamedFiles(int error) {
    // EISDIR: a kernel that knows no O_TMPFILE sees only its O_DIRECTORY part.
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

} // namespace

TReplacingFile::TReplacingFile(std::string fileName, TTemporary temporary)
    : fileName_(std::move(fileName)) {
    const std::string_view directory = directoryPart(fileName_);
    base_ = fileName_.substr(directory.size());
    if (base_.empty() || !isFileName(fileName_)) {
        throw errors::fileCreate(fileName_);
    }
    const std::string folder = directory.empty() ? std::string(".") : std::string(directory);
    folder_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const TStanding standing = folder_ < 0 ? TStanding::Refused : standingAtName();
    if (standing == TStanding::Refused) {
        fail();
    }
    occupied_ = standing == TStanding::Replaceable;
    removeLeftover();
    if (temporary == TTemporary::Named || !openUnnamed()) {
        openNamed();
    }
}

TReplacingFile::~TReplacingFile() {
    discard();
}

// What stands at the name: nothing yet, or something that may be replaced (a link, replaced and
// not followed, or a regular file the user may write), or something refused. A read-only file
// stays protected as it would be from any other writer.
TReplacingFile::TStanding TReplacingFile::standingAtName() const {
    struct stat info {};
    if (::fstatat(folder_, base_.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT ? TStanding::Nothing : TStanding::Refused;
    }
    if (S_ISLNK(info.st_mode) ||
        (S_ISREG(info.st_mode) && ::faccessat(folder_, base_.c_str(), W_OK, AT_EACCESS) == 0)) {
        return TStanding::Replaceable;
    }
    return TStanding::Refused;
}

bool TReplacingFile::openUnnamed() {
    if (!unnamedFilesCanBeNamed()) {
        return false;
    }
    // 0666 as for any new file: the umask decides, as the user expects.
    fd_ = ::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_EX | LOCK_NB); // a new file: nobody else can hold it
        return true;
    }
    if (!isNoUnnamedFiles(errno)) {
        fail(); // a read-only folder, a full disk: a named file would fare no better
    }
    return false;
}

std::string TReplacingFile::hiddenName(int attempt) const {
    static constexpr std::string_view Letters = "abcdefghijklmnopqrstuvwxyz0123456789";
    // ".", the kept part, "." and the letters.
    const std::size_t kept = nameMax_ > HiddenLetters + 2 ? nameMax_ - HiddenLetters - 2 : 0;
    std::string name = ".";
    name.append(base_, 0, std::min(kept, base_.size())).append(".");
    std::uint64_t bits = attempt == 0 ? bitsOfName(base_) : randomBits();
    for (std::size_t i = 0; i < HiddenLetters; ++i) {
        name.push_back(at(Letters, bits % Letters.size()));
        bits /= Letters.size();
    }
    return name;
}

// Names are taken to be at most 255 bytes, as on every common file system; the folder is asked
// for its limit only when a hidden name turns out too long, which spares the question on every
// file written. Says whether the hidden names are shorter now.
bool TReplacingFile::learnNameLimit() {
    const long limit = ::fpathconf(folder_, _PC_NAME_MAX);
    if (limit <= 0 || static_cast<std::size_t>(limit) >= nameMax_) {
        return false;
    }
    nameMax_ = static_cast<std::size_t>(limit);
    return true;
}

// A killed writer's file at the name's own hidden name goes before anything else is made. A
// live writer holds a lock on its file as long as the file has a hidden name, and the system
// releases it with the writer on any death: a file nobody holds is a leftover.
void TReplacingFile::removeLeftover() {
    // A long name asks the folder's limit, which decides how much of the name the hidden one has.
    if (base_.size() + HiddenLetters + 2 > nameMax_) {
        learnNameLimit();
    }
    const std::string leftover = hiddenName(0);
    struct stat named {};
    if (::fstatat(folder_, leftover.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(named.st_mode)) {
        return; // nothing there, or nothing a writer here makes
    }
    const int fd = ::openat(folder_, leftover.c_str(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev &&
        opened.st_ino == named.st_ino && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        ::unlinkat(folder_, leftover.c_str(), 0);
    }
    ::close(fd);
}

void TReplacingFile::openNamed() {
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        hidden_ = hiddenName(attempt);
        guard_.hold(folder_, hidden_);
        fd_ = ::openat(folder_, hidden_.c_str(),
                       O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd_ >= 0) {
            // Until the lock is taken, a writer of the same name that starts at this moment
            // could take the new file for a leftover; its removal makes this write fail, never
            // a wrong file.
            ::flock(fd_, LOCK_EX | LOCK_NB);
            return;
        }
        const int error = errno;
        guard_.release();
        hidden_.clear();
        if (error != EEXIST && error != EINTR && (error != ENAMETOOLONG || !learnNameLimit())) {
            break;
        }
    }
    fail();
}

void TReplacingFile::discard() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!hidden_.empty()) {
        ::unlinkat(folder_, hidden_.c_str(), 0);
        hidden_.clear();
    }
    guard_.release();
    if (folder_ >= 0) {
        ::close(folder_);
        folder_ = -1;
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

// An unnamed file takes the name directly where nothing stands there, and is then complete in
// place. Otherwise (or when something came meanwhile) it is linked under a hidden name, which
// then replaces what stands at the name in one rename, as a named file's does.
bool TReplacingFile::tookFreeName() {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (!occupied_) {
        if (::linkat(AT_FDCWD, self.c_str(), folder_, base_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            const int fd = fd_;
            fd_ = -1;
            if (::close(fd) != 0) {
                ::unlinkat(folder_, base_.c_str(), 0); // nothing stood there before
                fail();
            }
            return true;
        }
        if (errno != EEXIST) {
            fail();
        }
    }
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        std::string candidate = hiddenName(attempt);
        guard_.hold(folder_, candidate);
        if (::linkat(AT_FDCWD, self.c_str(), folder_, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            hidden_ = std::move(candidate);
            return false;
        }
        if (errno != EEXIST && (errno != ENAMETOOLONG || !learnNameLimit())) {
            break;
        }
    }
    fail();
}

// No fsync: it would cost a disk flush per page, thousands per command, and guards only
// against a crash of the whole system, which no writer here claims to survive. A failing
// write or close, which the user can see, is what leaves the old file in place.
void TReplacingFile::commit() {
    if (fd_ < 0) {
        fail();
    }
    // A file without a hidden name is the unnamed one.
    const bool inPlace = hidden_.empty() && tookFreeName();
    if (!inPlace) {
        // The close reports a failed write; the lock stays with a copy of the descriptor until
        // the hidden name is gone, so that no other writer takes the file for a leftover.
        const int lock = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
        const int fd = fd_;
        fd_ = -1;
        const bool renamed =
            ::close(fd) == 0 && ::renameat(folder_, hidden_.c_str(), folder_, base_.c_str()) == 0;
        if (lock >= 0) {
            ::close(lock);
        }
        if (!renamed) {
            fail();
        }
        hidden_.clear();
    }
    guard_.release();
    ::close(folder_);
    folder_ = -1;
}

void writeFileBytes(const std::string& fileName, std::string_view bytes) {
    TReplacingFile file(fileName);
    file.write(bytes);
    file.commit();
}

} // namespace kj
