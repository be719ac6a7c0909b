#include "platform/record_files.h"

#include "platform/file_reading.h"

namespace kj {

std::unique_ptr<TStructure> readStructureFile(const std::string& fileName) {
    // A file of a gigabyte read whole only to fail at its first field would hold up the window.
    const std::string bytes = readFileBytes(fileName, TStructure::HeadSize,
                                            [&fileName](std::string_view head, std::uint64_t size) {
                                                TStructure::checkHead(head, size, fileName);
                                            });
    return TStructure::fromBytes(bytes, fileName);
}

TStringList readStringListFile(const std::string& fileName) {
    TStringList lines;
    lines.setText(readFileBytes(fileName));
    return lines;
}

} // namespace kj
