#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of a stock movement in "mouvements" and of its lines, in one place.
namespace MouvementKeys {
inline const QString& collection = Collections::mouvements;
inline const QString date = QStringLiteral("date");
inline const QString boutique = QStringLiteral("boutique");
inline const QString entreprise = QStringLiteral("entreprise");
inline const QString typeMouvement = QStringLiteral("type_mouvement");
inline const QString lignes = QStringLiteral("lignes");
inline const QString note = QStringLiteral("note");
inline const QString status = QStringLiteral("status");
inline const QString suivrePeremption = QStringLiteral("suivre_peremption");
// The moved products' ids, for the journal's filter on one product.
inline const QString produitIds = QStringLiteral("produit_ids");
// Query paths through the embedded shop and its enterprise.
inline const QString boutiqueId = QStringLiteral("boutique.id");
inline const QString boutiqueEntrepriseId = QStringLiteral("boutique.entreprise.id");

// Line keys: the product's copy, the quantity moved and the lot it went to or came from.
inline const QString id = QStringLiteral("id");
inline const QString produit = QStringLiteral("produit");
inline const QString stock = QStringLiteral("stock");
inline const QString lot = QStringLiteral("lot");
}  // namespace MouvementKeys
