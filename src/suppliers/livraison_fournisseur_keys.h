#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of a direct supplier delivery in "livraisons_fournisseur", in one place.
namespace LivraisonFournisseurKeys {
inline const QString& collection = Collections::livraisonsFournisseur;

inline const QString numero = QStringLiteral("numero");
inline const QString date = QStringLiteral("date");
inline const QString fournisseur = QStringLiteral("fournisseur");
inline const QString boutique = QStringLiteral("boutique");

// Query paths.
inline const QString boutiqueId = QStringLiteral("boutique.id");
inline const QString fournisseurId = QStringLiteral("fournisseur.id");
}  // namespace LivraisonFournisseurKeys
