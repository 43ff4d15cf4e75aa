/*
 * Decides whether the session's user may change the floor. requireChange rests on mayChange, so
 * the question and the refusal cannot disagree.
 */
#include "restaurant/floor_rights.h"

#include "catalogue/catalogue_rights.h"
#include "errors/error.h"
#include "session/session_user_source.h"

namespace FloorRights {

bool mayChange(const SessionUserSource& session) {
    const auto user = session.user();
    // Without a signed-in user this is false before any role is looked at.
    return user && user->can(UserAction::ajouterModifierClients, session.roles());
}

void requireChange(const SessionUserSource& session) {
    if (mayChange(session)) return;
    throw dorvik::Error(QString::fromLatin1(dorvik::Code::PermissionDenied), CatalogueRights::refusedKey,
                        QStringLiteral("the session user may not %1").arg(UserActions::name(UserAction::ajouterModifierClients)));
}

}  // namespace FloorRights
