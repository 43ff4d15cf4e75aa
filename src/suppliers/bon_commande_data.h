#pragma once

#include "docdb/database.h"
#include "ledger/ledger_batch.h"
#include "session/utilisateur.h"
#include "suppliers/bon_commande.h"
#include "suppliers/fournisseur_paiement_entries.h"
#include "suppliers/fournisseur_trace_service.h"
#include "suppliers/supplier_sources.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QString>

#include <optional>
#include <utility>

// The operations on purchase orders ("bons_commande"). Each asks its right of the signed-in
// user before writing (SupplierError "access_denied"); the writes are offline-safe and return
// without waiting for the server, so the caller reads the order again for what became of it.
class BonCommandeData {
public:
    // committer: how the payment batches reach the database (the guard's commit by default).
    explicit BonCommandeData(SupplierSources sources, std::optional<LedgerCommitter> committer = std::nullopt)
        : s_(sources), traces_(sources), committer_(committer ? *committer : LedgerCommitter(sources.guard)) {}

    // Needs creerBonCommande. map: "fournisseur", "boutique", "lignes", "total", "note",
    // "paiements", "montant_paye", "montant_restant"; the user, the dates, "statut" "enAttente",
    // the next "BC" number of the enterprise and the search terms are added here.
    QCoro::Task<docdb::DocumentReference> create(docdb::Map map) const;
    // Newest first; with a date range by day ascending, newest first within a day. A term is
    // matched in lower case against the number's and the supplier name's prefixes.
    docdb::Query paginate(const QString& boutiqueId, const std::optional<QString>& fournisseurId,
                          std::optional<StatutBonCommande> statut,
                          const std::optional<std::pair<QDate, QDate>>& dateRange = std::nullopt,
                          const std::optional<QString>& terme = std::nullopt,
                          const std::optional<QString>& utilisateurId = std::nullopt) const;
    // Needs modifierBonCommande.
    QCoro::Task<void> update(const BonCommande& order, const docdb::Map& fields) const;
    // Read the stored order (from the cache offline) and write only while it is still
    // "enAttente"; else SupplierError "purchase_order_status_changed" and nothing is written.
    // valider needs modifierBonCommande, annuler supprimerBonCommande.
    QCoro::Task<void> valider(const BonCommande& order) const;
    QCoro::Task<void> annuler(const BonCommande& order) const;
    // Need modifierBonCommande (refused by the call itself). The list is rewritten from the
    // order's copy: a caller that must not miss an entry written meanwhile reads the order just
    // before. The order is read as stored, then its update and its supplier's balance are one
    // batch left to commit.
    QCoro::Task<void> ajouterPaiement(const BonCommande& order, const NouveauPaiement& paiement) const;
    QCoro::Task<void> supprimerPaiement(const BonCommande& order, const QString& key) const;
    // The entry appended for the account service, which asked its own right of user.
    QCoro::Task<void> ajouterPaiementPar(const BonCommande& order, const NouveauPaiement& paiement, const Utilisateur& user) const;

private:
    static QCoro::Task<void> write(SupplierSources s, LedgerCommitter committer, docdb::DocumentReference ref, docdb::Map fields);
    QCoro::Task<void> changeStatut(BonCommande order, UserAction right, StatutBonCommande to) const;

    SupplierSources s_;
    FournisseurTraceService traces_;
    LedgerCommitter committer_;
};
