/*
 * Answers permission questions by handing the user's own fields to RolePermissions.
 */
#include "session/utilisateur.h"

#include "roles/role_permissions.h"

bool Utilisateur::can(UserAction action, const RolePermissions& roles) const {
    return roles.can(action, code, isRoot, role);
}
