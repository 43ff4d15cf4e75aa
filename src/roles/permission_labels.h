#pragma once

#include "roles/user_action.h"

#include <QString>

// Display texts of roles, permission groups and actions: the translation when there is one,
// else the identifier humanised.
namespace PermissionLabels {
QString role(const QString& name);
QString group(const QString& key);
QString permission(UserAction action);

inline QString roleKey(const QString& name) { return QStringLiteral("role_") + name; }
inline QString groupKey(const QString& key) { return QStringLiteral("permission_group_") + key; }
inline QString permissionKey(UserAction a) { return QStringLiteral("permission_") + UserActions::name(a); }

// "GestionnaireStock" → "Gestionnaire Stock", "sales_cash" → "Sales_cash".
QString humanize(const QString& identifier);
}  // namespace PermissionLabels
