#pragma once

#include <QString>

// The stored names of a supplier purchase order in "bons_commande", of its lines and of its
// supplier's copy, in one place.
namespace BonCommandeKeys {
inline const QString numero = QStringLiteral("numero");
inline const QString date = QStringLiteral("date");
inline const QString dateReception = QStringLiteral("date_reception");
inline const QString statut = QStringLiteral("statut");
inline const QString fournisseur = QStringLiteral("fournisseur");
inline const QString boutique = QStringLiteral("boutique");
inline const QString utilisateur = QStringLiteral("utilisateur");
inline const QString note = QStringLiteral("note");
inline const QString total = QStringLiteral("total");
inline const QString lignes = QStringLiteral("lignes");

// Line keys.
inline const QString produit = QStringLiteral("produit");
inline const QString quantite = QStringLiteral("quantite");
inline const QString prixUnitaire = QStringLiteral("prix_unitaire");
inline const QString quantiteRecue = QStringLiteral("quantite_recue");
}  // namespace BonCommandeKeys
