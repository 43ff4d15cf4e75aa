#pragma once

#include "docdb/database.h"
#include "ledger/ledger_batch.h"
#include "session/utilisateur.h"
#include "suppliers/fournisseur_paiement_entries.h"
#include "suppliers/fournisseur_trace_service.h"
#include "suppliers/livraison_fournisseur.h"
#include "suppliers/supplier_sources.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace LivraisonFournisseurTags {
inline const QString create = QStringLiteral("livraisonFournisseur.create");
inline const QString supprimer = QStringLiteral("livraison.supprimer");
inline const QString paiement = QStringLiteral("livraisonFournisseur.paiement");
}  // namespace LivraisonFournisseurTags

// The operations on direct supplier deliveries ("livraisons_fournisseur"); every one needs
// modifierFournisseur of the signed-in user (SupplierError "access_denied", thrown by the call
// itself, before any write). A delivery, the stock it moves and its supplier's kept balance are
// one ledger batch; a change of its entries reads the stored delivery, then its batch (with the
// balance's increments) is left to commit without waiting.
class LivraisonFournisseurData {
public:
    // committer: how the ledger batches reach the database (the guard's commit by default).
    explicit LivraisonFournisseurData(SupplierSources sources, std::optional<LedgerCommitter> committer = std::nullopt)
        : s_(sources), traces_(sources), committer_(committer ? *committer : LedgerCommitter(sources.guard)) {}

    // map: "fournisseur", "boutique", "lignes", "total", "note", and "reception_emplacement"
    // with lines, "devise", "montant_devise", "taux" for another currency. The next "LF" number,
    // the user, the dates, the amounts and "stock_applied" are set here; the lines' stock goes
    // in with the document. A refused batch: SupplierError "stock_batch_failed", nothing written
    // and the drawn number lost.
    QCoro::Task<docdb::DocumentReference> create(docdb::Map map) const;
    // Newest first, deleted deliveries included.
    docdb::Query paginate(const QString& boutiqueId, const std::optional<QString>& fournisseurId) const;
    QCoro::Task<void> update(const LivraisonFournisseur& livraison, const docdb::Map& fields) const;
    // Works on the stored delivery: nothing when it is already deleted (or gone); its stock is
    // taken back only when the stored one says it went in, from the stored lines and place. A
    // warehouse that no longer holds what came in refuses it (StockError
    // "transfer_insufficient_source_stock"), with nothing written and no trace.
    QCoro::Task<void> supprimer(const LivraisonFournisseur& livraison) const;

    QCoro::Task<void> ajouterPaiement(const LivraisonFournisseur& livraison, const NouveauPaiement& paiement) const;
    QCoro::Task<void> supprimerPaiement(const LivraisonFournisseur& livraison, const QString& key) const;
    // The record's own list grows too, so files attached in a row through it are all kept.
    void ajouterRecu(LivraisonFournisseur& livraison, const QString& nom, const QString& url) const;
    void supprimerRecu(const LivraisonFournisseur& livraison, const QString& key) const;
    // The entry appended for the account service, which asked its own right of user.
    QCoro::Task<void> ajouterPaiementPar(const LivraisonFournisseur& livraison, const NouveauPaiement& paiement, const Utilisateur& user) const;

    // The lines' stock into the ledger batch: +1 per unit delivered, -1 when reverting; a
    // warehouse's rows for a warehouse place with an id, else the shop floor.
    QCoro::Task<void> queueLivraisonStock(LedgerBatch& ledger, docdb::Array lignes, QString boutiqueId,
                                          std::optional<EmplacementStock> emplacement, bool revert) const;

private:
    docdb::DocumentReference ref(const QString& id) const;
    void writeRecus(const docdb::DocumentReference& delivery, const docdb::Array& recus) const;
    // The update and its supplier's balance in one batch, left to commit.
    static QCoro::Task<void> write(SupplierSources s, LedgerCommitter committer, docdb::DocumentReference ref, docdb::Map fields);

    SupplierSources s_;
    FournisseurTraceService traces_;
    LedgerCommitter committer_;
};
