#include "platform/file_existence.h"

#include "platform/file_reading.h"
#include "types/checked.h"

#include <algorithm>
#include <memory>

#include <cerrno>
#include <climits>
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

// A directory is listed once it has been asked this often: listing costs more than a few looks.
constexpr std::uint64_t ListingThreshold = 64;
// ... and once it has been asked about as often as an eighth of the entries it holds: listing an
// entry costs a fraction of a look, so the listing never costs much more than the looks it may
// save, and a few pages in a folder of a million files never pay for the folder. The entries are
// told by the directory's size, which is cheap: ext4 gives its blocks (about 27 bytes per entry
// with short names), tmpfs 20 bytes per entry, btrfs twice the bytes of the names. At 32 bytes
// an entry the estimate is rather low than high, so that a site that is most of its folder is
// listed early.
constexpr std::uint64_t DirectoryBytesPerEntry = 32;
constexpr std::uint64_t EntriesPerQuestion = 8;
// A directory that keeps changing is asked name by name after this many listings.
constexpr std::uint32_t MaxListings = 16;
// Beyond this many names a listing would cost more memory than the looks it saves are worth.
constexpr std::size_t MaxListedNames = std::size_t{1} << 20U;

// The questions after which listing the directory pays.
std::uint64_t questionsWorthListing(const struct stat& info) {
    const auto size = static_cast<std::uint64_t>(std::max<off_t>(info.st_size, 0));
    return std::max(ListingThreshold, size / (DirectoryBytesPerEntry * EntriesPerQuestion));
}

// Whether the system can look the name up at all given that it can its directory part (a name
// of PATH_MAX bytes or more, or a last part longer than NAME_MAX, it answers with ENAMETOOLONG),
// so that a listing may answer for it.
bool isNameTheSystemTakes(std::string_view fileName, std::string_view directoryName) {
    return fileName.size() < PATH_MAX && fileName.size() - directoryName.size() <= NAME_MAX;
}

TFileExistenceStamp stampOf(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev),
            static_cast<std::uint64_t>(info.st_ino),
            {info.st_mtim.tv_sec, info.st_mtim.tv_nsec, info.st_ctim.tv_sec, info.st_ctim.tv_nsec}};
}

bool comparesNamesByteForByte(int directory) {
    struct statfs system {};
    if (::fstatfs(directory, &system) != 0) {
        return false;
    }
    const auto type = static_cast<unsigned long>(system.f_type);
    if (type != EXT4_SUPER_MAGIC && type != TMPFS_MAGIC && type != BTRFS_SUPER_MAGIC) {
        return false;
    }
    int flags = 0;
    return ::ioctl(directory, FS_IOC_GETFLAGS, &flags) == 0 &&
           (static_cast<unsigned>(flags) & FS_CASEFOLD_FL) == 0;
}

} // namespace

TDirectoryLook lookAtDirectory(const char* path) noexcept {
    TDirectoryLook look;
    // The clock before the look: a change time a second older than it cannot be given again by
    // a later change, whatever the file system's time granularity up to a second.
    ::clock_gettime(CLOCK_REALTIME_COARSE, &look.ClockBefore);
    look.IsDirectory = ::stat(path, &look.Info) == 0 && S_ISDIR(look.Info.st_mode);
    return look;
}

bool TFileExistence::isExistingFile(const std::string& fileName) {
    std::uint64_t answeredBy = 0;
    return isExistingFile(fileName, answeredBy);
}

bool TFileExistence::isExistingFile(const std::string& fileName, std::uint64_t& answeredBy) {
    if (!isFileName(fileName)) {
        return false;
    }
    const std::string_view directoryName = directoryPart(fileName);
    if (!isNameTheSystemTakes(fileName, directoryName)) {
        return ask(fileName);
    }
    // A site's names mostly share one directory: the last one is found without hashing.
    if (last_ == nullptr || last_->first != directoryName) {
        auto found = directories_.find(directoryName);
        if (found == directories_.end()) {
            found = directories_.try_emplace(std::string(directoryName)).first;
            found->second.NextTry = ListingThreshold;
        }
        last_ = &*found;
    }
    TDirectory& directory = last_->second;
    ++directory.Questions;
    if (directory.Questions <= directory.NextTry) {
        return ask(fileName);
    }
    if (!current(directory, directoryName.empty() ? "." : last_->first)) {
        // Tried again after as many questions as the first time, or when listing pays.
        directory.NextTry =
            std::max(directory.Questions + ListingThreshold, directory.WorthListingAt);
        return ask(fileName);
    }
    if (answeredBy == directory.ListingNumber) {
        ++answersFromListings_;
        return true; // found in this very listing before, and needing no look of its own
    }
    const std::int32_t name =
        directory.Names.find(std::string_view(fileName).substr(directoryName.size()));
    if (name != -1 && at(directory.NeedsLook, name) != 0) {
        return ask(fileName);
    }
    ++answersFromListings_;
    if (name == -1) {
        return false;
    }
    answeredBy = directory.ListingNumber;
    return true;
}

bool TFileExistence::ask(const std::string& fileName) {
    ++moment_;
    return kj::isExistingFile(fileName);
}

// Whether the listing answers as the system would now: the directory is the one listed and has
// not changed since. Listed anew when it has changed and has been quiet for a second.
bool TFileExistence::current(TDirectory& directory, const std::string& path) {
    if (directory.Listings > MaxListings) {
        return false;
    }
    if (directory.Listed && directory.Confirmed == moment_) {
        return true;
    }
    const TDirectoryLook look = lookAtDirectory(path.c_str());
    const timespec& now = look.ClockBefore;
    const struct stat& info = look.Info;
    const bool found = look.IsDirectory;
    directory.Confirmed = ++moment_;
    if (!found) {
        directory.Listed = false;
        return false;
    }
    const TStamp stamp = stampOf(info);
    if (directory.Listed && stamp == directory.Stamp) {
        return true;
    }
    directory.Listed = false;
    directory.ListingNumber = 0;
    directory.Names.clear();
    directory.NeedsLook.clear();
    directory.WorthListingAt = questionsWorthListing(info);
    if (directory.Questions < directory.WorthListingAt) {
        return false;
    }
    const std::int64_t quietSince = static_cast<std::int64_t>(now.tv_sec) - 1;
    if (std::max(info.st_mtim.tv_sec, info.st_ctim.tv_sec) >= quietSince) {
        return false;
    }
    ++directory.Listings;
    directory.Stamp = stamp;
    directory.Listed = list(directory, path, stamp);
    directory.Confirmed = ++moment_;
    if (directory.Listed) {
        directory.ListingNumber = ++listingsMade_;
    } else {
        directory.Names.clear();
        directory.NeedsLook.clear();
    }
    return directory.Listed;
}

bool TFileExistence::list(TDirectory& directory, const std::string& path, const TStamp& stamp) {
    if (::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) != 0) {
        return false; // names in it cannot be looked up
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    if (!comparesNamesByteForByte(fd)) {
        ::close(fd);
        return false;
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> stream(::fdopendir(fd), &::closedir);
    if (stream == nullptr) {
        ::close(fd);
        return false;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(stream.get())) {
        if (directory.NeedsLook.size() >= MaxListedNames) {
            return false;
        }
        if (entry->d_type != DT_DIR) {
            directory.Names.add(entry->d_name);
            directory.NeedsLook.push_back(
                entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN ? 1 : 0);
        }
    }
    if (errno != 0) {
        return false;
    }
    // Unchanged from before the listing to after it: the listing is the directory as it is.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && stampOf(info) == stamp;
}

} // namespace kj
