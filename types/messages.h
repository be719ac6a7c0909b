#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Every text the system shows a person, but the bytes of traces and pages (they are formats, not
// messages). The errors of types/error.h take their texts from here too.
namespace kj::texts {

// The window's captions: its title, headings, labels, buttons, check boxes and columns.
inline constexpr std::string_view windowCaption = "Aufgabe 2: Knotenjagd";
inline constexpr std::string_view messageBoxTitle = "Knotenjagd";
inline constexpr std::string_view errorBoxTitle = "Fehler";
inline constexpr std::string_view structureHeading = "Strukturverwaltung";
inline constexpr std::string_view structureFileLabel = "Strukturdatei:";
inline constexpr std::string_view loadCaption = "laden";
inline constexpr std::string_view unloadCaption = "entladen";
inline constexpr std::string_view searchHeading = "Struktursuche";
inline constexpr std::string_view startPageLabel = "Hauptseite:";
inline constexpr std::string_view readCaption = "einlesen";
inline constexpr std::string_view undirectedCaption = "Links als ungerichtet betrachten";
inline constexpr std::string_view pagesLabel = "Seiten innerhalb der Website:";
inline constexpr std::string_view linksLabel = "Links auf der ausgewählten Seite::";
inline constexpr std::string_view searchSelectedCaption = "ausgewählte Struktur suchen";
inline constexpr std::string_view searchAllCaption = "alle Strukturen suchen";
inline constexpr std::string_view generationHeading = "Seitenerzeugung";
inline constexpr std::string_view targetDirectoryLabel = "Zielverzeichnis:";
inline constexpr std::string_view pageCountLabel = "Seitenanzahl:";
inline constexpr std::string_view generateCaption = "ausgewählte Struktur erzeugen";
inline constexpr std::string_view avoidOthersCaption =
    "andere Strukturen möglichst nicht mit erzeugen";
inline constexpr std::string_view structureNameColumn = "Strukturname";
inline constexpr std::string_view structureFileColumn = "Strukturdatei";
inline constexpr std::string_view statusColumn = "Status";

// The status of a structure row, and the command line's answer to a search.
inline constexpr std::string_view beingTested = "wird getestet";
inline constexpr std::string_view contained = "enthalten";
inline constexpr std::string_view notContained = "nicht enthalten";
std::string_view containedOrNot(bool isContained);

// Message boxes of the window's commands.
inline constexpr std::string_view structureNotPresent = "Struktur nicht vorhanden";
inline constexpr std::string_view structureAlreadyListed = "Struktur schon in der Liste enthalten";
std::string pageCountBelowVertexCount(std::int32_t n, std::int32_t m);
inline constexpr std::string_view avoidedStructureOccurs =
    "Leider konnte kein Graph erzeugt werden, indem die angegebenen Strukturen nicht enthalten "
    "sind.\r\nAber es wurde einer mitder festgelegten Struktur erzeugt";

// Error texts; a name in them is the raw bytes of the name.
std::string fileOpen(std::string_view fileName);
std::string fileCreate(std::string_view fileName);
std::string notAnInteger(std::string_view text);
inline constexpr std::string_view range = "Fehler bei Bereichsprüfung";
inline constexpr std::string_view overflow = "Integerüberlauf";
inline constexpr std::string_view outOfMemory = "Zu wenig Arbeitsspeicher";
inline constexpr std::string_view clipboard = "Zwischenablage kann nicht geöffnet werden";
inline constexpr std::string_view unknownError = "Unbekannter Fehler";
std::string structureTruncated(std::string_view fileName);
std::string structureWithoutSteps(std::string_view fileName);

// The command line.
inline constexpr std::string_view outputFailed = "Ausgabe kann nicht geschrieben werden";
inline constexpr std::string_view usage =
    "Aufruf:\n"
    "  knotenjagd read [--undirected] [--format FORMAT] [--quiet] START\n"
    "  knotenjagd search [--undirected] [--trace FILE] [--placement]\n"
    "                    [--format FORMAT] [--quiet] START STF...\n"
    "  knotenjagd generate [--avoid STF]... [--dir DIR] [-n N] [--quotes FILE]\n"
    "                      [--seed S] [--trace FILE] [--quiet] STF\n"
    "  knotenjagd make-stf OUT --name NAME [--vertices M] [--min-out LIST]\n"
    "                      [--min-in LIST] --path LIST [--path LIST]...\n"
    "  knotenjagd show-stf FILE\n"
    "  knotenjagd dot [--undirected] [--highlight STF] [--quiet] START\n";
inline constexpr std::string_view noCommand = "Kein Befehl angegeben";
std::string unknownCommand(std::string_view command);
std::string unknownOption(std::string_view option);
std::string optionNeedsValue(std::string_view option);
inline constexpr std::string_view tooFewArguments = "Zu wenige Argumente";
inline constexpr std::string_view tooManyArguments = "Zu viele Argumente";
std::string notAWholeNumber(std::string_view what, std::string_view word);
std::string notASeed(std::string_view word);
inline constexpr std::string_view degreeListsDiffer =
    "--min-out und --min-in sind verschieden lang";
std::string degreeListTooLong(std::string_view option, std::int32_t m);
inline constexpr std::string_view emptyName = "make-stf braucht einen nicht leeren --name";
inline constexpr std::string_view noPath = "make-stf braucht mindestens ein --path";
inline constexpr std::string_view vertexCountOutOfRange =
    "Die Knotenzahl muss zwischen 1 und 536870911 liegen";
std::string vertexOutOfRange(std::int64_t vertex, std::int32_t m);
std::string nothingHighlighted(std::string_view structureName);
std::string unknownFormat(std::string_view format);
inline constexpr std::string_view JsonBesideStreamedTrace =
    "--format json verträgt sich nicht mit --trace -";

// The command line's help: each command's lines of the usage, what it does, and one sentence
// per option. The usage above is the lines of all commands in this order.
struct TOptionHelp {
    std::string_view Option; // with its value as in the call: "--format FORMAT"
    std::string_view Text;
};
struct TCommandHelp {
    std::string_view Command;
    std::string_view Call; // the command's lines of the usage
    std::string_view Purpose;
    std::vector<TOptionHelp> Options;
};
const std::vector<TCommandHelp>& commandHelps();
std::string commandHelp(const TCommandHelp& command); // "knotenjagd COMMAND --help"
std::string programHelp();                            // "knotenjagd --help"
std::string windowHelp();                             // "maschenwart --help"

// The command line's progress line; counts come grouped by thousands.
std::string pagesRead(std::string_view done);
std::string searchingStructure(std::uint64_t item, std::uint64_t items, std::string_view done);
std::string searching(std::string_view done);
std::string buildingPageGraph(std::string_view done);
std::string pagesWritten(std::string_view done, std::string_view total);

} // namespace kj::texts
