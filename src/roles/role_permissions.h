#pragma once

#include "roles/user_action.h"

#include <QString>

#include <optional>

// What a user's role lets him do, asked with his code, root flag and role. The application
// hands the enterprise's live table (RolePermissionService); a caller without one asks the
// built-in sets.
class RolePermissions {
public:
    virtual ~RolePermissions() = default;
    virtual bool can(UserAction action, const QString& code, bool isRoot, const std::optional<QString>& role) const = 0;
};

// The built-in roles only, as the live table answers before any stored role is read.
class BuiltInRolePermissions final : public RolePermissions {
public:
    bool can(UserAction action, const QString& code, bool isRoot, const std::optional<QString>& role) const override;
};

// The built-in sets, for whoever is handed no enterprise's roles (a stateless constant).
const RolePermissions& builtInRolePermissions();
