#pragma once

#include <QString>

// The stored names of a product's sale unit (an entry of its "conditionnements", and the
// "conditionnement" a cart or order line was sold in), in one place.
namespace ConditionnementKeys {
inline const QString id = QStringLiteral("id");
inline const QString nom = QStringLiteral("nom");
inline const QString quantite = QStringLiteral("quantite");
inline const QString uniteBase = QStringLiteral("unite_base");
inline const QString totalUnite = QStringLiteral("total_unite");
inline const QString prixVente = QStringLiteral("prix_vente");
inline const QString prixGros = QStringLiteral("prix_gros");
inline const QString seuilGros = QStringLiteral("seuil_gros");
}  // namespace ConditionnementKeys
