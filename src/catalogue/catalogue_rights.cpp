#include "catalogue/catalogue_rights.h"

#include "errors/error.h"
#include "roles/role_permission_service.h"
#include "session/session_services.h"
#include "session/session_user.h"

namespace CatalogueRights {

bool sessionUserMay(UserAction action) {
    if (!LocalSession::hasServices()) return false;
    const SessionServices& session = LocalSession::services();
    const auto user = LocalSession::sessionUser(session.store);
    return user && user->can(action, session.roles);
}

void require(UserAction action) {
    if (sessionUserMay(action)) return;
    throw dorvik::Error(QString::fromLatin1(dorvik::Code::PermissionDenied), refusedKey,
                        QStringLiteral("the session user may not %1").arg(UserActions::name(action)));
}

bool isRefusal(const std::exception_ptr& error) {
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const dorvik::Error& e) {
        return dorvik::hasCode(e, dorvik::Code::PermissionDenied) && e.translationKey() == refusedKey;
    } catch (...) {
        return false;
    }
}

}  // namespace CatalogueRights
