#pragma once

#include <QString>

// The keys page of a product sold as resale keys, reached by route name from the product form.
namespace DigitalRoutes {
inline const QString produitCles = QStringLiteral("produit_cles_digitales");  // produit_id, produit_nom
inline const QString argProduitId = QStringLiteral("produit_id");
inline const QString argProduitNom = QStringLiteral("produit_nom");
}  // namespace DigitalRoutes
