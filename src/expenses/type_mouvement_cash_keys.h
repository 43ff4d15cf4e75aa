#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of a shop's expense type in "type_mouvement_cash".
namespace TypeMouvementCashKeys {
inline const QString& collection = Collections::typeMouvementCash;
inline const QString id = QStringLiteral("id");
inline const QString nom = QStringLiteral("nom");
inline const QString boutique = QStringLiteral("boutique");
inline const QString searchTerme = QStringLiteral("search_terme");
inline const QString boutiqueId = QStringLiteral("boutique.id");

// The type an expense gets when none was chosen, kept at the shop's id followed by this suffix.
inline const QString defaultNom = QStringLiteral("Autre");
inline const QString defaultIdSuffix = QStringLiteral("_autre");
}  // namespace TypeMouvementCashKeys
