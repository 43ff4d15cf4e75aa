#pragma once

#include "docdb/types.h"
#include "roles/role_permission.h"
#include "roles/user_action.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace backend {

// An enterprise's stored roles by name, read once, to tell what any of its users may do: the
// one permission rule (PermissionDecision) fed with the role a user record names.
class EnterpriseRoles {
public:
    EnterpriseRoles() = default;
    // The first stored role of a name answers for it, as the device's role table does.
    explicit EnterpriseRoles(const std::vector<docdb::DocumentSnapshot>& roles);

    // The query of the enterprise's roles.
    static docdb::QuerySpec query(const QString& entrepriseId);
    // Root, or no personal code: every right, whatever the role.
    static bool hasEveryRight(const docdb::Map& user);
    // Whether the user record's role needs the stored roles to be decided.
    static bool needsRoles(const docdb::Map& user);

    bool allows(const docdb::Map& user, UserAction action) const;
    // Whether every right the user holds is also one the other holds.
    bool within(const docdb::Map& user, const docdb::Map& other) const;

private:
    QHash<QString, std::optional<RolePermission>> byName_;  // nullopt: stored but unreadable
};

}  // namespace backend
