#pragma once

#include "types/text_index.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kj {

// What tells that a directory has not changed: its identity and its change times (modification
// and status change, seconds and nanoseconds).
struct TFileExistenceStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t changed[4] = {};
    bool operator==(const TFileExistenceStamp&) const = default;
};

// Answers isExistingFile for many names as a look at the file system at the moment of each
// question would, with about one file-system call per directory and moment instead of one per
// name. A moment ends when the caller says that time has passed in which others may have changed
// files (newMoment), and with every call this object makes. A directory asked often is listed
// once and its names answered from the listing for as long as its identity and change times stay
// the same, checked once per moment. Only where the listing is known to answer exactly: a
// directory that this process may search, on a local file system comparing names byte for byte
// (ext2/3/4, tmpfs, btrfs; not a directory that folds case), unchanged for a second before it was
// listed, so that any later change gives it new change times. Everything else, symbolic links
// and directories that keep changing included, is asked of the system name by name.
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

private:
    using Stamp = TFileExistenceStamp;
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const {
            return std::hash<std::string_view>{}(name);
        }
    };
    struct Directory {
        std::uint32_t questions = 0;
        std::uint32_t listings = 0;
        bool listed = false;
        std::uint64_t listingNumber = 0; // the number of the listing in names, 0 while none
        Stamp stamp;                     // of the directory as listed
        std::uint64_t confirmed = 0;     // the moment in which the stamp was last found unchanged
        // The names that are not directories, and for each whether it needs a look of its own
        // (symbolic links, and entries whose type the listing does not tell).
        TTextIndex names;
        std::vector<std::uint8_t> needsLook;
    };

    bool ask(const std::string& fileName);
    bool current(Directory& directory, const std::string& path);
    bool list(Directory& directory, const std::string& path, const Stamp& stamp);

    using Directories = std::unordered_map<std::string, Directory, NameHash, std::equal_to<>>;
    Directories directories_;
    Directories::value_type* last_ = nullptr; // elements stay where they are while the map grows
    std::uint64_t moment_ = 1;
    std::uint64_t listingsMade_ = 0; // every listing made gets a number of its own
};

} // namespace kj
