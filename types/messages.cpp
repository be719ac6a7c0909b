#include "types/messages.h"

namespace kj::texts {

namespace {
std::string joined(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (const std::string_view part : parts) {
        text.append(part);
    }
    return text;
}
} // namespace

std::string_view containedOrNot(bool isContained) {
    return isContained ? contained : notContained;
}

std::string pageCountBelowVertexCount(std::int32_t n, std::int32_t m) {
    return joined(
        {"Leider ist n (=", std::to_string(n), ") kleiner als m (=", std::to_string(m), ")."});
}

std::string fileOpen(std::string_view fileName) {
    return joined({"Datei ", fileName, " kann nicht geöffnet werden"});
}
std::string fileCreate(std::string_view fileName) {
    return joined({"Datei ", fileName, " kann nicht erstellt werden"});
}
std::string notAnInteger(std::string_view text) {
    return joined({"'", text, "' ist kein gültiger Integerwert"});
}
std::string structureTruncated(std::string_view fileName) {
    return joined({"Strukturdatei ", fileName, " ist unvollständig"});
}
std::string structureWithoutSteps(std::string_view fileName) {
    return joined({"Strukturdatei ", fileName, " enthält keinen Weg"});
}

std::string unknownCommand(std::string_view command) {
    return joined({"Unbekannter Befehl ", command});
}
std::string unknownOption(std::string_view option) {
    return joined({"Unbekannte Option ", option});
}
std::string optionNeedsValue(std::string_view option) {
    return joined({"Option ", option, " braucht einen Wert"});
}
std::string notAWholeNumber(std::string_view what, std::string_view word) {
    return joined({what, " erwartet eine ganze Zahl, nicht ", word});
}
std::string notASeed(std::string_view word) {
    return joined({"--seed erwartet eine Zahl von 0 bis 4294967295, nicht ", word});
}
std::string degreeListTooLong(std::string_view option, std::int32_t m) {
    return joined({option, " nennt mehr als ", std::to_string(m), " Knoten"});
}
std::string vertexOutOfRange(std::int64_t vertex, std::int32_t m) {
    return joined({"Knoten ", std::to_string(vertex), " liegt nicht in 0..",
                   std::to_string(std::int64_t{m} - 1)});
}

std::string nothingHighlighted(std::string_view structureName) {
    return joined({"Struktur ", structureName, " ist nicht enthalten, nichts markiert"});
}

std::string pagesRead(std::string_view done) {
    return joined({"Seiten eingelesen: ", done});
}
std::string searchingStructure(std::uint64_t item, std::uint64_t items, std::string_view done) {
    return joined({"Suche nach Struktur ", std::to_string(item), " von ", std::to_string(items),
                   ": ", done, " Schritte"});
}
std::string searching(std::string_view done) {
    return joined({"Suche: ", done, " Schritte"});
}
std::string buildingPageGraph(std::string_view done) {
    return joined({"Seitengraph wird erzeugt: ", done, " Schritte"});
}
std::string pagesWritten(std::string_view done, std::string_view total) {
    return joined({"Seiten geschrieben: ", done, " von ", total});
}

} // namespace kj::texts
