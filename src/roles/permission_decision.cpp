/*
 * Answers whether an action is allowed from its arguments alone, so the service and the built-in
 * check share one order of tests.
 */
#include "roles/permission_decision.h"

#include "roles/default_role_permissions.h"
#include "roles/role_permission.h"
#include "roles/role_permissions.h"

#include <algorithm>

namespace PermissionDecision {

bool allows(UserAction action, const QString& code, bool isRoot, const std::optional<QString>& role, Stored stored,
            const RolePermission* storedRole) {
    // Tested first, so root passes even without a role or with an unreadable one.
    if (isRoot || code.isEmpty()) return true;
    if (!role || role->isEmpty()) return false;
    // Names are compared as text, so a stored name that matches no action grants nothing. Readable
    // without a record falls through to the built-in set.
    if (stored == Stored::Readable && storedRole) return storedRole->permissions.contains(UserActions::name(action));
    if (stored == Stored::Unreadable) return false;
    if (const DefaultRole* builtIn = DefaultRolePermissions::find(*role))
        return std::find(builtIn->actions.begin(), builtIn->actions.end(), action) != builtIn->actions.end();
    return false;
}

}  // namespace PermissionDecision

bool BuiltInRolePermissions::can(UserAction action, const QString& code, bool isRoot,
                                 const std::optional<QString>& role) const {
    return PermissionDecision::allows(action, code, isRoot, role, PermissionDecision::Stored::None);
}

// Built on the first call and shared by every caller.
const RolePermissions& builtInRolePermissions() {
    static const BuiltInRolePermissions builtIn;
    return builtIn;
}
