/*
 * Builds the German texts that the programs show: error messages, answers, progress lines, picture
 * labels and help pages. Messages are put together from fixed words and arguments by joined, which
 * copies its parts into a new string, so the result does not refer to the arguments. Help pages
 * start from lists of options; helpText lays these out in two columns, and wrapped breaks the
 * running text at 80 columns. Apart from the command table, which is built once at its first use,
 * the functions keep no state between calls.
 */
#include "types/messages.h"

#include <algorithm>

namespace kj::texts {

namespace {
// The parts are views, and the numbers among them point into temporary strings from
// std::to_string. Those live until the end of the full expression that holds the call, long enough
// for the copy made here. A list of parts stored in a variable first would be left with dangling
// views.
std::string joined(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (const std::string_view part : parts) {
        text.append(part);
    }
    return text;
}
} // namespace

std::string_view containedOrNot(bool isContained) {
    return isContained ? Contained : NotContained;
}

std::string statusAnnouncement(std::string_view structureName, std::string_view status,
                               std::string_view placement) {
    // Without a placement the parentheses go too, so the line does not end in "()".
    if (placement.empty()) {
        return joined({structureName, ": ", status});
    }
    return joined({structureName, ": ", status, " (", placement, ")"});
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
    // The quotes keep an empty or blank text visible in the message.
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
// what opens the sentence and word ends it, both put in unchanged, so what must read as the
// sentence's subject.
std::string notAWholeNumber(std::string_view what, std::string_view word) {
    return joined({what, " erwartet eine ganze Zahl, nicht ", word});
}
// Both bounds are named as allowed values, so a caller whose upper limit is exclusive must pass
// one less.
std::string wholeNumberOutOfRange(std::string_view what, std::int64_t min, std::int64_t max,
                                  std::string_view word) {
    return joined({what, " erwartet eine ganze Zahl von ", std::to_string(min), " bis ",
                   std::to_string(max), ", nicht ", word});
}
std::string besideAll(std::string_view option) {
    return joined({"--all verträgt sich nicht mit ", option});
}
// The upper bound 4294967295 is 2^32 - 1. It is spelled out here and again in the help of
// generate's --seed, so the two texts have to change together.
std::string notASeed(std::string_view word) {
    return joined({"--seed erwartet eine Zahl von 0 bis 4294967295, nicht ", word});
}
std::string degreeListTooLong(std::string_view option, std::int32_t m) {
    return joined({option, " nennt mehr als ", std::to_string(m), " Knoten"});
}
std::string vertexOutOfRange(std::int64_t vertex, std::int32_t m) {
    // Vertices count from 0, so m = 5 gives "0..4". Widening m before the subtraction keeps it
    // from overflowing for any 32-bit m. The vertex comes in 64 bits, so a number too large for 32
    // bits can still be named.
    return joined({"Knoten ", std::to_string(vertex), " liegt nicht in 0..",
                   std::to_string(std::int64_t{m} - 1)});
}

std::string nothingHighlighted(std::string_view structureName) {
    return joined({"Struktur ", structureName, " ist nicht enthalten, nichts markiert"});
}

std::string vertexLabel(std::int32_t vertex) {
    return joined({"Ecke ", std::to_string(vertex)});
}

std::string unknownFormat(std::string_view format) {
    return joined({"Unbekanntes Format ", format});
}

std::string siteTooLargeForPicture(std::int64_t pages, std::int64_t links) {
    return joined({"Die Website ist mit ", std::to_string(pages), " Seiten und ",
                   std::to_string(links),
                   " Links zu groß für ein lesbares Bild; ohne --format gibt dot sie als "
                   "DOT-Text aus"});
}

// A minimum of 0 or less asks for nothing and is left out. Minima of 2 and 1 give "≥2 aus / ≥1
// ein", 2 and 0 give "≥2 aus", and 0 and 0 give an empty text. The escapes are the UTF-8 bytes of
// "≥".
std::string degreeMinima(std::int32_t minOut, std::int32_t minIn) {
    const std::string out =
        minOut > 0 ? joined({"\xE2\x89\xA5", std::to_string(minOut), " aus"}) : "";
    const std::string in = minIn > 0 ? joined({"\xE2\x89\xA5", std::to_string(minIn), " ein"}) : "";
    if (out.empty() || in.empty()) {
        // At most one half has text here, so adding them yields that half, or nothing, without the
        // separator.
        return out + in;
    }
    return joined({out, " / ", in});
}

std::string pictureName(std::string_view structureName, bool found) {
    return joined({"Bild der Struktur ", structureName, found ? ", gefunden auf der Website" : ""});
}

std::string pathName(std::int32_t path) {
    return joined({"Pfad ", std::to_string(path)});
}

namespace {

// This and the next three options are shared by several commands, so their wording is the same in
// each help. dot brings its own text for --undirected, which adds that an edge appears only once.
constexpr TOptionHelp Undirected{"--undirected", "Betrachtet jeden Link als ungerichtet."};
constexpr TOptionHelp Quiet{"--quiet", "Zeigt auf dem Terminal keine Fortschrittszeile."};
constexpr TOptionHelp Output{"-o DATEI",
                             "Schreibt in die Datei DATEI statt auf die Standardausgabe."};
constexpr TOptionHelp Html{"--html",
                           "Liest die Seiten wie ein Browser: jedes <a href> des Dokuments, ohne "
                           "Kommentare und Skripte, ohne #Anker und ?Anfrage, Links zu anderen "
                           "Rechnern ausgenommen."};

// The width of a text on a terminal: one column per character, as UTF-8 counts them.
std::size_t columnsOf(std::string_view text) {
    std::size_t columns = 0;
    for (const char c : text) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted: "für" has
        // four bytes but three columns. Counting bytes would break lines with umlauts too early.
        columns += (static_cast<unsigned char>(c) & 0xC0U) != 0x80U ? 1 : 0;
    }
    return columns;
}

// Fills lines of at most 80 columns with the words of text, each line but the first indented
// by indent columns; the first starts at column indent too, its indentation already written.
std::string wrapped(std::string_view text, std::size_t indent) {
    constexpr std::size_t Width = 80;
    std::string out;
    std::size_t column = indent;
    // Tells whether the current line still lacks a word. The column cannot tell this by itself as
    // simply, since a line starts at indent and not at 0.
    bool lineEmpty = true;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        // For the last word find returns npos, and substr then takes the whole rest of the text.
        const std::string_view word = text.substr(0, space);
        // npos + 1 would wrap to 0 and remove nothing, so the loop would never end; the last word
        // therefore clears the text by its full size.
        text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
        // The 1 is the blank before the word. At column 70 a word of 9 columns ends exactly at 80
        // and stays, while one of 10 moves to the next line. A word too long for a line is not
        // split: on an empty line this test does not apply, so the word is written there and runs
        // over.
        if (!lineEmpty && column + 1 + columnsOf(word) > Width) {
            out.append("\n").append(indent, ' ');
            column = indent;
            lineEmpty = true;
        }
        // The blank is written just before a word that follows another on its line, so a line
        // broken above has no trailing blank.
        if (!lineEmpty) {
            out += ' ';
            ++column;
        }
        out.append(word);
        column += columnsOf(word);
        lineEmpty = false;
    }
    // The newline ends the last line, so callers need not add one; an empty text gives a single
    // newline.
    return out + "\n";
}

// Measures the widest option first, then writes one entry per option with the texts aligned. call
// is printed as it stands and has to bring its own indentation, line breaks and final newline; the
// newline added after it makes the blank line before the purpose.
std::string helpText(std::string_view call, std::string_view purpose,
                     const std::vector<TOptionHelp>& options) {
    std::size_t optionWidth = 0;
    for (const TOptionHelp& option : options) {
        // size() counts bytes, which equals columns as long as option names are ASCII, as those in
        // this code are.
        optionWidth = std::max(optionWidth, option.Option.size());
    }
    std::string text = joined({"Aufruf:\n", call, "\n", wrapped(purpose, 0), "\nOptionen:\n"});
    for (const TOptionHelp& option : options) {
        text.append("  ").append(option.Option);
        // Two blanks, the option and this padding add up to optionWidth + 5, the indent passed to
        // wrapped below; the two sums must stay equal. With a widest option of 14, "--name NAME"
        // (11) gets 6 blanks and its text starts at column 19, like its neighbours.
        text.append(optionWidth + 3 - option.Option.size(), ' ');
        text.append(wrapped(option.Text, optionWidth + 5));
    }
    return text;
}

// Works on its own copy of the list, so the static command table stays as it is and a second help
// for the same command does not show the two entries twice. They have to be added before helpText
// measures the widths.
std::vector<TOptionHelp> withHelpAndVersion(std::vector<TOptionHelp> options) {
    options.push_back({"-h, --help", "Zeigt diese Hilfe."});
    options.push_back({"--version", "Zeigt Name und Version des Programms."});
    return options;
}

} // namespace

// The table is built at the first call, thread-safe as a local static, and lives until the program
// ends, so callers may keep the reference. Call texts are laid out by hand, with breaks,
// indentation and a final newline, since helpText prints them unwrapped. Purposes and option texts
// are running text without newlines, because wrapped would not restart its column count after one.
// Figures such as dot's 5000 or generate's default of 10 are written into the words, not taken
// from constants.
const std::vector<TCommandHelp>& commandHelps() {
    static const std::vector<TCommandHelp> Commands = {
        {"read",
         "  knotenjagd read [--undirected] [--html] [--format FORMAT] [--quiet] START\n",
         "Liest die Website ab der Hauptseite START ein und gibt ihren Linkgraphen aus, als Text "
         "eine Zeile je Seite: Nummer, Name, Eingangsgrad und die Ziele ihrer Links.",
         {Undirected,
          Html,
          {"--format FORMAT", "Gibt den Graphen als text (Vorgabe), graphml oder json aus."},
          Quiet}},
        {"search",
         "  knotenjagd search [--undirected] [--html] [--trace FILE] [--placement]\n"
         "                    [--count] [--format FORMAT] [--quiet] START STF...\n"
         "  knotenjagd search --all [--limit N] [--undirected] [--html] [--quiet]\n"
         "                    START STF\n",
         "Liest die Website ab der Hauptseite START ein und sucht darin die Struktur jeder "
         "Strukturdatei STF, der Reihe nach; je Datei eine Zeile mit Dateiname, Strukturname und "
         "„enthalten“ oder „nicht enthalten“. Mit --all stattdessen jede Platzierung der "
         "Struktur, eine Zeile je Platzierung.",
         {Undirected,
          Html,
          {"--trace FILE",
           "Schreibt das Protokoll der letzten Suche in die Datei FILE, „-“ ist die "
           "Standardausgabe."},
          {"--placement", "Nennt zu jeder enthaltenen Struktur die Seiten ihrer Knoten."},
          {"--count", "Hängt an jede Zeile die genaue Zahl der Platzierungen an."},
          {"--format FORMAT", "Gibt die Antworten als text (Vorgabe) oder json aus."},
          {"--all", "Gibt statt der Antworten jede Platzierung aus, eine Zeile im Format von "
                    "--placement, geordnet nach den Seitennummern der Knoten 0, 1 und so fort."},
          {"--limit N", "Hört mit --all nach N Zeilen auf."},
          Quiet}},
        {"generate",
         "  knotenjagd generate [--avoid STF]... [--dir DIR] [-n N] [--quotes FILE]\n"
         "                      [--seed S] [--trace FILE] [--quiet] STF\n",
         "Erzeugt eine Website aus Zitatseiten, deren Linkgraph die Struktur der Datei STF "
         "enthält. Status 3 heißt: geschrieben, aber eine zu meidende Struktur ist enthalten.",
         {{"--avoid STF", "Meidet die Struktur der Datei STF, so gut es geht; auch mehrmals."},
          {"--dir DIR", "Schreibt die Seiten in den Ordner DIR statt in das aktuelle."},
          {"-n N", "Erzeugt N Seiten, ohne die Option 10."},
          {"--quotes FILE", "Nimmt die Zitate aus der Datei FILE statt aus zitate.html."},
          {"--seed S", "Legt die Zufallszahlen mit dem Startwert S von 0 bis 4294967295 fest."},
          {"--trace FILE",
           "Schreibt das Protokoll des letzten Tests in die Datei FILE, „-“ ist die "
           "Standardausgabe."},
          Quiet}},
        {"make-stf",
         "  knotenjagd make-stf OUT --name NAME [--vertices M] [--min-out LIST]\n"
         "                      [--min-in LIST] --path LIST [--path LIST]...\n",
         "Schreibt eine Strukturdatei OUT. LIST ist eine Liste ganzer Zahlen, durch Kommas "
         "getrennt.",
         {{"--name NAME", "Gibt der Struktur den Namen NAME; ohne ihn geht es nicht."},
          {"--vertices M",
           "Legt die Knotenzahl fest, sonst die Länge der Gradlisten oder der größte Knoten + 1."},
          {"--min-out LIST", "Nennt die Mindestausgangsgrade der Knoten, fehlende sind 0."},
          {"--min-in LIST", "Nennt die Mindesteingangsgrade der Knoten, fehlende sind 0."},
          {"--path LIST", "Fügt einen Weg über diese Knoten an; mindestens einer ist nötig."}}},
        {"show-stf",
         "  knotenjagd show-stf [--format FORMAT] [-o DATEI] FILE\n",
         "Zeigt die Struktur der Strukturdatei FILE: Name, Knotenzahl, Mindestgrade, Wege und "
         "erreichte Knoten, oder als Bild.",
         {{"--format FORMAT", "text (Vorgabe), svg oder png: ein Bild der Struktur, von "
                              "Graphviz' Bibliothek gesetzt."},
          Output}},
        {"dot",
         "  knotenjagd dot [--undirected] [--html] [--highlight STF] [--format FORMAT]\n"
         "                 [-o DATEI] [--quiet] START\n",
         "Liest die Website ab der Hauptseite START ein und gibt ihren Linkgraphen in Graphviz "
         "DOT aus, oder als Bild.",
         {{"--undirected", "Betrachtet Links als ungerichtet, jede Kante nur einmal."},
          Html,
          {"--highlight STF", "Markiert, wo die Struktur der Datei STF im Graphen liegt."},
          {"--format FORMAT", "dot (Vorgabe), svg oder png: ein Bild des Graphen, von Graphviz' "
                              "Bibliothek gesetzt; eine Website von mehr als 5000 Seiten und "
                              "Links zusammen ist zu groß dafür."},
          Output,
          Quiet}},
    };
    return Commands;
}

std::string commandHelp(const TCommandHelp& command) {
    return helpText(command.Call, command.Purpose, withHelpAndVersion(command.Options));
}

// The opening paragraph alone is wrapped by code. The lines added after it are broken by hand, so
// whoever edits them has to watch their width.
std::string programHelp() {
    std::string text = wrapped("Knotenjagd liest Websites aus HTML-Dateien als Linkgraphen ein, "
                               "sucht kleine Strukturen darin und erzeugt Websites, die eine "
                               "Struktur enthalten.",
                               0);
    text.append("\n").append(Usage);
    text.append("  knotenjagd BEFEHL --help\n"
                "  knotenjagd --help | --version\n\n");
    text.append("Fehler enden mit Status 1, falsche Aufrufe mit Status 2. Die Optionen eines\n"
                "Befehls erklärt „knotenjagd BEFEHL --help“, alles Weitere „man knotenjagd“.\n");
    return text;
}

namespace {
// Shared by windowHelp and windowUsage so that both name the same calls. The indentation and the
// final newline belong to the text, as both print it as it stands.
constexpr std::string_view WindowCalls = "  maschenwart [--help | --version]\n"
                                         "  maschenwart --meldung TEXT\n";
} // namespace

// The paragraphs carry no line breaks of their own, unlike the terminal help, so whatever displays
// the text has to wrap them. Names of buttons, keys and files are written out here, and a change
// to one of them has to be repeated in this text. workingFolder is copied in unchanged, between
// its label and the sentence about the files in it.
std::string windowGuide(std::string_view workingFolder) {
    return joined(
        {"Knotenjagd sucht kleine Strukturen im Linkgraphen einer Website aus HTML-Dateien und "
         "erzeugt Websites, die eine Struktur enthalten.\n\n"
         "Strukturverwaltung (oben): eine Strukturdatei wählen oder eingeben und "
         "„laden“; die Liste zeigt jede geladene Struktur mit ihrem "
         "Status, „entladen“ nimmt die ausgewählte heraus. "
         "„Bild anzeigen …“ (Alt+N) zeigt die "
         "ausgewählte Struktur als Bild, nach einer Suche mit den Seiten, auf denen sie "
         "liegt.\n\n"
         "Struktursuche (Mitte): „einlesen“ liest die Website ab der "
         "Hauptseite; links stehen ihre Seiten, rechts die Links der ausgewählten Seite. "
         "„ausgewählte Struktur suchen“ und „alle "
         "Strukturen suchen“ entscheiden, ob die Strukturen vorkommen; das Protokoll "
         "der letzten Suche liegt danach in der Zwischenablage. „Abbrechen“ "
         "hält eine laufende Arbeit an.\n\n"
         "Seitenerzeugung (unten): schreibt so viele Zitatseiten, wie die Seitenanzahl sagt, in "
         "das "
         "Zielverzeichnis; ihr Linkgraph enthält die ausgewählte Struktur und, wenn "
         "angekreuzt, möglichst keine der anderen.\n\n"
         "So geht es los: dreieck.stf laden, „einlesen“, dann "
         "„alle Strukturen suchen“.\n\n"
         "Arbeitsordner: ",
         workingFolder,
         "\nDort liegen die Strukturdateien (*.stf), zitate.html und die Website ab 0.html.\n\n"
         "Tastatur: Alt mit dem unterstrichenen Buchstaben erreicht jedes Feld und jede "
         "Schaltfläche, Tab geht von Feld zu Feld, F1 zeigt diese Hilfe.\n\n"
         "Handbuch: man maschenwart, für die Kommandozeile man knotenjagd."});
}

// Uses the same layout as the command-line help. With "--meldung TEXT" as the widest entry, at 14
// bytes, the option texts start at column 19.
std::string windowHelp() {
    return helpText(WindowCalls,
                    "Öffnet das Fenster von Knotenjagd im aktuellen Verzeichnis. Es bietet "
                    "dessen Strukturdateien (*.stf) an und liest beim Start die Zitatdatei "
                    "zitate.html; fehlt sie, zeigt es den Fehler und endet. Die üblichen "
                    "Optionen von Qt (etwa -platform) gelten.",
                    withHelpAndVersion(
                        {{"--meldung TEXT", "Zeigt TEXT in einem Fehlerfenster und endet, ohne das "
                                            "Hauptfenster zu öffnen; so meldet maschenwart-start "
                                            "seine Fehler."}}));
}

// Gives the calls alone, without purpose and options; the closing newline comes from WindowCalls.
std::string windowUsage() {
    return joined({"Aufruf:\n", WindowCalls});
}

// Here and in the progress texts below, done arrives as finished text, so the caller decides how
// the number is written.
std::string pagesRead(std::string_view done) {
    return joined({"Seiten eingelesen: ", done});
}
// item is printed unchanged, 2 and 5 giving "Struktur 2 von 5", so a caller that holds an index
// from 0 must add 1.
std::string searchingStructure(std::uint64_t item, std::uint64_t items, std::string_view done) {
    return joined({"Suche nach Struktur ", std::to_string(item), " von ", std::to_string(items),
                   ": ", done, " Schritte"});
}
std::string searching(std::string_view done) {
    return joined({"Suche: ", done, " Schritte"});
}
std::string countingStructure(std::uint64_t item, std::uint64_t items, std::string_view done) {
    return joined({"Zählung bei Struktur ", std::to_string(item), " von ", std::to_string(items),
                   ": ", done, " Platzierungen"});
}
std::string counting(std::string_view done) {
    return joined({"Zählung: ", done, " Platzierungen"});
}
std::string buildingPageGraph(std::string_view done) {
    return joined({"Seitengraph wird erzeugt: ", done, " Schritte"});
}
// The test's number stands without a total, unlike the structure's number in the texts above.
std::string testingPageGraph(std::uint64_t test, std::string_view done) {
    return joined(
        {"Seitengraph wird erzeugt, Test ", std::to_string(test), ": ", done, " Schritte"});
}
// Both counts come as text, so the caller can write them in the same form.
std::string pagesWritten(std::string_view done, std::string_view total) {
    return joined({"Seiten geschrieben: ", done, " von ", total});
}

} // namespace kj::texts
