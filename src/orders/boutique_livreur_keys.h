#pragma once

#include "foundation/collections.h"

#include <QString>

// A shop's delivery person: "boutique_livreurs/<automatic id>".
namespace BoutiqueLivreurKeys {
inline const QString& collection = Collections::boutiqueLivreurs;
inline const QString nom = QStringLiteral("nom");
inline const QString telephone = QStringLiteral("telephone");  // nine digits beginning with 6
inline const QString boutiqueId = QStringLiteral("boutique_id");
inline const QString entrepriseId = QStringLiteral("entreprise_id");
inline const QString actif = QStringLiteral("actif");  // absent reads as active
inline const QString searchTerme = QStringLiteral("search_terme");
inline const QString createdAt = QStringLiteral("created_at");
inline const QString updatedAt = QStringLiteral("updated_at");
}  // namespace BoutiqueLivreurKeys
