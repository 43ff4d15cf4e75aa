#pragma once

#include "ledger/ledger_batch.h"
#include "stock/transfert_boutique.h"
#include "stock_control/stock_control_sources.h"

#include <QCoro/QCoroTask>

#include <optional>

// Creates a shop transfer and ends it: confirmation moves its stock in one ledger batch,
// rejection and cancellation only change its status. Every action needs transfererEntrepot
// and acts only on a stored transfer still pending; a refusal raises StockError (its text
// translated) with nothing written.
class TransfertBoutiqueService {
public:
    static inline const QString confirmTag = QStringLiteral("detailView.confirmerTransfert");
    // The most products one transfer takes, which always fits one batch.
    static constexpr int kMaxProduits = 80;

    explicit TransfertBoutiqueService(StockControlSources sources, std::optional<LedgerCommitter> committer = std::nullopt);

    // The creation's map ("boutiqueSrc", "boutiqueDest", "lignes", "note"), stored pending
    // with the date of now; both shops embedded without their credentials, an empty note
    // stored null. Started without waiting for the network; the new document's reference.
    docdb::DocumentReference create(docdb::Map data) const;

    // Creates in the destination the categories and products it lacks (by exact name), takes
    // the quantities off the source products and adds them to the destination's, and marks
    // the transfer confirmed and applied, once even from two devices.
    QCoro::Task<void> confirmer(TransfertBoutique transfert) const;
    QCoro::Task<void> rejeter(TransfertBoutique transfert) const;
    QCoro::Task<void> annuler(TransfertBoutique transfert) const;

    // A shop map as a transfer embeds it: the embedded form less "djomy_client_id" and "sid".
    static docdb::Map embeddedShop(const docdb::Map& shop);

private:
    QCoro::Task<void> checkStoredPending(QString id, bool confirming) const;
    QCoro::Task<void> setStatus(TransfertBoutique transfert, QString status) const;

    StockControlSources s_;
    LedgerCommitter committer_;
};
