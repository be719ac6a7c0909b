/*
 * Builds the system's errors from the message texts and turns a caught exception back into the
 * text to show. The factories return a TError and leave the throwing to their caller; messageOf
 * works at the other end, on the stored exception.
 */
#include "types/error.h"

#include "types/messages.h"

#include <new>

namespace kj {

namespace errors {
TError fileOpen(std::string_view fileName) {
    return TError(texts::fileOpen(fileName));
}
TError fileCreate(std::string_view fileName) {
    return TError(texts::fileCreate(fileName));
}
TError notAnInteger(std::string_view text) {
    return TError(texts::notAnInteger(text));
}
TError range() {
    return TError(std::string(texts::Range));
}
TError overflow() {
    return TError(std::string(texts::Overflow));
}
TError outOfMemory() {
    return TError(std::string(texts::OutOfMemory));
}
TError clipboard() {
    return TError(std::string(texts::Clipboard));
}
TError structureTruncated(std::string_view fileName) {
    return TError(texts::structureTruncated(fileName));
}
TError structureWithoutSteps(std::string_view fileName) {
    return TError(texts::structureWithoutSteps(fileName));
}
} // namespace errors

std::string messageOf(std::exception_ptr error) {
    try {
        // Rethrowing is how the stored exception's type is found; the pointer must not be null.
        std::rethrow_exception(error);
    } catch (const TError& e) {
        return e.what();
    } catch (const std::bad_alloc&) {
        return errors::outOfMemory().what();
    } catch (const std::length_error&) {
        // A string or vector asked to grow beyond its maximum size throws this. Like bad_alloc it
        // must be caught before std::exception, whose handler would show the library's own text.
        return errors::outOfMemory().what();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        // Whatever else was thrown carries no text; the command still ends with a message.
        return std::string(texts::UnknownError);
    }
}

} // namespace kj
