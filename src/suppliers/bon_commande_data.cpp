/*
 * Creates, lists and changes purchase orders in the database. The public writing operations check
 * the user's right first, except ajouterPaiementPar, which takes a user its caller has checked.
 * Updates and payment changes go through write, which puts the order and its supplier's balance in
 * one batch; valider and annuler go through changeStatut, which reads the stored status first.
 * Batches are committed in the background, so a finished task means that the commit was handed
 * over, not that the server has it.
 */
#include "suppliers/bon_commande_data.h"

#include "clock/clock.h"
#include "foundation/offline_safe.h"
#include "foundation/sequence_counter.h"
#include "suppliers/bon_commande_keys.h"
#include "suppliers/fournisseur_document.h"
#include "suppliers/fournisseur_solde_writes.h"
#include "suppliers/supplier_error.h"
#include "suppliers/trace_fournisseur_keys.h"

namespace BCK = BonCommandeKeys;
namespace BCEntries = FournisseurPaiementEntries;

QCoro::Task<docdb::DocumentReference> BonCommandeData::create(docdb::Map map) const {
    // Checked before the number is drawn, so a refused user does not use one up.
    const Utilisateur user = FournisseurDocument::allowed(s_.session, UserAction::creerBonCommande);
    // Read once, so that the date and its day number come from the same instant even if drawing
    // the number takes until after midnight.
    const QDateTime now = s_.clock.now();
    const docdb::Map boutique = map.value(BCK::boutique).isMap() ? map.value(BCK::boutique).toMap() : docdb::Map();
    auto drawing = getNextSequenceNumber(s_.db, s_.guard, FournisseurDocument::entrepriseId(boutique, user), SequenceCounter::bonsCommande);
    // The number is drawn before the batch below exists and is not part of it. This object must
    // outlive the task, because s_ and committer_ are used again after the wait.
    const qint64 number = co_await drawing;
    const QString numero = SequenceCounter::formatNumero(SequenceCounter::bonCommandePrefix, number);
    const docdb::Map fournisseur = map.value(BCK::fournisseur).isMap() ? map.value(BCK::fournisseur).toMap() : docdb::Map();
    map.insert(BCK::utilisateur, docdb::Value(user.toJson()));
    map.insert(BCK::date, docdb::Value(now));
    map.insert(BCK::dateOnly, FournisseurDocument::dateOnly(now));
    map.insert(BCK::statut, BonCommande::statutCode(StatutBonCommande::enAttente));
    map.insert(BCK::numero, numero);
    map.insert(BCK::searchTerme, docdb::Value(FournisseurDocument::searchTerms(numero, fournisseur)));
    // The order carries its payments: the ledger's, handed to the database at once.
    const docdb::DocumentReference ref = s_.db.collection(BCK::collection).doc();
    LedgerBatch ledger(s_.db, QStringLiteral("bonCommande.create"));
    ledger.set(ref, map);
    ledger.commitInBackground(committer_);
    co_return ref;
}

// Builds the query without running it. Filters add up, and an absent or empty text filter is left
// out rather than matched against an empty value.
docdb::Query BonCommandeData::paginate(const QString& boutiqueId, const std::optional<QString>& fournisseurId,
                                       std::optional<StatutBonCommande> statut,
                                       const std::optional<std::pair<QDate, QDate>>& dateRange,
                                       const std::optional<QString>& terme, const std::optional<QString>& utilisateurId) const {
    docdb::Query q = s_.db.collection(BCK::collection).whereEqualTo(BCK::boutiqueId, boutiqueId);
    if (terme && !terme->isEmpty()) q = q.whereArrayContains(BCK::searchTerme, terme->toLower());
    if (fournisseurId && !fournisseurId->isEmpty()) q = q.whereEqualTo(BCK::fournisseurId, *fournisseurId);
    if (utilisateurId && !utilisateurId->isEmpty()) q = q.whereEqualTo(BCK::utilisateurId, *utilisateurId);
    if (statut) q = q.whereEqualTo(BCK::statut, BonCommande::statutCode(*statut));
    if (dateRange) {
        // Both ends are included. Days are compared as yyyymmdd numbers: 3 to 5 March 2024 becomes
        // 20240303 to 20240305.
        q = q.orderBy(BCK::dateOnly)
                .whereGreaterThanOrEqualTo(BCK::dateOnly, FournisseurDocument::dateOnly(dateRange->first.startOfDay()))
                .whereLessThanOrEqualTo(BCK::dateOnly, FournisseurDocument::dateOnly(dateRange->second.startOfDay()));
    }
    return q.orderBy(BCK::date, true);
}

// Static, with its arguments by value: the task holds its own copies while suspended and depends
// neither on the BonCommandeData nor on the caller's order.
QCoro::Task<void> BonCommandeData::write(SupplierSources s, LedgerCommitter committer, docdb::DocumentReference ref, docdb::Map fields) {
    LedgerBatch ledger(s.db, QStringLiteral("bonCommande.update"));
    ledger.update(ref, fields);
    auto balancing = FournisseurSoldeWrites::queueUpdate(ledger, s.db, s.guard, FournisseurSoldeWrites::Sorte::bon, ref, fields);
    // The balance has to be queued before the commit so that both changes travel together. If
    // queuing it throws, nothing is committed, the order's update included.
    co_await balancing;
    ledger.commitInBackground(committer);
}

// Not a coroutine itself: a missing right throws from the call, before there is a task to await.
QCoro::Task<void> BonCommandeData::update(const BonCommande& order, const docdb::Map& fields) const {
    FournisseurDocument::allowed(s_.session, UserAction::modifierBonCommande);
    return write(s_, committer_, s_.db.collection(BCK::collection).doc(order.id), fields);
}

// Takes the order by value because its id is needed again after the read, when the reference given
// to valider or annuler may no longer be valid. The object itself must live until the task ends.
QCoro::Task<void> BonCommandeData::changeStatut(BonCommande order, UserAction right, StatutBonCommande to) const {
    FournisseurDocument::allowed(s_.session, right);
    const docdb::DocumentReference ref = s_.db.collection(BCK::collection).doc(order.id);
    auto reading = getDocOfflineSafe(s_.guard, ref);
    const docdb::DocumentSnapshot snap = co_await reading;
    // The list may not have heard of a reception or a cancellation made elsewhere.
    if (!snap.exists() || BonCommande::fromJson(order.id, snap.data()).statut != StatutBonCommande::enAttente)
        throw SupplierError(SupplierErrors::statusChanged);
    LedgerBatch ledger(s_.db, QStringLiteral("bonCommande.statut"));
    ledger.update(ref, docdb::Map{{BCK::statut, BonCommande::statutCode(to)}});
    ledger.commitInBackground(committer_);
}

QCoro::Task<void> BonCommandeData::valider(const BonCommande& order) const {
    auto changing = changeStatut(order, UserAction::modifierBonCommande, StatutBonCommande::valide);
    co_await changing;
}

QCoro::Task<void> BonCommandeData::annuler(const BonCommande& order) const {
    auto changing = changeStatut(order, UserAction::supprimerBonCommande, StatutBonCommande::annule);
    co_await changing;
}

QCoro::Task<void> BonCommandeData::ajouterPaiement(const BonCommande& order, const NouveauPaiement& paiement) const {
    return ajouterPaiementPar(order, paiement, FournisseurDocument::allowed(s_.session, UserAction::modifierBonCommande));
}

// Works on a copy of the order's list, so the caller's order does not show the new payment. The
// amounts are worked out again from the whole list and the total, not adjusted by the one payment.
QCoro::Task<void> BonCommandeData::ajouterPaiementPar(const BonCommande& order, const NouveauPaiement& paiement, const Utilisateur& user) const {
    docdb::Array list = order.paiements;
    list.push_back(docdb::Value(BCEntries::paiement(paiement, s_.clock.now(), user.toJson())));
    return write(s_, committer_, s_.db.collection(BCK::collection).doc(order.id), BCEntries::montants(list, order.total));
}

QCoro::Task<void> BonCommandeData::supprimerPaiement(const BonCommande& order, const QString& key) const {
    const Utilisateur user = FournisseurDocument::allowed(s_.session, UserAction::modifierBonCommande);
    const BCEntries::Marquage m = BCEntries::marquer(order.paiements, BCEntries::Sorte::paiement, key, s_.clock.now(), user.toJson());
    // The task starts running here and is returned to the caller after the trace is logged, so the
    // trace does not wait for the write to end.
    QCoro::Task<void> writing = write(s_, committer_, s_.db.collection(BCK::collection).doc(order.id), BCEntries::montants(m.list, order.total));
    // The trace is logged only when marquer gives back an entry; the list is written in either
    // case.
    if (m.apres)
        traces_.log(TraceFournisseurKeys::suppressionPaiement, order.boutique, order.id, order.numero,
                    TraceFournisseurKeys::typeBonCommande, order.fournisseur, *m.apres);
    return writing;
}
