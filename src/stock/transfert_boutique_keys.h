#pragma once

#include "foundation/collections.h"

#include <QString>

// A transfer of stock between two shops of an enterprise ("transferts_boutiques") and its lines.
namespace TransfertBoutiqueKeys {
inline const QString& collection = Collections::transfertsBoutiques;
inline const QString id = QStringLiteral("id");
inline const QString date = QStringLiteral("date");
inline const QString boutiqueSrc = QStringLiteral("boutiqueSrc");
inline const QString boutiqueDest = QStringLiteral("boutiqueDest");
inline const QString lignes = QStringLiteral("lignes");
inline const QString status = QStringLiteral("status");
inline const QString note = QStringLiteral("note");
inline const QString stockApplied = QStringLiteral("stock_applied");
inline const QString stockAppliedAt = QStringLiteral("stock_applied_at");

inline const QString srcId = QStringLiteral("boutiqueSrc.id");
inline const QString srcEntrepriseId = QStringLiteral("boutiqueSrc.entreprise.id");
inline const QString destId = QStringLiteral("boutiqueDest.id");

// A line: the source product's id, its stored copy when chosen, the quantity of "stock" units.
inline const QString ligneId = QStringLiteral("id");
inline const QString ligneProduit = QStringLiteral("produit");
inline const QString ligneQuantite = QStringLiteral("quantite");

// "status"
inline const QString enAttente = QStringLiteral("en_attente");
inline const QString confirme = QStringLiteral("confirme");
inline const QString rejete = QStringLiteral("rejete");
inline const QString annule = QStringLiteral("annule");
}  // namespace TransfertBoutiqueKeys
