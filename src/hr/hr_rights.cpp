#include "hr/hr_rights.h"

#include "errors/error.h"
#include "session/session_user_source.h"

namespace HrRights {

bool may(const SessionUserSource& session, UserAction action) {
    const auto user = session.user();
    return user && user->can(action, session.roles());
}

void require(const SessionUserSource& session, UserAction action) {
    if (may(session, action)) return;
    throw dorvik::Error(QString::fromLatin1(dorvik::Code::PermissionDenied), QString::fromLatin1(refusedKey),
                        QStringLiteral("the session user may not %1").arg(UserActions::name(action)));
}

}  // namespace HrRights
