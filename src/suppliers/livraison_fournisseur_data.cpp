/*
 * Records, changes and deletes direct deliveries while keeping the stock and the supplier's
 * balance in step with the document. Creation and deletion gather all three in one LedgerBatch and
 * wait for its commit, so they succeed or fail together. Payment changes go through write, which
 * batches the document with the balance and does not wait; receipt changes touch the document
 * alone. The stock_applied flag links the two ends of a delivery's life: create sets it when there
 * are lines, and supprimer reads it to decide whether stock must come back.
 */
#include "suppliers/livraison_fournisseur_data.h"

#include "catalogue/produit_keys.h"
#include "clock/clock.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "foundation/sequence_counter.h"
#include "stock/entrepot_stock_service.h"
#include "suppliers/fournisseur_document.h"
#include "suppliers/fournisseur_solde_writes.h"
#include "suppliers/livraison_fournisseur_keys.h"
#include "suppliers/supplier_error.h"
#include "suppliers/trace_fournisseur_keys.h"

#include <QHash>
#include <QUuid>

namespace LFK = LivraisonFournisseurKeys;
namespace LFEntries = FournisseurPaiementEntries;

namespace {

// A missing key or a value of another kind gives an empty map, so callers can look inside the
// result without checking first.
docdb::Map mapAt(const docdb::Map& map, const QString& key) {
    const docdb::Value v = map.value(key);
    return v.isMap() ? v.toMap() : docdb::Map();
}

// An explicit null counts as missing and is replaced; a value the caller did supply is kept.
void defaultTo(docdb::Map& map, const QString& key, const docdb::Value& value) {
    if (map.value(key).isNull()) map.insert(key, value);
}

}  // namespace

docdb::DocumentReference LivraisonFournisseurData::ref(const QString& id) const { return s_.db.collection(LFK::collection).doc(id); }

QCoro::Task<docdb::DocumentReference> LivraisonFournisseurData::create(docdb::Map map) const {
    const Utilisateur user = FournisseurDocument::allowed(s_.session, UserAction::modifierFournisseur);
    const QDateTime now = s_.clock.now();
    const docdb::Map boutique = mapAt(map, LFK::boutique);
    auto drawing = getNextSequenceNumber(s_.db, s_.guard, FournisseurDocument::entrepriseId(boutique, user),
                                         SequenceCounter::livraisonsFournisseur);
    // The number has to be known before the map is completed, because the search terms are built
    // from it as well.
    const qint64 number = co_await drawing;
    const QString numero = SequenceCounter::formatNumero(SequenceCounter::livraisonFournisseurPrefix, number);
    // Anything but an array counts as no lines: no stock is queued and stock_applied becomes
    // false.
    const docdb::Value lignesValue = map.value(LFK::lignes);
    const docdb::Array lignes = lignesValue.isArray() ? lignesValue.toArray() : docdb::Array();
    map.insert(LFK::utilisateur, docdb::Value(user.toJson()));
    map.insert(LFK::date, docdb::Value(now));
    map.insert(LFK::dateOnly, FournisseurDocument::dateOnly(now));
    map.insert(LFK::numero, numero);
    map.insert(LFK::searchTerme, docdb::Value(FournisseurDocument::searchTerms(numero, mapAt(map, LFK::fournisseur))));
    defaultTo(map, LFK::paiements, docdb::Value(docdb::Array()));
    defaultTo(map, LFK::montantPaye, qint64(0));
    // A new delivery starts out owing its whole total: 8000 gives 0 paid and 8000 remaining,
    // unless the caller's map already holds these amounts.
    defaultTo(map, LFK::montantRestant, map.value(LFK::total));
    defaultTo(map, LFK::recus, docdb::Value(docdb::Array()));
    map.insert(LFK::supprime, false);
    // Must follow the same condition as the stock queued below, since supprimer relies on this
    // flag to know whether there is stock to take back.
    map.insert(LFK::stockApplied, !lignes.empty());

    const docdb::DocumentReference doc = s_.db.collection(LFK::collection).doc();
    LedgerBatch ledger(s_.db, LivraisonFournisseurTags::create);
    ledger.set(doc, map);
    // The empty optional stands for the state before: there was no delivery yet, so the balance
    // has nothing earlier to set against the new map.
    auto balancing = FournisseurSoldeWrites::queue(ledger, s_.db, s_.guard, FournisseurSoldeWrites::Sorte::livraison,
                                                   std::nullopt, map);
    co_await balancing;
    if (!lignes.empty()) {
        const docdb::Value place = map.value(LFK::receptionEmplacement);
        auto queueing = queueLivraisonStock(ledger, lignes, FournisseurDocument::idOf(boutique),
                                            place.isMap() ? std::optional(EmplacementStock::fromJson(place.toMap())) : std::nullopt, false);
        co_await queueing;
    }
    auto committing = ledger.commit(committer_);
    if (!co_await committing) throw SupplierError(SupplierErrors::batchFailed);
    co_return doc;
}

// Collects signed quantities per product, then queues them on the warehouse or on the shop floor.
// It fills the batch without committing it: the caller commits, and must keep the ledger alive
// until this task ends. The other arguments are taken by value so that they survive the
// suspensions. Creation and reverting skip the same lines, those that are not maps or whose
// product has no id, so a reversal mirrors what went in.
QCoro::Task<void> LivraisonFournisseurData::queueLivraisonStock(LedgerBatch& ledger, docdb::Array lignes, QString boutiqueId,
                                                                std::optional<EmplacementStock> emplacement, bool revert) const {
    const qint64 factor = revert ? -1 : 1;
    QuantiteMap quantites;
    QHash<QString, QString> noms;
    for (const docdb::Value& v : lignes) {
        if (!v.isMap()) continue;
        const docdb::Map& ligne = v.toMap();
        const docdb::Map produit = mapAt(ligne, LFK::produit);
        const QString id = records::textForm(produit.value(ProduitKeys::id)).value_or(QString());
        if (id.isEmpty()) continue;
        // A line of 3 units adds 3 on creation and -3 when reverting.
        StockWrite::addQuantite(quantites, id, factor * StockWrite::parseQty(ligne.value(LFK::quantite)));
        // The names serve the warehouse branch alone; a product whose name has no text form goes
        // by its id.
        noms.insert(id, records::textForm(produit.value(ProduitKeys::nom)).value_or(id));
    }
    const EmplacementStock place = emplacement.value_or(EmplacementStock::rayon());
    // The warehouse branch needs the shop's id as well as the warehouse's. If either is absent or
    // empty the units go to the shop floor, in both directions alike.
    if (!place.isRayon() && !boutiqueId.isEmpty() && place.entrepotId && !place.entrepotId->isEmpty()) {
        docdb::Map units;
        // The direction is passed apart as factor, so the units go in without their sign: -3
        // becomes 3 with factor -1.
        for (const auto& [id, q] : quantites) units.insert(id, q < 0 ? -q : q);
        auto queueing = EntrepotStockService::queueReceptionDeltas(ledger, boutiqueId, units, *place.entrepotId,
                                                                   place.entrepotNom.value_or(QString()), noms, factor, s_.db, s_.guard);
        co_await queueing;
    } else {
        auto queueing = ledger.addStock(std::move(quantites), s_.guard);
        co_await queueing;
    }
}

docdb::Query LivraisonFournisseurData::paginate(const QString& boutiqueId, const std::optional<QString>& fournisseurId) const {
    docdb::Query q = s_.db.collection(LFK::collection).whereEqualTo(LFK::boutiqueId, boutiqueId);
    // An absent or empty supplier id leaves the list on the whole shop.
    if (fournisseurId && !fournisseurId->isEmpty()) q = q.whereEqualTo(LFK::fournisseurId, *fournisseurId);
    return q.orderBy(LFK::date, true);
}

// Static, with its arguments by value, so the coroutine does not depend on the
// LivraisonFournisseurData that started it. The balance must be queued before the commit to share
// the batch with the update. The end of the task means the batch was handed over, not that it was
// stored.
QCoro::Task<void> LivraisonFournisseurData::write(SupplierSources s, LedgerCommitter committer, docdb::DocumentReference ref,
                                                  docdb::Map fields) {
    LedgerBatch ledger(s.db, LivraisonFournisseurTags::paiement);
    ledger.update(ref, fields);
    auto balancing = FournisseurSoldeWrites::queueUpdate(ledger, s.db, s.guard, FournisseurSoldeWrites::Sorte::livraison, ref, fields);
    co_await balancing;
    ledger.commitInBackground(committer);
}

// A plain function that returns write's task, not a coroutine: this lets a refused right throw
// from the call itself instead of from the awaited task.
QCoro::Task<void> LivraisonFournisseurData::update(const LivraisonFournisseur& livraison, const docdb::Map& fields) const {
    FournisseurDocument::allowed(s_.session, UserAction::modifierFournisseur);
    return write(s_, committer_, ref(livraison.id), fields);
}

// This object and livraison are both used again after the first await, so the caller must keep
// them alive until the task ends.
QCoro::Task<void> LivraisonFournisseurData::supprimer(const LivraisonFournisseur& livraison) const {
    const Utilisateur user = FournisseurDocument::allowed(s_.session, UserAction::modifierFournisseur);
    const docdb::DocumentReference doc = ref(livraison.id);
    auto reading = getDocOfflineSafe(s_.guard, doc);
    const docdb::DocumentSnapshot snap = co_await reading;
    // The card may be older than a deletion made elsewhere: the stored delivery decides.
    if (!snap.exists()) co_return;
    const LivraisonFournisseur stored = LivraisonFournisseur::fromJson(livraison.id, snap.data());
    if (stored.supprime) co_return;

    LedgerBatch ledger(s_.db, LivraisonFournisseurTags::supprimer);
    if (stored.stockApplied && !stored.lignes.empty()) {
        auto queueing = queueLivraisonStock(ledger, stored.lignes, FournisseurDocument::idOf(stored.boutique),
                                            stored.receptionEmplacement, true);
        co_await queueing;
    }
    // Used twice, as the document's update and, merged over the stored data, as the state the
    // balance moves to, so the two cannot drift apart. With its amounts at 0 a deleted delivery
    // owes nothing: a remainder of 3000 becomes 0.
    const docdb::Map deletion{{LFK::supprime, true},
                              {LFK::dateSuppression, docdb::Value(s_.clock.now())},
                              {LFK::supprimePar, docdb::Value(user.toJson())},
                              {LFK::montantPaye, qint64(0)},
                              {LFK::montantRestant, qint64(0)},
                              {LFK::stockApplied, false},
                              {LFK::stockRevertedAt, docdb::FieldValue::serverTimestamp()}};
    ledger.update(doc, deletion);
    auto balancing = FournisseurSoldeWrites::queue(ledger, s_.db, s_.guard, FournisseurSoldeWrites::Sorte::livraison,
                                                   snap.data(), FournisseurSoldeWrites::merged(snap.data(), deletion));
    co_await balancing;
    auto committing = ledger.commit(committer_);
    if (!co_await committing) throw SupplierError(SupplierErrors::batchFailed);
    // Logged after the commit is confirmed, so a refused batch leaves no trace. The payload is the
    // delivery as it was read before the deletion, with its amounts and flags intact.
    traces_.log(TraceFournisseurKeys::suppressionLivraison, stored.boutique, stored.id, stored.numero,
                TraceFournisseurKeys::typeLivraison, stored.fournisseur, stored.toJson());
}

QCoro::Task<void> LivraisonFournisseurData::ajouterPaiement(const LivraisonFournisseur& livraison, const NouveauPaiement& paiement) const {
    return ajouterPaiementPar(livraison, paiement, FournisseurDocument::allowed(s_.session, UserAction::modifierFournisseur));
}

// Rewrites the whole list from livraison.paiements, so the record must be up to date: a payment it
// does not hold is not in the list written. The amounts are worked out again from the extended
// list and the total, and livraison itself stays unchanged.
QCoro::Task<void> LivraisonFournisseurData::ajouterPaiementPar(const LivraisonFournisseur& livraison, const NouveauPaiement& paiement,
                                                               const Utilisateur& user) const {
    docdb::Array list = livraison.paiements;
    list.push_back(docdb::Value(LFEntries::paiement(paiement, s_.clock.now(), user.toJson())));
    return write(s_, committer_, ref(livraison.id), LFEntries::montants(list, livraison.total));
}

QCoro::Task<void> LivraisonFournisseurData::supprimerPaiement(const LivraisonFournisseur& livraison, const QString& key) const {
    const Utilisateur user = FournisseurDocument::allowed(s_.session, UserAction::modifierFournisseur);
    const LFEntries::Marquage m = LFEntries::marquer(livraison.paiements, LFEntries::Sorte::paiement, key, s_.clock.now(), user.toJson());
    // QCoro tasks start at once, so the write is already under way when the trace is logged; the
    // caller gets the task to await.
    QCoro::Task<void> writing = write(s_, committer_, ref(livraison.id), LFEntries::montants(m.list, livraison.total));
    if (m.apres)
        traces_.log(TraceFournisseurKeys::suppressionPaiement, livraison.boutique, livraison.id, livraison.numero,
                    TraceFournisseurKeys::typeLivraison, livraison.fournisseur, *m.apres);
    return writing;
}

// A delivery's receipts are written where its payments are, through the ledger, handed to the
// database at once.
void LivraisonFournisseurData::writeRecus(const docdb::DocumentReference& delivery, const docdb::Array& recus) const {
    // Receipts change no amount, so unlike write this batch queues nothing for the supplier's
    // balance.
    LedgerBatch ledger(s_.db, QStringLiteral("livraisonFournisseur.recus"));
    ledger.update(delivery, docdb::Map{{LFK::recus, docdb::Value(recus)}});
    ledger.commitInBackground(committer_);
}

void LivraisonFournisseurData::ajouterRecu(LivraisonFournisseur& livraison, const QString& nom, const QString& url) const {
    const Utilisateur user = FournisseurDocument::allowed(s_.session, UserAction::modifierFournisseur);
    namespace RK = FournisseurRecuEntryKeys;
    docdb::Map entry;
    entry.insert(RK::id, QUuid::createUuid().toString(QUuid::WithoutBraces));
    entry.insert(RK::nom, nom);
    entry.insert(RK::url, url);
    entry.insert(RK::date, docdb::Value(s_.clock.now()));
    entry.insert(RK::utilisateur, docdb::Value(user.toJson()));
    entry.insert(RK::supprime, false);
    // The record's list is extended before the write because writeRecus stores the list whole:
    // adding A, then B through the same record writes [A], then [A, B].
    livraison.recus.push_back(docdb::Value(std::move(entry)));
    writeRecus(ref(livraison.id), livraison.recus);
}

void LivraisonFournisseurData::supprimerRecu(const LivraisonFournisseur& livraison, const QString& key) const {
    const Utilisateur user = FournisseurDocument::allowed(s_.session, UserAction::modifierFournisseur);
    // The mark goes into the returned list and livraison keeps its old one, unlike in ajouterRecu,
    // so the delivery must be read again before its receipts are changed further.
    const LFEntries::Marquage m = LFEntries::marquer(livraison.recus, LFEntries::Sorte::recu, key, s_.clock.now(), user.toJson());
    writeRecus(ref(livraison.id), m.list);
    if (m.avant)
        traces_.log(TraceFournisseurKeys::suppressionRecu, livraison.boutique, livraison.id, livraison.numero,
                    TraceFournisseurKeys::typeLivraison, livraison.fournisseur, *m.avant);
}
