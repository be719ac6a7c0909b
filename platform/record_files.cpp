#include "platform/record_files.h"

#include "platform/file_reading.h"

namespace kj {

std::unique_ptr<TStructure> readStructureFile(const std::string& fileName) {
    return TStructure::fromBytes(readFileBytes(fileName), fileName);
}

TStringList readStringListFile(const std::string& fileName) {
    TStringList lines;
    lines.setText(readFileBytes(fileName));
    return lines;
}

} // namespace kj
