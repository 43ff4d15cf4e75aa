/*
 * Gives one spelling to the stored field names of a purchase order, so the code that writes a
 * record and the queries that look for it agree. The names fall into three groups: fields of the
 * order itself, dotted paths for query filters, and keys used inside one line. The strings are
 * stored data: after a change here, documents already written would still hold the old name and
 * would not be found under the new one.
 */
#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of a supplier purchase order in "bons_commande", of its lines, in one place.
namespace BonCommandeKeys {
// A reference, so this is another name for the shared collection constant and not a second string
// to keep in step.
inline const QString& collection = Collections::bonsCommande;

inline const QString numero = QStringLiteral("numero");
inline const QString date = QStringLiteral("date");
inline const QString dateReception = QStringLiteral("date_reception");
inline const QString dateOnly = QStringLiteral("date_only");
inline const QString statut = QStringLiteral("statut");
inline const QString lignes = QStringLiteral("lignes");
inline const QString fournisseur = QStringLiteral("fournisseur");
inline const QString boutique = QStringLiteral("boutique");
inline const QString utilisateur = QStringLiteral("utilisateur");
inline const QString note = QStringLiteral("note");
inline const QString total = QStringLiteral("total");
inline const QString paiements = QStringLiteral("paiements");
inline const QString montantPaye = QStringLiteral("montant_paye");
inline const QString montantRestant = QStringLiteral("montant_restant");
inline const QString stockApplied = QStringLiteral("stock_applied");
inline const QString searchTerme = QStringLiteral("search_terme");
inline const QString stockAppliedAt = QStringLiteral("stock_applied_at");
inline const QString receptionEmplacement = QStringLiteral("reception_emplacement");

// Query paths.
inline const QString boutiqueId = QStringLiteral("boutique.id");
// The dot steps into the embedded map: this filter compares "id" inside the order's "fournisseur"
// copy.
inline const QString fournisseurId = QStringLiteral("fournisseur.id");
inline const QString utilisateurId = QStringLiteral("utilisateur.id");

// Line keys.
inline const QString produit = QStringLiteral("produit");
inline const QString quantite = QStringLiteral("quantite");
inline const QString prixUnitaire = QStringLiteral("prix_unitaire");
// Same text as total above, but looked up in a line's map, not in the order's.
inline const QString ligneTotal = QStringLiteral("total");
inline const QString conditionnements = QStringLiteral("conditionnements");
inline const QString quantiteRecue = QStringLiteral("quantite_recue");
}  // namespace BonCommandeKeys
