#include "types/error.h"

#include "types/messages.h"

#include <new>

namespace kj {

namespace errors {
Error fileOpen(std::string_view fileName) {
    return Error(texts::fileOpen(fileName));
}
Error fileCreate(std::string_view fileName) {
    return Error(texts::fileCreate(fileName));
}
Error notAnInteger(std::string_view text) {
    return Error(texts::notAnInteger(text));
}
Error range() {
    return Error(std::string(texts::range));
}
Error overflow() {
    return Error(std::string(texts::overflow));
}
Error outOfMemory() {
    return Error(std::string(texts::outOfMemory));
}
Error clipboard() {
    return Error(std::string(texts::clipboard));
}
Error structureTruncated(std::string_view fileName) {
    return Error(texts::structureTruncated(fileName));
}
Error structureWithoutSteps(std::string_view fileName) {
    return Error(texts::structureWithoutSteps(fileName));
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
        return std::string(texts::unknownError);
    }
}

} // namespace kj
