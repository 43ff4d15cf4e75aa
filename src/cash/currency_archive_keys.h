/*
 * Gives the archive's stored field and collection names one spelling, shared by the code that
 * reads rows back and the code that records payments on them. The constants are inline, so the
 * program holds a single object for each. Changing a value does not rename stored data: documents
 * already written would then be read as lacking that field.
 */
#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of a shop's currency-change archives: the archive document, its four row
// subcollections (one row per archived live document, under that document's id), and the marks
// the change leaves on the live documents.
namespace CurrencyArchiveKeys {
// Taken from Collections rather than spelled again, so the path has one source.
inline const QString collection = Collections::currencyChangeArchives;

// The archive document.
inline const QString boutiqueId = QStringLiteral("boutique_id");
inline const QString boutiqueNom = QStringLiteral("boutique_nom");
inline const QString ancienneDevise = QStringLiteral("ancienne_devise");
inline const QString nouvelleDevise = QStringLiteral("nouvelle_devise");
// Key of the map that holds the twelve totals named further down.
inline const QString summary = QStringLiteral("summary");
inline const QString status = QStringLiteral("status");
inline const QString createdBy = QStringLiteral("created_by");
// Key of the map that holds the rate fields named further down.
inline const QString tauxSnapshot = QStringLiteral("taux_snapshot");
inline const QString createdAt = QStringLiteral("created_at");
inline const QString boutiqueUpdates = QStringLiteral("boutique_updates");
inline const QString workUnitsTotal = QStringLiteral("work_units_total");
inline const QString progressPhase = QStringLiteral("progress_phase");
inline const QString progressCompleted = QStringLiteral("progress_completed");
inline const QString progressTotal = QStringLiteral("progress_total");
inline const QString boutiqueApplied = QStringLiteral("boutique_applied");
inline const QString appliedAt = QStringLiteral("applied_at");
inline const QString lastError = QStringLiteral("last_error");
inline const QString failedAt = QStringLiteral("failed_at");

// The summary's twelve totals, in their stored order.
inline const QString commandesTotalCount = QStringLiteral("commandes_total_count");
inline const QString ventesCreditCount = QStringLiteral("ventes_credit_count");
inline const QString totalCreditVentes = QStringLiteral("total_credit_ventes");
inline const QString clientsCreditCount = QStringLiteral("clients_credit_count");
inline const QString clientsWithOrderCreditCount = QStringLiteral("clients_with_order_credit_count");
inline const QString totalClientOrderCredit = QStringLiteral("total_client_order_credit");
inline const QString totalBonAchat = QStringLiteral("total_bon_achat");
inline const QString totalSoldeCompte = QStringLiteral("total_solde_compte");
inline const QString depensesCount = QStringLiteral("depenses_count");
inline const QString totalDepenses = QStringLiteral("total_depenses");
inline const QString caissesCount = QStringLiteral("caisses_count");
inline const QString totalCaissesInitial = QStringLiteral("total_caisses_initial");

// The rate snapshot's fields, copied from the shop.
inline const QString tauxUs = QStringLiteral("taux_us");
inline const QString tauxEuro = QStringLiteral("taux_euro");
inline const QString tauxDevises = QStringLiteral("taux_devises");

// The row subcollections.
inline const QString ventesCredit = QStringLiteral("ventes_credit");
// As with the other row subcollections, this name is the last step of a path: the archive
// collection, the archive's id, then the subcollection.
inline const QString clientsCredit = QStringLiteral("clients_credit");
inline const QString depenses = QStringLiteral("depenses");
inline const QString caisses = QStringLiteral("caisses");

// Every row.
inline const QString devise = QStringLiteral("devise");
// Must hold a map. A row without one makes the whole list of sessions, orders or customers fail
// with a RecordError instead of being skipped.
inline const QString snapshot = QStringLiteral("snapshot");
inline const QString inheritedFromArchive = QStringLiteral("inherited_from_archive");

// An order's row ("ventes_credit").
inline const QString commandeId = QStringLiteral("commande_id");
inline const QString numeroCommande = QStringLiteral("numero_commande");
inline const QString client = QStringLiteral("client");
// Stored on the row and inside its snapshot. When an order is read the row's value wins unless it
// is null: a snapshot with 800 and a row with 300 give an order owing 300. A payment writes both.
inline const QString credit = QStringLiteral("credit");
// A payment fills this from the snapshot's own total, or from its "montant_ttc" when that total is
// null.
inline const QString montantTotal = QStringLiteral("montant_total");
// Reading an order takes the paid amount from the snapshot, not from this row field. A payment
// writes the same new figure to both so that they agree.
inline const QString montantPayer = QStringLiteral("montant_payer");
inline const QString dateCommande = QStringLiteral("date_commande");

// A customer's row ("clients_credit").
inline const QString clientId = QStringLiteral("client_id");
inline const QString nom = QStringLiteral("nom");
inline const QString telephone = QStringLiteral("telephone");
// Read back into the customer's "carte_reduction", under a different name from the row's. A null
// leaves the snapshot's value in place.
inline const QString bonAchat = QStringLiteral("bon_achat");
// Replaces the snapshot's value of the same name unless it is null.
inline const QString soldeCompte = QStringLiteral("solde_compte");
inline const QString orderCredit = QStringLiteral("order_credit");

// An expense's row ("depenses").
inline const QString depenseId = QStringLiteral("depense_id");
inline const QString numeroDepense = QStringLiteral("numero_depense");
inline const QString montant = QStringLiteral("montant");
inline const QString description = QStringLiteral("description");
inline const QString dateDepense = QStringLiteral("date_depense");

// A cash session's row ("caisses").
inline const QString caisseId = QStringLiteral("caisse_id");
inline const QString dateOnly = QStringLiteral("date_only");
// This and the camel case names below sit beside the snake case "date_only". Keys are case
// sensitive, so the mixture has to stay as it is stored.
inline const QString openedAt = QStringLiteral("openedAt");
inline const QString closedAt = QStringLiteral("closedAt");
inline const QString initialAmount = QStringLiteral("initialAmount");
inline const QString closingAmount = QStringLiteral("closingAmount");
inline const QString utilisateur = QStringLiteral("utilisateur");

// The marks on live documents.
inline const QString trashed = QStringLiteral("trashed");
inline const QString deviseArchive = QStringLiteral("devise_archive");
// A live session on which this is a non-empty string is left out of the live cash history.
inline const QString currencyArchiveId = QStringLiteral("currency_archive_id");
inline const QString currencyArchivedAt = QStringLiteral("currency_archived_at");
inline const QString creditArchive = QStringLiteral("credit_archive");
inline const QString carteReduction = QStringLiteral("carte_reduction");
inline const QString carteReductionArchive = QStringLiteral("carte_reduction_archive");
inline const QString soldeCompteArchive = QStringLiteral("solde_compte_archive");
inline const QString annulee = QStringLiteral("annulee");
}  // namespace CurrencyArchiveKeys
