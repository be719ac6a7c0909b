#include "types/error.h"

#include <new>

namespace kj {

namespace {
Error withName(std::string_view before, std::string_view name, std::string_view after) {
    std::string text;
    text.reserve(before.size() + name.size() + after.size());
    text.append(before).append(name).append(after);
    return Error(text);
}
} // namespace

namespace errors {
Error fileOpen(std::string_view fileName) {
    return withName("Datei ", fileName, " kann nicht geöffnet werden");
}
Error fileCreate(std::string_view fileName) {
    return withName("Datei ", fileName, " kann nicht erstellt werden");
}
Error notAnInteger(std::string_view text) {
    return withName("'", text, "' ist kein gültiger Integerwert");
}
Error range() {
    return Error("Fehler bei Bereichsprüfung");
}
Error overflow() {
    return Error("Integerüberlauf");
}
Error outOfMemory() {
    return Error("Zu wenig Arbeitsspeicher");
}
Error clipboard() {
    return Error("Zwischenablage kann nicht geöffnet werden");
}
Error structureTruncated(std::string_view fileName) {
    return withName("Strukturdatei ", fileName, " ist unvollständig");
}
Error structureWithoutSteps(std::string_view fileName) {
    return withName("Strukturdatei ", fileName, " enthält keinen Weg");
}
} // namespace errors

std::string messageOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const Error& e) {
        return e.what();
    } catch (const std::bad_alloc&) {
        return errors::outOfMemory().what();
    } catch (const std::length_error&) {
        return errors::outOfMemory().what();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        // Whatever else was thrown carries no text; the command still ends with a message.
        return "Unbekannter Fehler";
    }
}

} // namespace kj
