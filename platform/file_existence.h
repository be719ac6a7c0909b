#pragma once

#include "types/name_index.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

namespace kj {

// What tells that a directory has not changed: its identity and its change times (modification
// and status change, seconds and nanoseconds).
struct TFileExistenceStamp {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Changed[4] = {};
    bool operator==(const TFileExistenceStamp&) const = default;
};

// What a look at a directory found: whether the name is a directory's, its status, and the wall
// clock just before the look.
struct TDirectoryLook {
    bool IsDirectory = false;
    struct stat Info {};
    timespec ClockBefore{};
};

// Looks at the directory now, without allocating or throwing. path is a directory part as
// directoryPart gives it ("." for an empty one), NUL-terminated.
TDirectoryLook lookAtDirectory(const char* path) noexcept;

// Answers isExistingFile for many names as a look at the file system at the moment of each
// question would, with about one file-system call per directory and moment instead of one per
// name. A moment ends when the caller says that time has passed in which others may have changed
// files (newMoment), and with every call this object makes. A directory asked often is listed
// once and its names answered from the listing for as long as its identity and change times stay
// the same, checked once per moment; "often" is in proportion to the directory's size, so that a
// few names in a huge folder never pay for listing it. Only where the listing is known to answer
// exactly, and only for names the system can look up at all: a directory that this process may
// search, on a local file system comparing names byte for byte (ext2/3/4, tmpfs, btrfs; not a
// directory that folds case), unchanged for a second before it was listed, so that any later
// change gives it new change times. Everything else, symbolic links
// and directories that keep changing included, is asked of the system name by name.
// That relies on the wall clock (CLOCK_REALTIME_COARSE), by which the system stamps the change
// times, not stepping back: a directory whose change times are a second older than the clock is
// trusted, and with the clock set back a later change could give it the very change times it was
// listed with.
class TFileExistence {
public:
    TFileExistence() = default;
    TFileExistence(const TFileExistence&) = delete;
    TFileExistence& operator=(const TFileExistence&) = delete;
    bool isExistingFile(const std::string& fileName);
    // The same for a caller that asks one name again and again and keeps answeredBy for it (0 at
    // first): the listing that last found the name answers again without looking it up, as long
    // as it is still its directory's listing.
    bool isExistingFile(const std::string& fileName, std::uint64_t& answeredBy);
    void newMoment() { ++moment_; }

    // Listings taken so far, and questions answered from a listing without a look of their own:
    // what tells whether the listings answer at all.
    std::uint64_t listingsMade() const { return listingsMade_; }
    std::uint64_t answersFromListings() const { return answersFromListings_; }

private:
    using TStamp = TFileExistenceStamp;
    struct TNameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const {
            return std::hash<std::string_view>{}(name);
        }
    };
    struct TDirectory {
        std::uint64_t Questions = 0;
        std::uint64_t NextTry = 0;        // asked of the system up to this many questions
        std::uint64_t WorthListingAt = 0; // the questions after which listing pays, by its size
        std::uint32_t Listings = 0;
        bool Listed = false;
        std::uint64_t ListingNumber = 0; // the number of the listing in Names, 0 while none
        TStamp Stamp;                    // of the directory as listed
        std::uint64_t Confirmed = 0;     // the moment in which the stamp was last found unchanged
        // The names that are not directories, and for each whether it needs a look of its own
        // (symbolic links, and entries whose type the listing does not tell).
        TNameIndex Names{TNameIndex::TCompare::Exact};
        std::vector<std::uint8_t> NeedsLook;
    };

    bool ask(const std::string& fileName);
    bool current(TDirectory& directory, const std::string& path);
    bool list(TDirectory& directory, const std::string& path, const TStamp& stamp);

    using TDirectories = std::unordered_map<std::string, TDirectory, TNameHash, std::equal_to<>>;
    TDirectories directories_;
    TDirectories::value_type* last_ = nullptr; // elements stay where they are while the map grows
    std::uint64_t moment_ = 1;
    std::uint64_t listingsMade_ = 0; // every listing made gets a number of its own
    std::uint64_t answersFromListings_ = 0;
};

} // namespace kj
