#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kj {

// The one error type of the system. Its message is the German text shown to the user; file
// names inside it are the raw bytes of the name, to be shown through showText().
class TError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace errors {
TError fileOpen(std::string_view fileName);   // "Datei %s kann nicht geöffnet werden"
TError fileCreate(std::string_view fileName); // "Datei %s kann nicht erstellt werden"
TError notAnInteger(std::string_view text);   // "'%s' ist kein gültiger Integerwert"
TError range();                               // "Fehler bei Bereichsprüfung"
TError overflow();                            // "Integerüberlauf"
TError outOfMemory();                         // "Zu wenig Arbeitsspeicher"
TError clipboard();                           // "Zwischenablage kann nicht geöffnet werden"
TError structureTruncated(std::string_view fileName);
TError structureWithoutSteps(std::string_view fileName);
} // namespace errors

// The German message for any exception that reaches a command's boundary: the system's own
// errors carry it, a failed allocation becomes "Zu wenig Arbeitsspeicher", and anything that is
// not a std::exception becomes "Unbekannter Fehler".
std::string messageOf(std::exception_ptr error);

} // namespace kj
