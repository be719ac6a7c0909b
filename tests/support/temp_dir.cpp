#include "support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <stdlib.h>
#include <unistd.h>

namespace kj::test {

namespace fs = std::filesystem;

TempDir::TempDir() : TempDir(fs::temp_directory_path().string()) {}

TempDir::TempDir(const std::string& root) {
    std::string pattern = (fs::path(root) / "knotenjagd-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary directory");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Tests may take rights away; give them back so that everything can be removed.
    for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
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

WorkingDirectory::WorkingDirectory(const std::string& path) : previous_(fs::current_path()) {
    fs::current_path(path);
}

WorkingDirectory::~WorkingDirectory() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
}

std::string readBytes(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

namespace {
void appendInt32(std::string& bytes, std::int32_t value) {
    const auto raw = static_cast<std::uint32_t>(value);
    for (unsigned shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<char>((raw >> shift) & 0xFFU));
    }
}
} // namespace

std::string structureBytes(std::int32_t m, const std::vector<std::int32_t>& minOut,
                           const std::vector<std::int32_t>& minIn, std::string_view name,
                           const std::vector<std::int32_t>& vertices) {
    std::string bytes;
    appendInt32(bytes, m);
    for (const std::int32_t degree : minOut) {
        appendInt32(bytes, degree);
    }
    for (const std::int32_t degree : minIn) {
        appendInt32(bytes, degree);
    }
    appendInt32(bytes, static_cast<std::int32_t>(name.size()));
    bytes += name;
    for (const std::int32_t vertex : vertices) {
        appendInt32(bytes, vertex);
    }
    return bytes;
}

std::string structureBytes(std::int32_t m, std::string_view name,
                           const std::vector<std::int32_t>& vertices) {
    const std::vector<std::int32_t> zeros(static_cast<std::size_t>(std::max(m, 0)), 0);
    return structureBytes(m, zeros, zeros, name, vertices);
}

} // namespace kj::test
