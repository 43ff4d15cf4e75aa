/*
 * Maps each kind of truck operation to the user right it needs and asks the session for it.
 * mayRecord() answers with a bool, while require() throws and so stops a write before it starts.
 */
#include "trucks/truck_rights.h"

#include "errors/error.h"
#include "session/session_user_source.h"
#include "trucks/camion_errors.h"

namespace TruckRights {

bool may(const SessionUserSource& session, UserAction action) { return session.can(action); }

UserAction rightToRecord(CamionOperationType type) {
    // Any kind other than recette asks the expense right.
    return type == CamionOperationType::recette ? UserAction::gererCamionRecettes : UserAction::gererCamionDepenses;
}

bool mayRecord(const SessionUserSource& session, CamionOperationType type) { return may(session, rightToRecord(type)); }

void require(const SessionUserSource& session, UserAction action) {
    if (may(session, action)) return;
    throw dorvik::Error(QString::fromLatin1(dorvik::Code::PermissionDenied), CamionErrors::accessDenied,
                        QStringLiteral("the session user may not %1").arg(UserActions::name(action)));
}

}  // namespace TruckRights
