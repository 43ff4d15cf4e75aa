#include "session/utilisateur.h"

#include "roles/role_permission_service.h"
#include "session/session_user.h"

std::optional<Utilisateur> Utilisateur::auth() { return LocalSession::sessionUser(); }

bool Utilisateur::can(UserAction action) const {
    return RolePermissionService::I().can(action, code, isRoot, role);
}
