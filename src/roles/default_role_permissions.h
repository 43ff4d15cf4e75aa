#pragma once

#include "docdb/value.h"
#include "roles/user_action.h"

#include <QString>
#include <QStringList>

#include <vector>

// One group of the roles editor: its key and its actions, in the order the editor shows them.
struct PermissionGroup {
    QString key;
    std::vector<UserAction> actions;
};

namespace PermissionGroups {
// The ten groups in order; together they hold every action exactly once.
const std::vector<PermissionGroup>& all();
// The key of the group holding the action.
QString groupOf(UserAction action);
}  // namespace PermissionGroups

struct DefaultRole {
    QString name;
    std::vector<UserAction> actions;  // stored order, duplicates kept
};

// The built-in roles: they seed an enterprise that has none and answer for a role name that
// has no stored record.
namespace DefaultRolePermissions {
const std::vector<DefaultRole>& all();
// The built-in role of that exact name, or null.
const DefaultRole* find(const QString& roleName);

// One entry per name that matches an action, in the names' order; anything else is skipped.
std::vector<UserAction> namesToPermissions(const docdb::Array& names);
std::vector<UserAction> namesToPermissions(const QStringList& names);
QStringList permissionsToNames(const std::vector<UserAction>& actions);
}  // namespace DefaultRolePermissions

// Role names other screens assign that have no built-in set.
namespace RoleNames {
inline const QString administrateur = QStringLiteral("Administrateur");
inline const QString commerciale = QStringLiteral("Commerciale");
inline const QString root = QStringLiteral("Root");
inline const QString partenaire = QStringLiteral("Partenaire");
inline const QString autres = QStringLiteral("Autres");
inline const QString serveur = QStringLiteral("Serveur");
inline const QString cuisinier = QStringLiteral("Cuisinier");
inline const QString caissier = QStringLiteral("Caissier");
}  // namespace RoleNames
