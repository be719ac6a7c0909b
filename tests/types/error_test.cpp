/*
 * Checks the text messageOf makes from a caught exception, whether it is the program's own, a
 * standard one or no exception class at all.
 */
#include "types/error.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

namespace kj {
namespace {

std::string messageOfThrow(const std::function<void()>& raise) {
    try {
        raise();
    } catch (...) {
        // current_exception gives the exception while it is being handled, so messageOf has to be
        // called inside this handler.
        return messageOf(std::current_exception());
    }
    return "nothing thrown";
}

TEST(MessageOf, EveryExceptionBecomesAGermanMessage) {
    struct Case {
        const char* Name;
        std::function<void()> Raise;
        std::string Message;
    };
    // length_error is expected to read as lack of memory, not to show its own what() text as
    // runtime_error does.
    const Case cases[] = {
        {"own error", [] { throw errors::fileOpen("a.html"); },
         "Datei a.html kann nicht geöffnet werden"},
        {"failed allocation", [] { throw std::bad_alloc(); }, "Zu wenig Arbeitsspeicher"},
        {"size beyond a container's reach", [] { throw std::length_error("vector"); },
         "Zu wenig Arbeitsspeicher"},
        {"other standard exception", [] { throw std::runtime_error("anders"); }, "anders"},
        {"not a standard exception", [] { throw 42; }, "Unbekannter Fehler"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(messageOfThrow(c.Raise), c.Message) << c.Name;
    }
}

} // namespace
} // namespace kj
