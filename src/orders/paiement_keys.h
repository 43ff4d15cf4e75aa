#pragma once

#include <QString>

// The stored names of one entry of an order's "paiements", in one place.
namespace PaiementKeys {
inline const QString id = QStringLiteral("id");
inline const QString datePaiement = QStringLiteral("date_paiement");
inline const QString montant = QStringLiteral("montant");
inline const QString methode = QStringLiteral("methode");
inline const QString noCheque = QStringLiteral("no_cheque");
inline const QString pourboire = QStringLiteral("pourboire");
inline const QString retourDefectueux = QStringLiteral("retour_defectueux");
// A payment taken on a later day than its order, and the order's own day.
inline const QString jourAnterieur = QStringLiteral("jour_anterieur");
inline const QString dateOrigine = QStringLiteral("date_origine");
}  // namespace PaiementKeys
