#include "session/utilisateur.h"

#include "roles/role_permissions.h"
#include "session/session_user.h"

std::optional<Utilisateur> Utilisateur::auth() { return LocalSession::sessionUser(); }

bool Utilisateur::can(UserAction action, const RolePermissions& roles) const {
    return roles.can(action, code, isRoot, role);
}
