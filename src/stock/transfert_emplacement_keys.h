/*
 * Field names for the documents of warehouse and shop floor transfers and for their lines; the
 * constants are inline, so each source file that includes them shares one string object.
 */
#pragma once

#include "foundation/collections.h"

#include <QString>

// The transfers between a warehouse and a shop floor ("transferts_emplacements") and their lines.
namespace TransfertEmplacementKeys {
inline const QString& collection = Collections::transfertsEmplacements;
inline const QString date = QStringLiteral("date");
inline const QString entrepriseId = QStringLiteral("entreprise_id");
inline const QString boutique = QStringLiteral("boutique");
// Spelled with underscores, unlike boutiqueSrc and boutiqueDest in TransfertBoutiqueKeys, so the
// keys of the two kinds of transfer can't be swapped.
inline const QString emplacementSrc = QStringLiteral("emplacement_src");
inline const QString emplacementDest = QStringLiteral("emplacement_dest");
inline const QString lignes = QStringLiteral("lignes");
inline const QString note = QStringLiteral("note");
inline const QString status = QStringLiteral("status");
inline const QString utilisateur = QStringLiteral("utilisateur");
// Line keys.
inline const QString produit = QStringLiteral("produit");
inline const QString quantite = QStringLiteral("quantite");
}  // namespace TransfertEmplacementKeys
