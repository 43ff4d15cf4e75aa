#pragma once

#include <QString>

// The routes the selling screen opens and their arguments.
namespace SellingRoutes {
inline const QString boutiqueSale = QStringLiteral("boutique_sale");
// The order drafts of a shop.
inline const QString drafts = QStringLiteral("commandes_brouillon");

inline const QString argBoutique = QStringLiteral("boutique");
inline const QString argFromBottom = QStringLiteral("from_bottom");
inline const QString argCommande = QStringLiteral("commande");
inline const QString argRemboursement = QStringLiteral("remboursement");
inline const QString argBrouillon = QStringLiteral("commande_brouillon");
}  // namespace SellingRoutes
