/*
 * Holds one process-wide pointer to the session's services without owning them. services() throws
 * until bindServices() has set it, and binding null unsets it.
 */
#include "session/session_services.h"

#include "errors/error.h"

namespace LocalSession {

namespace {
// Returns a reference to the pointer itself, so bindServices() can assign through it.
const SessionServices*& bound() {
    static const SessionServices* services = nullptr;
    return services;
}
}  // namespace

void bindServices(const SessionServices* services) { bound() = services; }

const SessionServices& services() {
    if (!bound())
        throw dorvik::Error(QString::fromLatin1(dorvik::Code::FailedPrecondition), dorvik::kUnknownErrorKey,
                            QStringLiteral("the session's services are not bound"));
    return *bound();
}

bool hasServices() { return bound() != nullptr; }

}  // namespace LocalSession
