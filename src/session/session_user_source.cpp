#include "session/session_user_source.h"

#include "session/session_user.h"

std::optional<Utilisateur> LocalSessionUserSource::user() const { return LocalSession::sessionUser(); }

const RolePermissions& LocalSessionUserSource::roles() const { return LocalSession::sessionRoles(); }

bool SessionUserSource::can(UserAction action) const {
    const std::optional<Utilisateur> u = user();
    return u && u->can(action, roles());
}
