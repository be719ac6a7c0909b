#pragma once

#include <string>
#include <string_view>

namespace kj {

// The whole content of a file, read only and without restricting other readers or writers.
// A name that cannot be opened (a NUL byte in it included), or that names a directory, raises
// the file-open error.
std::string readFileBytes(const std::string& fileName);

// Whether the name can be a file's name at all: a NUL byte cannot stand in one.
bool isFileName(std::string_view name);

// Whether the name is a file name that can be looked up and is not a directory.
bool isExistingFile(const std::string& fileName);

// Everything up to and including the last "/", empty when there is none.
std::string_view directoryPart(std::string_view fileName);

} // namespace kj
