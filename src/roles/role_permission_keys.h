#pragma once

#include "foundation/collections.h"
#include "foundation/record_fields.h"

#include <QString>

// The stored names of a role document in "roles", in one place.
namespace RolePermissionKeys {
inline const QString& collection = Collections::roles;
inline const QString id = QStringLiteral("id");
inline const QString nom = QStringLiteral("nom");
inline const QString permissions = QStringLiteral("permissions");
inline const QString entreprise = QStringLiteral("entreprise");
inline const QString isSystem = QStringLiteral("is_system");
inline const QString searchTerme = QStringLiteral("search_terme");
inline const QString updatedAt = QStringLiteral("updated_at");
inline const QString& entrepriseIdPath = records::entrepriseIdPath;
}  // namespace RolePermissionKeys
