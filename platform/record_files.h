#pragma once

#include "types/string_list.h"
#include "types/structure.h"

#include <memory>
#include <string>

namespace kj {

// The records that are read from files: the bytes come from readFileBytes, so a name that cannot
// be opened, or a directory, raises "Datei %s kann nicht geöffnet werden".

// The structure file of exactly this name.
std::unique_ptr<TStructure> readStructureFile(const std::string& fileName);

// The lines of a text file, split at CR, LF or CR LF.
TStringList readStringListFile(const std::string& fileName);

} // namespace kj
