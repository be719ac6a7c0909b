/*
 * Gives tests scratch directories on disk, whole-file reads and writes, a scoped change of the
 * working directory, and the bytes of structure files. A directory lives as long as its TempDir
 * object: the constructor makes it, file and write build names below it, and the destructor
 * removes it. Both structureBytes overloads end in the program's own writer, so they differ just
 * in where the minima come from.
 */
#include "support/temp_dir.h"

#include "types/structure.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <stdlib.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace kj::test {

namespace fs = std::filesystem;

TempDir::TempDir() : TempDir(fs::temp_directory_path().string()) {}

TempDir::TempDir(const std::string& root) {
    std::string pattern = (fs::path(root) / "knotenjagd-test-XXXXXX").string();
    // mkdtemp replaces the six X in place, so it needs a writable buffer; afterwards pattern holds
    // the real name.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary directory");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Tests may take rights away; give them back so that everything can be removed.
    for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
        // The iterator descends on its next step, after this body, so a directory without rights
        // gets them back before it is opened.
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, ignored);
}

std::string TempDir::file(std::string_view name) const {
    return path_ + "/" + std::string(name);
}

std::string TempDir::write(std::string_view name, std::string_view bytes) const {
    const std::string full = file(name);
    fs::create_directories(fs::path(full).parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + full);
    }
    return full;
}

// previous_ is taken in the initialiser, before the body changes the directory.
WorkingDirectory::WorkingDirectory(const std::string& path) : previous_(fs::current_path()) {
    fs::current_path(path);
}

WorkingDirectory::~WorkingDirectory() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
}

std::string readBytes(const std::string& fileName) {
    // A file that cannot be opened yields an empty string, not an error.
    std::ifstream in(fileName, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void waitUntilQuiet(const std::string& directory) {
    for (;;) {
        struct stat info {};
        if (::stat(directory.c_str(), &info) != 0) {
            throw std::runtime_error("cannot look at " + directory);
        }
        // Whole seconds are compared: after a change in second 100 the loop goes on at 100 and 101
        // and returns at 102.
        if (std::max(info.st_mtim.tv_sec, info.st_ctim.tv_sec) < std::time(nullptr) - 1) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

std::string structureBytes(std::int32_t m, const std::vector<std::int32_t>& minOut,
                           const std::vector<std::int32_t>& minIn, std::string_view name,
                           const std::vector<std::int32_t>& vertices) {
    return structureFileBytes(m, minOut, minIn, name, vertices);
}

std::string structureBytes(std::int32_t m, std::string_view name,
                           const std::vector<std::int32_t>& vertices) {
    // A negative m gives empty minima but is still passed on as it is, so a test can build a file
    // with m = -5.
    const std::vector<std::int32_t> zeros(static_cast<std::size_t>(std::max(m, 0)), 0);
    return structureFileBytes(m, zeros, zeros, name, vertices);
}

} // namespace kj::test
