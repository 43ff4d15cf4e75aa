/*
 * Adds the supplier side of a document write to the caller's batch. queueUpdate() reads the stored
 * document, lays the new fields over it and passes both states to queue(), which takes away the
 * old part and adds the new one. The batch is not committed here, so the balance moves together
 * with what the caller puts in it.
 */
#include "suppliers/fournisseur_solde_writes.h"

#include "foundation/offline_safe.h"
#include "suppliers/fournisseur_keys.h"

#include <QDebug>

#include <map>

namespace FournisseurSoldeWrites {

FournisseurSolde partOf(Sorte sorte, const docdb::Map& document) {
    return sorte == Sorte::livraison ? FournisseurSoldeTenu::partOfLivraison(document) : FournisseurSoldeTenu::partOfBon(document);
}

docdb::Map merged(docdb::Map stored, const docdb::Map& fields) {
    // A nested map among the fields replaces the stored one whole; the two are not blended.
    for (const auto& [key, value] : fields) stored.insert(key, value);
    return stored;
}

QCoro::Task<void> queue(LedgerBatch& ledger, docdb::Database db, WriteGuardService& guard, Sorte sorte,
                        std::optional<docdb::Map> before, std::optional<docdb::Map> after) {
    // Keyed by supplier, so an unchanged one gets the net move: a remaining going from 6000 to
    // 4000 gives -2000. If the document passes to another supplier, the old one loses its part and
    // the new one gains its own.
    std::map<QString, FournisseurSolde> moves;
    if (before) moves[FournisseurSoldeTenu::fournisseurOf(*before)] -= partOf(sorte, *before);
    if (after) moves[FournisseurSoldeTenu::fournisseurOf(*after)] += partOf(sorte, *after);
    for (const auto& [id, delta] : moves) {
        // Skipped before the read, so a change that moves no figure costs no access to the
        // supplier.
        if (id.isEmpty() || delta.isZero()) continue;
        const docdb::DocumentReference ref = db.collection(FournisseurKeys::collection).doc(id);
        bool stored = true;
        try {
            auto reading = getDocOfflineSafe(guard, ref);
            stored = (co_await reading).exists();
        } catch (const std::exception& e) {
            // Unread offline: the supplier the document names is taken to be there, as it
            // nearly always is (the server refuses a batch that leaves it out).
            qWarning().noquote() << "supplier" << id << "unread before its balance moved:" << e.what();
        }
        if (stored) ledger.update(ref, FournisseurSoldeTenu::increments(delta));
    }
}

// Queues the balance move alone; the update of ref itself is left to the caller. A document that
// does not exist has no part to move.
QCoro::Task<void> queueUpdate(LedgerBatch& ledger, docdb::Database db, WriteGuardService& guard, Sorte sorte,
                              docdb::DocumentReference ref, docdb::Map fields) {
    auto reading = getDocOfflineSafe(guard, ref);
    const docdb::DocumentSnapshot snap = co_await reading;
    if (!snap.exists()) co_return;
    const docdb::Map before = snap.data();
    auto queueing = queue(ledger, db, guard, sorte, before, merged(before, fields));
    co_await queueing;
}

}  // namespace FournisseurSoldeWrites
