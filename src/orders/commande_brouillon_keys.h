/*
 * Names the draft's stored fields, its two states and its number prefix as shared constants, so
 * that writes, reads and queries spell them alike. Names with a dot are query paths into an
 * embedded map, not keys of the document itself.
 */
#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names and states of an order draft in "commandes_brouillon", in one place.
namespace CommandeBrouillonKeys {
// Bound by reference to the shared list of collection names, so the name is held once.
inline const QString& collection = Collections::commandesBrouillon;
inline const QString statut = QStringLiteral("statut");
// Also the state a CommandeBrouillon has in memory before anything is read into it.
inline const QString brouillon = QStringLiteral("brouillon");
inline const QString finalisee = QStringLiteral("finalisee");
inline const QString dateCreation = QStringLiteral("date_creation");
inline const QString dateFinalisation = QStringLiteral("date_finalisation");
inline const QString terme = QStringLiteral("terme");
inline const QString totalTva = QStringLiteral("total_tva");
inline const QString totalTtc = QStringLiteral("total_ttc");
inline const QString totalHt = QStringLiteral("total_ht");
inline const QString creditCadeauUtilise = QStringLiteral("credit_cadeau_utilise");
inline const QString note = QStringLiteral("note");
inline const QString keys = QStringLiteral("keys");
// The finished order's copy, once the draft is "finalisee".
inline const QString commande = QStringLiteral("commande");
inline const QString boutiqueId = QStringLiteral("boutique.id");
inline const QString utilisateurId = QStringLiteral("utilisateur.id");
inline const QString searchTerme = QStringLiteral("search_terme");
inline const QString dateOnly = QStringLiteral("date_only");
inline const QString numeroPrefix = QStringLiteral("BR");
}  // namespace CommandeBrouillonKeys
