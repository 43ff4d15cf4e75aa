/*
 * Gives the collection and field names of the kitchen's print records as shared constants, so that
 * code which writes a record and code which reads it back can use the same spelling.
 */
#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of one entry of the kitchen's ledger, "lignes_cuisine_imprimees".
namespace KitchenLedgerKeys {
// Refers to the constant in Collections, so the collection's name is spelled in one place.
inline const QString& collection = Collections::lignesCuisineImprimees;
inline const QString boutiqueId = QStringLiteral("boutique_id");
inline const QString numeroCommande = QStringLiteral("numero_commande");
inline const QString ligneIndex = QStringLiteral("ligne_index");
inline const QString produitId = QStringLiteral("produit_id");
inline const QString produitNom = QStringLiteral("produit_nom");
inline const QString quantite = QStringLiteral("quantite");
inline const QString quantiteTotale = QStringLiteral("quantite_totale");
inline const QString note = QStringLiteral("note");
inline const QString printedAt = QStringLiteral("printed_at");
inline const QString timestamp = QStringLiteral("timestamp");
}  // namespace KitchenLedgerKeys
