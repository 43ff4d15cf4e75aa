/*
 * Looks up the built-in groups and roles by walking their lists, and converts action names to
 * UserAction values and back.
 */
#include "roles/default_role_permissions.h"

namespace PermissionGroups {

// An action that no group holds gives an empty key.
QString groupOf(UserAction action) {
    for (const PermissionGroup& g : all())
        for (UserAction a : g.actions)
            if (a == action) return g.key;
    return {};
}

}  // namespace PermissionGroups

namespace DefaultRolePermissions {

// The pointer leads into the list all() returns by reference, so the caller must not free it.
const DefaultRole* find(const QString& roleName) {
    for (const DefaultRole& r : all())
        if (r.name == roleName) return &r;
    return nullptr;
}

// Elements that are no text are skipped like unknown names, and duplicates stay.
std::vector<UserAction> namesToPermissions(const docdb::Array& names) {
    std::vector<UserAction> out;
    for (const docdb::Value& v : names) {
        if (!v.isString()) continue;
        if (auto a = UserActions::fromName(v.toString())) out.push_back(*a);
    }
    return out;
}

std::vector<UserAction> namesToPermissions(const QStringList& names) {
    std::vector<UserAction> out;
    for (const QString& n : names)
        if (auto a = UserActions::fromName(n)) out.push_back(*a);
    return out;
}

QStringList permissionsToNames(const std::vector<UserAction>& actions) {
    QStringList out;
    for (UserAction a : actions) out << UserActions::name(a);
    return out;
}

}  // namespace DefaultRolePermissions
