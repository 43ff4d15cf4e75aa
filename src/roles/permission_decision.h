#pragma once

#include "roles/user_action.h"

#include <QString>

#include <optional>

class RolePermission;

// The one permission rule: root, or an empty personal code, may do everything; otherwise the
// role must be named and its set hold the action. The set is the enterprise's stored role of
// that name, else the built-in one; a stored role that could not be read grants nothing.
namespace PermissionDecision {

enum class Stored { None, Readable, Unreadable };

bool allows(UserAction action, const QString& code, bool isRoot, const std::optional<QString>& role, Stored stored,
            const RolePermission* storedRole = nullptr);

}  // namespace PermissionDecision
