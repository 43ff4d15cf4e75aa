#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of a supplier's trail entry in "traces_fournisseur", in one place.
namespace TraceFournisseurKeys {
inline const QString& collection = Collections::tracesFournisseur;

inline const QString date = QStringLiteral("date");
inline const QString fournisseur = QStringLiteral("fournisseur");
inline const QString boutique = QStringLiteral("boutique");

// Query paths.
inline const QString boutiqueId = QStringLiteral("boutique.id");
inline const QString fournisseurId = QStringLiteral("fournisseur.id");
}  // namespace TraceFournisseurKeys
