#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Every text the system shows a person, but the bytes of traces and pages (they are formats, not
// messages). The errors of types/error.h take their texts from here too.
namespace kj::texts {

// The window's captions: its title, headings, labels, buttons, check boxes and columns.
inline constexpr std::string_view WindowCaption = "Aufgabe 2: Knotenjagd";
inline constexpr std::string_view MessageBoxTitle = "Knotenjagd";
inline constexpr std::string_view ErrorBoxTitle = "Fehler";
inline constexpr std::string_view StructureHeading = "Strukturverwaltung";
inline constexpr std::string_view StructureFileLabel = "Strukturdatei:";
inline constexpr std::string_view LoadCaption = "laden";
inline constexpr std::string_view UnloadCaption = "entladen";
inline constexpr std::string_view SearchHeading = "Struktursuche";
inline constexpr std::string_view StartPageLabel = "Hauptseite:";
inline constexpr std::string_view ReadCaption = "einlesen";
inline constexpr std::string_view UndirectedCaption = "Links als ungerichtet betrachten";
inline constexpr std::string_view HtmlCaption = "HTML wie ein Browser lesen";
inline constexpr std::string_view PagesLabel = "Seiten innerhalb der Website:";
inline constexpr std::string_view LinksLabel = "Links auf der ausgewählten Seite::";
inline constexpr std::string_view SearchSelectedCaption = "ausgewählte Struktur suchen";
inline constexpr std::string_view SearchAllCaption = "alle Strukturen suchen";
inline constexpr std::string_view GenerationHeading = "Seitenerzeugung";
inline constexpr std::string_view TargetDirectoryLabel = "Zielverzeichnis:";
inline constexpr std::string_view PageCountLabel = "Seitenanzahl:";
inline constexpr std::string_view GenerateCaption = "ausgewählte Struktur erzeugen";
inline constexpr std::string_view AvoidOthersCaption =
    "andere Strukturen möglichst nicht mit erzeugen";
inline constexpr std::string_view StructureNameColumn = "Strukturname";
inline constexpr std::string_view StructureFileColumn = "Strukturdatei";
inline constexpr std::string_view StatusColumn = "Status";
inline constexpr std::string_view CancelCaption = "Abbrechen";
// The progress display's name for a screen reader.
inline constexpr std::string_view ProgressName = "Fortschritt";

// The status of a structure row, and the command line's answer to a search.
inline constexpr std::string_view BeingTested = "wird getestet";
inline constexpr std::string_view Contained = "enthalten";
inline constexpr std::string_view NotContained = "nicht enthalten";
std::string_view containedOrNot(bool isContained);
// What a screen reader reads when a row's status changes: the structure's name, its new status
// and, for a contained structure, the page of each vertex.
std::string statusAnnouncement(std::string_view structureName, std::string_view status,
                               std::string_view placement);

// Message boxes of the window's commands.
inline constexpr std::string_view StructureNotPresent = "Struktur nicht vorhanden";
inline constexpr std::string_view StructureAlreadyListed = "Struktur schon in der Liste enthalten";
std::string pageCountBelowVertexCount(std::int32_t n, std::int32_t m);
inline constexpr std::string_view AvoidedStructureOccurs =
    "Leider konnte kein Graph erzeugt werden, indem die angegebenen Strukturen nicht enthalten "
    "sind.\r\nAber es wurde einer mitder festgelegten Struktur erzeugt";

// Error texts; a name in them is the raw bytes of the name.
std::string fileOpen(std::string_view fileName);
std::string fileCreate(std::string_view fileName);
std::string notAnInteger(std::string_view text);
inline constexpr std::string_view Range = "Fehler bei Bereichsprüfung";
inline constexpr std::string_view Overflow = "Integerüberlauf";
inline constexpr std::string_view OutOfMemory = "Zu wenig Arbeitsspeicher";
inline constexpr std::string_view Clipboard = "Zwischenablage kann nicht geöffnet werden";
inline constexpr std::string_view UnknownError = "Unbekannter Fehler";
std::string structureTruncated(std::string_view fileName);
std::string structureWithoutSteps(std::string_view fileName);

// The command line.
inline constexpr std::string_view OutputFailed = "Ausgabe kann nicht geschrieben werden";
inline constexpr std::string_view Usage =
    "Aufruf:\n"
    "  knotenjagd read [--undirected] [--html] [--format FORMAT] [--quiet] START\n"
    "  knotenjagd search [--undirected] [--html] [--trace FILE] [--placement]\n"
    "                    [--count] [--format FORMAT] [--quiet] START STF...\n"
    "  knotenjagd search --all [--limit N] [--undirected] [--html] [--quiet]\n"
    "                    START STF\n"
    "  knotenjagd generate [--avoid STF]... [--dir DIR] [-n N] [--quotes FILE]\n"
    "                      [--seed S] [--trace FILE] [--quiet] STF\n"
    "  knotenjagd make-stf OUT --name NAME [--vertices M] [--min-out LIST]\n"
    "                      [--min-in LIST] --path LIST [--path LIST]...\n"
    "  knotenjagd show-stf [--format FORMAT] [-o DATEI] FILE\n"
    "  knotenjagd dot [--undirected] [--html] [--highlight STF] [--format FORMAT]\n"
    "                 [-o DATEI] [--quiet] START\n";
inline constexpr std::string_view NoCommand = "Kein Befehl angegeben";
std::string unknownCommand(std::string_view command);
std::string unknownOption(std::string_view option);
std::string optionNeedsValue(std::string_view option);
inline constexpr std::string_view TooFewArguments = "Zu wenige Argumente";
inline constexpr std::string_view TooManyArguments = "Zu viele Argumente";
std::string notAWholeNumber(std::string_view what, std::string_view word);
std::string wholeNumberOutOfRange(std::string_view what, std::int64_t min, std::int64_t max,
                                  std::string_view word);
std::string notASeed(std::string_view word);
inline constexpr std::string_view DegreeListsDiffer =
    "--min-out und --min-in sind verschieden lang";
std::string degreeListTooLong(std::string_view option, std::int32_t m);
inline constexpr std::string_view EmptyName = "make-stf braucht einen nicht leeren --name";
inline constexpr std::string_view NoPath = "make-stf braucht mindestens ein --path";
inline constexpr std::string_view VertexCountOutOfRange =
    "Die Knotenzahl muss zwischen 1 und 536870911 liegen";
std::string vertexOutOfRange(std::int64_t vertex, std::int32_t m);
std::string nothingHighlighted(std::string_view structureName);
std::string vertexLabel(std::int32_t vertex); // a marked page's second line in dot
std::string unknownFormat(std::string_view format);
std::string siteTooLargeForPicture(std::int64_t pages, std::int64_t links);
inline constexpr std::string_view StructureTooLargeForPicture =
    "Die Struktur ist zu groß für ein lesbares Bild";
inline constexpr std::string_view JsonBesideStreamedTrace =
    "--format json verträgt sich nicht mit --trace -";
std::string besideAll(std::string_view option);
inline constexpr std::string_view LimitWithoutAll = "--limit gilt nur mit --all";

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
// The window's help on F1: what each panel does, how to begin, where the working folder and the
// manual are.
inline constexpr std::string_view HelpTitle = "Hilfe zu Knotenjagd";
std::string windowGuide(std::string_view workingFolder);
std::string windowUsage(); // the window program's calls, after a wrong call

// Pictures of structures and sites.
inline constexpr std::string_view PictureFailed = "Das Bild kann nicht gezeichnet werden";
inline constexpr std::string_view StartVertex = "Anfang";
std::string degreeMinima(std::int32_t minOut, std::int32_t minIn); // empty where both are 0
std::string pathName(std::int32_t path);                           // "Pfad 2"
// The picture's name for a screen reader: which structure, and whether where it was found.
std::string pictureName(std::string_view structureName, bool found);
inline constexpr std::string_view PictureWindowCaption = "Strukturbild";
inline constexpr std::string_view ShowPictureCaption = "Bild anzeigen \xE2\x80\xA6";
inline constexpr std::string_view SavePictureCaption = "Bild speichern \xE2\x80\xA6";
inline constexpr std::string_view NoStructureSelected = "Keine Struktur ausgewählt";
inline constexpr std::string_view PictureFileFilter = "SVG-Bild (*.svg);;PNG-Bild (*.png)";

// The command line's progress line; counts come grouped by thousands.
std::string pagesRead(std::string_view done);
std::string searchingStructure(std::uint64_t item, std::uint64_t items, std::string_view done);
std::string searching(std::string_view done);
std::string countingStructure(std::uint64_t item, std::uint64_t items, std::string_view done);
std::string counting(std::string_view done);
std::string buildingPageGraph(std::string_view done);
std::string testingPageGraph(std::uint64_t test, std::string_view done);
std::string pagesWritten(std::string_view done, std::string_view total);

} // namespace kj::texts
