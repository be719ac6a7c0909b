#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kj::test {

// A fresh directory under the system's temporary folder, removed with everything in it when
// the object goes.
class TempDir {
public:
    TempDir();
    // The same under root, for example a memory file system.
    explicit TempDir(const std::string& root);
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    const std::string& path() const { return path_; }
    // path() + "/" + name
    std::string file(std::string_view name) const;
    // Writes bytes to path()/name (subdirectories are created) and returns the full name.
    std::string write(std::string_view name, std::string_view bytes) const;

private:
    std::string path_;
};

// Changes the working directory for the lifetime of the object.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::string& path);
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;
    ~WorkingDirectory();

private:
    std::string previous_;
};

std::string readBytes(const std::string& fileName);

// Returns once the directory has not changed for a second (its modification and status change
// times lie more than a second back), which the listing cache asks before it lists a directory.
void waitUntilQuiet(const std::string& directory);

// The bytes of a structure file, written by the program's own writer (structureFileBytes): m, the
// out-degree minima, the in-degree minima, the name and the vertex list (-1 between paths). The
// reader's tests pin the layout against literal bytes of their own.
std::string structureBytes(std::int32_t m, const std::vector<std::int32_t>& minOut,
                           const std::vector<std::int32_t>& minIn, std::string_view name,
                           const std::vector<std::int32_t>& vertices);
// The same with all minima 0.
std::string structureBytes(std::int32_t m, std::string_view name,
                           const std::vector<std::int32_t>& vertices);

} // namespace kj::test
