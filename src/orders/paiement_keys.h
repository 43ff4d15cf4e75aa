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
}  // namespace PaiementKeys
