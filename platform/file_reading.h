#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kj {

// The whole content of a file, read only and without restricting other readers or writers.
// A name that cannot be opened (a NUL byte in it included), or that names a directory, raises
// the file-open error.
std::string readFileBytes(const std::string& fileName);

// Is shown a file's first bytes (as many as asked for, fewer in a shorter file) and the size of
// the whole file, and raises when the file is not worth reading whole.
using THeadCheck = std::function<void(std::string_view head, std::uint64_t fileSize)>;

// The same bytes, read whole only after checkHead has seen the first headSize of them.
std::string readFileBytes(const std::string& fileName, std::size_t headSize,
                          const THeadCheck& checkHead);

// Whether the name can be a file's name at all: a NUL byte cannot stand in one.
bool isFileName(std::string_view name);

// Whether the name is a file name that can be looked up and is not a directory.
bool isExistingFile(const std::string& fileName);

// The working directory's absolute path as the system holds it (no symbolic link in it), empty
// where the system cannot tell it (the directory was removed, or its path is out of reach).
std::string workingDirectory();

// Everything up to and including the last "/", empty when there is none.
std::string_view directoryPart(std::string_view fileName);

} // namespace kj
