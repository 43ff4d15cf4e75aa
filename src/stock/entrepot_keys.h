#pragma once

#include "foundation/collections.h"
#include "foundation/search_terms.h"

#include <QString>

// The stored names of a warehouse document in "entrepots", in one place.
namespace EntrepotKeys {
inline const QString& collection = Collections::entrepots;
inline const QString id = QStringLiteral("id");
inline const QString nom = QStringLiteral("nom");
inline const QString adresse = QStringLiteral("adresse");
inline const QString entreprise = QStringLiteral("entreprise");
inline const QString boutiques = QStringLiteral("boutiques");
inline const QString boutiqueIds = QStringLiteral("boutique_ids");
inline const QString actif = QStringLiteral("actif");
inline const QString& searchTerme = SearchTerms::searchTermeKey;
}  // namespace EntrepotKeys
