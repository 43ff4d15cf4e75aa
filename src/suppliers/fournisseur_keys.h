#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of a supplier in "fournisseurs", which purchasing documents embed under
// "fournisseur" (with its "id"), in one place.
namespace FournisseurKeys {
inline const QString& collection = Collections::fournisseurs;

inline const QString id = QStringLiteral("id");
inline const QString nom = QStringLiteral("nom");
inline const QString telephone = QStringLiteral("telephone");
inline const QString email = QStringLiteral("email");
inline const QString adresse = QStringLiteral("adresse");
inline const QString boutique = QStringLiteral("boutique");
inline const QString searchTerme = QStringLiteral("search_terme");

// Query path.
inline const QString boutiqueId = QStringLiteral("boutique.id");
}  // namespace FournisseurKeys
