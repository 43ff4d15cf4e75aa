#pragma once

#include "foundation/collections.h"

#include <QString>
#include <QStringList>

// The stored names of an expense or cash entry in "depenses", and their fixed values.
namespace DepenseKeys {
inline const QString& collection = Collections::depenses;
inline const QString numeroDepense = QStringLiteral("numero_depense");
inline const QString description = QStringLiteral("description");
inline const QString montant = QStringLiteral("montant");
inline const QString dateDepense = QStringLiteral("date_depense");
inline const QString dateOnly = QStringLiteral("date_only");
inline const QString source = QStringLiteral("source");
inline const QString moyenPaiement = QStringLiteral("moyen_paiement");
inline const QString noCheque = QStringLiteral("no_cheque");
inline const QString nomBeneficiaire = QStringLiteral("nom_beneficiaire");
inline const QString nomPayeur = QStringLiteral("nom_payeur");
inline const QString typeMouvementCash = QStringLiteral("type_mouvement_cash");
inline const QString caissier = QStringLiteral("caissier");
inline const QString utilisateur = QStringLiteral("utilisateur");
inline const QString boutique = QStringLiteral("boutique");
inline const QString searchTerme = QStringLiteral("search_terme");
inline const QString annulee = QStringLiteral("annulee");
inline const QString dateAnnulation = QStringLiteral("date_annulation");
inline const QString annulePar = QStringLiteral("annule_par");
inline const QString justificatifUrl = QStringLiteral("justificatif_url");
inline const QString categories = QStringLiteral("categories");
inline const QString produits = QStringLiteral("produits");
inline const QString categoriesDisplay = QStringLiteral("categories_display");
inline const QString produitsDisplay = QStringLiteral("produits_display");
inline const QString bonCommandeId = QStringLiteral("bon_commande_id");
inline const QString deviseArchive = QStringLiteral("devise_archive");
inline const QString currencyArchiveId = QStringLiteral("currency_archive_id");
inline const QString currencyArchivedAt = QStringLiteral("currency_archived_at");
// The server's time of the creating write (a server timestamp): the own-entry edit window
// runs from it. Entries of older tills have none.
inline const QString createdAt = QStringLiteral("created_at");
// A category or product item of the lists, {"id": ...}; and the embedded maps' id.
inline const QString id = QStringLiteral("id");
// The name of a display list's item and of the embedded cashier.
inline const QString nom = QStringLiteral("nom");

// Query paths through the embedded maps.
inline const QString boutiqueId = QStringLiteral("boutique.id");
inline const QString caissierId = QStringLiteral("caissier.id");
inline const QString typeMouvementCashId = QStringLiteral("type_mouvement_cash.id");

// Where the money comes from or goes to; only the till's moves the cash session.
namespace Sources {
inline const QString caisse = QStringLiteral("Caisse");
inline const QString banque = QStringLiteral("Banque");
inline const QString portefeuille = QStringLiteral("Portefeuille électronique");
inline const QString autre = QStringLiteral("Autre");
}  // namespace Sources

// How it was paid; the cheque number is asked only for a cheque.
namespace MoyensPaiement {
inline const QString especes = QStringLiteral("Espèces");
inline const QString cheque = QStringLiteral("Chèque");
inline const QString virement = QStringLiteral("Virement");
inline const QString orangeMoney = QStringLiteral("Orange Money");
inline const QString momo = QStringLiteral("MoMo");
inline const QString carte = QStringLiteral("Carte bancaire");
inline const QString autre = QStringLiteral("Autre");
}  // namespace MoyensPaiement

// The queries' transaction kinds: money in (no type) and money out (a type).
namespace TransactionTypes {
inline const QString entree = QStringLiteral("entree");
inline const QString sortie = QStringLiteral("sortie");
}  // namespace TransactionTypes

// What an edit may change of a stored entry; its day, reference and author stay.
inline const QStringList editable = {source,   montant,           nomBeneficiaire, nomPayeur, moyenPaiement,
                                     noCheque, typeMouvementCash, description};
}  // namespace DepenseKeys
