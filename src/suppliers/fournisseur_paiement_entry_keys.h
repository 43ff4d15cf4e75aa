#pragma once

#include <QString>

// The stored names of a supplier payment entry, one map of the "paiements" list of a purchase
// order or a supplier delivery, in one place.
namespace FournisseurPaiementEntryKeys {
inline const QString id = QStringLiteral("id");
inline const QString montant = QStringLiteral("montant");
inline const QString methode = QStringLiteral("methode");
inline const QString reference = QStringLiteral("reference");
inline const QString note = QStringLiteral("note");
inline const QString date = QStringLiteral("date");
inline const QString utilisateur = QStringLiteral("utilisateur");
inline const QString supprime = QStringLiteral("supprime");
inline const QString devise = QStringLiteral("devise");
inline const QString montantDevise = QStringLiteral("montant_devise");
inline const QString taux = QStringLiteral("taux");
inline const QString dateSuppression = QStringLiteral("date_suppression");
inline const QString supprimePar = QStringLiteral("supprime_par");
}  // namespace FournisseurPaiementEntryKeys
