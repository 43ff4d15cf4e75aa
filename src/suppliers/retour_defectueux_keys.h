#pragma once

#include <QString>

// The stored names of a defective-product return, and of the refund line it adds to an
// order's "paiements".
namespace RetourDefectueuxKeys {
inline const QString produitId = QStringLiteral("produit_id");
inline const QString produitNom = QStringLiteral("produit_nom");
inline const QString quantite = QStringLiteral("quantite");
inline const QString montant = QStringLiteral("montant");
inline const QString compensation = QStringLiteral("compensation");
inline const QString date = QStringLiteral("date");
// The refund line's own.
inline const QString retourId = QStringLiteral("retour_id");
}  // namespace RetourDefectueuxKeys
