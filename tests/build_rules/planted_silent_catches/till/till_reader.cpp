// Planted for the silent catch check: the first handler swallows its failure, the others say it.
#include <exception>

bool readTill(void (*read)()) {
    try {
        read();
    } catch (...) {
        return false;
    }
    return true;
}

bool readTillLogged(void (*read)()) {
    try {
        read();
    } catch (...) {
        qWarning() << "till unreadable";
        return false;
    }
    return true;
}

std::exception_ptr readTillLater(void (*read)()) {
    try {
        read();
    } catch (...) {
        // Captured inside the handler, the only place the current exception exists; the pointer
        // keeps the exception alive after the handler ends.
        return std::current_exception();
    }
    // An empty pointer means the read returned without throwing.
    return {};
}

// Rethrows to test the exception's dynamic type. The pointer must not be null, as
// std::rethrow_exception requires.
bool isTillFailure(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::runtime_error&) {
        return true;
    } catch (...) {
        return false;
    }
}

void readTillOrSay(void (*read)()) {
    try {
        read();
    } catch (...) {
        if (true) {
            // A bare throw passes on the same exception, its type intact.
            throw;
        }
    }
}
