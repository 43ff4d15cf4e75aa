/*
 * Raises the refusal for a missing right and recognises that same refusal later from a captured
 * exception.
 */
#include "catalogue/catalogue_rights.h"

#include "errors/error.h"
#include "session/session_user_source.h"

namespace CatalogueRights {

void require(const SessionUserSource& session, UserAction action) {
    if (session.can(action)) return;
    throw dorvik::Error(QString::fromLatin1(dorvik::Code::PermissionDenied), refusedKey,
                        QStringLiteral("the session user may not %1").arg(UserActions::name(action)));
}

bool isRefusal(const std::exception_ptr& error) {
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const dorvik::Error& e) {
        // Both code and key must match: a permission-denied error raised with another message key
        // does not count as this refusal.
        return dorvik::hasCode(e, dorvik::Code::PermissionDenied) && e.translationKey() == refusedKey;
    } catch (...) {
        return false;
    }
}

}  // namespace CatalogueRights
