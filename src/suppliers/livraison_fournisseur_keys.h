/*
 * Holds only string constants, in two namespaces: one for the delivery document, with the dotted
 * paths that query it and the keys of its lines, the other for the entries of its receipt list.
 * Some texts recur at several levels, so the constant used tells which map is meant. Changing a
 * text changes where data is looked for, while documents already stored keep the old name.
 */
#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of a direct supplier delivery in "livraisons_fournisseur", of its lines and
// of its receipt entries, in one place. Its payment entries are FournisseurPaiementEntryKeys'.
namespace LivraisonFournisseurKeys {
// A reference to the shared constant, not a copy: binding it reads nothing, so the order in which
// the two are initialised at start-up does not matter.
inline const QString& collection = Collections::livraisonsFournisseur;

inline const QString numero = QStringLiteral("numero");
inline const QString date = QStringLiteral("date");
inline const QString dateOnly = QStringLiteral("date_only");
inline const QString lignes = QStringLiteral("lignes");
inline const QString fournisseur = QStringLiteral("fournisseur");
inline const QString boutique = QStringLiteral("boutique");
inline const QString utilisateur = QStringLiteral("utilisateur");
inline const QString note = QStringLiteral("note");
inline const QString total = QStringLiteral("total");
inline const QString paiements = QStringLiteral("paiements");
inline const QString montantPaye = QStringLiteral("montant_paye");
inline const QString montantRestant = QStringLiteral("montant_restant");
inline const QString recus = QStringLiteral("recus");
inline const QString stockApplied = QStringLiteral("stock_applied");
inline const QString supprime = QStringLiteral("supprime");
inline const QString devise = QStringLiteral("devise");
inline const QString montantDevise = QStringLiteral("montant_devise");
inline const QString taux = QStringLiteral("taux");
inline const QString receptionEmplacement = QStringLiteral("reception_emplacement");
inline const QString searchTerme = QStringLiteral("search_terme");
inline const QString dateSuppression = QStringLiteral("date_suppression");
inline const QString supprimePar = QStringLiteral("supprime_par");
inline const QString stockRevertedAt = QStringLiteral("stock_reverted_at");

// Query paths.
inline const QString boutiqueId = QStringLiteral("boutique.id");
// The dot steps into the map stored under "fournisseur", so this text repeats that key and the two
// have to change together.
inline const QString fournisseurId = QStringLiteral("fournisseur.id");

// Line keys.
inline const QString produit = QStringLiteral("produit");
inline const QString quantite = QStringLiteral("quantite");
inline const QString prixUnitaire = QStringLiteral("prix_unitaire");
// The same text as the document's "total", but inside one entry of "lignes"; the prefix keeps the
// two C++ names apart, as it does for ligneDevise and ligneTaux.
inline const QString ligneTotal = QStringLiteral("total");
inline const QString ligneDevise = QStringLiteral("devise");
inline const QString prixUnitaireDevise = QStringLiteral("prix_unitaire_devise");
inline const QString ligneTaux = QStringLiteral("taux");
}  // namespace LivraisonFournisseurKeys

// One entry of a delivery's "recus": a receipt file attached to it, soft-deleted like payments.
namespace FournisseurRecuEntryKeys {
inline const QString id = QStringLiteral("id");
inline const QString nom = QStringLiteral("nom");
inline const QString url = QStringLiteral("url");
inline const QString date = QStringLiteral("date");
inline const QString utilisateur = QStringLiteral("utilisateur");
// This and the next two repeat the texts of the delivery's own deletion fields, but sit in the
// entry, so one receipt can be marked without the delivery.
inline const QString supprime = QStringLiteral("supprime");
inline const QString dateSuppression = QStringLiteral("date_suppression");
inline const QString supprimePar = QStringLiteral("supprime_par");
}  // namespace FournisseurRecuEntryKeys
