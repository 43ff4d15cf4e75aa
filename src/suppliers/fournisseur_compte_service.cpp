/*
 * Works out what a shop owes its suppliers and records payments against that debt. Full counts
 * read the deliveries and purchase orders and pass them through one summing function; the quick
 * reads take the balance kept on the supplier's document and fall back to a full count where none
 * is kept. That fallback runs in a transaction that stores its figures, so a later read can use
 * them. A payment goes to one named document or is shared out over the unpaid ones from the
 * oldest.
 */
#include "suppliers/fournisseur_compte_service.h"

#include "foundation/count_text.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "suppliers/bon_commande_keys.h"
#include "suppliers/fournisseur_document.h"
#include "suppliers/fournisseur_keys.h"
#include "suppliers/fournisseur_paiement_utils.h"
#include "suppliers/livraison_fournisseur_keys.h"
#include "suppliers/trace_fournisseur_keys.h"

#include <QDebug>

#include <algorithm>
#include <memory>

namespace CLFK = LivraisonFournisseurKeys;
namespace CBCK = BonCommandeKeys;

namespace {

// Only the fields the sums need are read from a stored document: building its whole map (lines,
// shop, supplier and user copies) would cost far more than the sums.
void addDocument(FournisseurSolde& solde, const docdb::DocumentSnapshot& d, int FournisseurSolde::*unpaid) {
    // Purchase orders come through here too and are read with the delivery keys, so both kinds of
    // document must store payments, total and remainder under the same names.
    const docdb::Value paiements = d.get(CLFK::paiements);
    const qint64 restant = records::wholeNumber(d.get(CLFK::montantRestant));
    solde.totalAchats += records::wholeNumber(d.get(CLFK::total));
    // The paid sum is worked out again from the payment entries, not taken from the stored paid
    // amount. A value that is not an array counts as no payments.
    solde.totalPaye += FournisseurPaiementUtils::calculerMontantPaye(paiements.isArray() ? paiements.toArray() : docdb::Array());
    // A total of 10000 with 4000 paid and 6000 remaining adds 6000 to the debt and one unpaid
    // document. A remainder of 0 or below adds nothing, so an overpaid document does not hide what
    // is owed on another.
    if (restant >= 1) {
        solde.montantDu += restant;
        // The caller picks the counter through the member pointer: unpaid deliveries or unpaid
        // orders.
        ++(solde.*unpaid);
    }
}

// An order with no stored status counts as received; one with any other status than recu is left
// out.
bool countedOrder(const docdb::DocumentSnapshot& d) {
    const docdb::Value statut = d.get(CBCK::statut);
    return statut.isNull() || statut == docdb::Value(BonCommande::statutCode(StatutBonCommande::recu));
}

// Needs a stored true: a delivery without the mark counts as not deleted.
bool deleted(const docdb::DocumentSnapshot& d) { return d.get(CLFK::supprime) == docdb::Value(true); }

// The query is taken by value so that it lives in the coroutine across the wait. The guard is a
// reference and must outlive the read.
QCoro::Task<std::vector<docdb::DocumentSnapshot>> read(WriteGuardService& guard, docdb::Query query) {
    auto reading = getQueryOfflineSafe(guard, std::move(query));
    const docdb::QuerySnapshot snap = co_await reading;
    co_return snap.docs();
}

}  // namespace

// The full counts for one supplier, for a shop and inside the recount transaction all end here, so
// a rule changed here changes the three together. It reads nothing itself and works on the
// snapshots it is given.
FournisseurSolde FournisseurCompteService::soldeFromDocuments(const std::vector<docdb::DocumentSnapshot>& livraisons,
                                                              const std::vector<docdb::DocumentSnapshot>& bons) {
    FournisseurSolde solde;
    for (const docdb::DocumentSnapshot& doc : livraisons)
        if (!deleted(doc)) addDocument(solde, doc, &FournisseurSolde::nbLivraisonsImpayees);
    for (const docdb::DocumentSnapshot& doc : bons)
        if (countedOrder(doc)) addDocument(solde, doc, &FournisseurSolde::nbBonsImpayes);
    return solde;
}

// Both queries are made before the first wait: the service may be gone (its page closed) by
// the time the reads answer, and nothing of it is touched after.
QCoro::Task<FournisseurSolde> FournisseurCompteService::calculerSolde(QString boutiqueId, QString fournisseurId) const {
    WriteGuardService& guard = s_.guard;
    const docdb::Query ordersQuery = bons_.paginate(boutiqueId, fournisseurId, StatutBonCommande::recu);
    auto deliveries = read(guard, livraisons_.paginate(boutiqueId, fournisseurId));
    const std::vector<docdb::DocumentSnapshot> l = co_await deliveries;
    auto orders = read(guard, ordersQuery);
    const std::vector<docdb::DocumentSnapshot> b = co_await orders;
    co_return soldeFromDocuments(l, b);
}

QCoro::Task<FournisseurSolde> FournisseurCompteService::calculerSoldeBoutique(QString boutiqueId) const {
    WriteGuardService& guard = s_.guard;
    // No status filter here, unlike the count for one supplier, which passes recu to its query.
    // Orders in other states are read as well and dropped by countedOrder while summing.
    const docdb::Query ordersQuery = s_.db.collection(CBCK::collection).whereEqualTo(CBCK::boutiqueId, boutiqueId);
    auto deliveries = read(guard, s_.db.collection(CLFK::collection).whereEqualTo(CLFK::boutiqueId, boutiqueId));
    const std::vector<docdb::DocumentSnapshot> l = co_await deliveries;
    auto orders = read(guard, ordersQuery);
    const std::vector<docdb::DocumentSnapshot> b = co_await orders;
    co_return soldeFromDocuments(l, b);
}

namespace {

// The full count of one supplier, from copies only: the service may be gone meanwhile.
QCoro::Task<FournisseurSolde> countSupplier(SupplierSources s, QString boutiqueId, QString fournisseurId) {
    // The data objects are temporaries that serve to build the queries. What lives through the
    // waits is the copied sources and the queries held by this coroutine.
    const docdb::Query ordersQuery = BonCommandeData(s).paginate(boutiqueId, fournisseurId, StatutBonCommande::recu);
    auto deliveries = read(s.guard, LivraisonFournisseurData(s).paginate(boutiqueId, fournisseurId));
    const std::vector<docdb::DocumentSnapshot> l = co_await deliveries;
    auto orders = read(s.guard, ordersQuery);
    const std::vector<docdb::DocumentSnapshot> b = co_await orders;
    co_return FournisseurCompteService::soldeFromDocuments(l, b);
}

// One attempt of the counting transaction; result holds what it found.
QCoro::Task<void> recountIn(docdb::Transaction& tx, SupplierSources s, QString boutiqueId, QString fournisseurId, QString path,
                            bool repair, std::shared_ptr<std::optional<FournisseurSolde>> result) {
    // The supplier first: a movement committed after this read moves it, and the commit then
    // fails and counts again.
    auto reading = tx.get(path);
    const docdb::DocumentSnapshot snap = co_await reading;
    const std::optional<FournisseurSolde> kept = snap.exists() ? FournisseurSoldeTenu::read(snap.data()) : std::nullopt;
    // A balance may have been stored between the caller's own read and this one. Without repair
    // that figure is the answer, and neither the count nor a write takes place.
    if (kept && !repair) {
        *result = kept;
        co_return;
    }
    auto counting = countSupplier(s, boutiqueId, fournisseurId);
    const FournisseurSolde counted = co_await counting;
    *result = counted;
    // The count is already in result, so a refused commit does not lose it. Nothing is written for
    // a supplier that does not exist or whose kept figures equal the count; an absent balance
    // compares as different, so a first count is stored.
    if (snap.exists() && kept != counted) tx.update(path, FournisseurSoldeTenu::counted(counted));
}

QCoro::Task<FournisseurSolde> recount(SupplierSources s, QString boutiqueId, QString fournisseurId, bool repair) {
    const QString path = s.db.collection(FournisseurKeys::collection).doc(fournisseurId).path();
    // The body is moved into the transaction and may run more than once. Shared ownership gives
    // each attempt and the code after the transaction the same place for the figures.
    auto result = std::make_shared<std::optional<FournisseurSolde>>();
    // A plain lambda that calls a coroutine, not a coroutine itself: recountIn takes copies of the
    // captures as parameters, so they do not depend on how long the lambda object lives.
    std::function<QCoro::Task<void>(docdb::Transaction&)> body = [s, boutiqueId, fournisseurId, path, repair, result](docdb::Transaction& tx) {
        return recountIn(tx, s, boutiqueId, fournisseurId, path, repair, result);
    };
    try {
        auto running = s.db.runTransaction(std::move(body));
        co_await running;
        if (*result) co_return **result;
    } catch (const std::exception& e) {
        // Logged and not passed on: the caller wants the balance, and failing to store it does not
        // make the figure wrong.
        qWarning().noquote() << "supplier" << fournisseurId << "balance counted but not stored:" << e.what();
    }
    if (*result) co_return **result;  // counted, its commit refused: the count still stands
    // Reached when the transaction ended before it had a count, for example because reading the
    // supplier failed. The documents are then counted outside it, nothing is stored, and an error
    // from this count does reach the caller.
    auto counting = countSupplier(s, boutiqueId, fournisseurId);
    co_return co_await counting;
}

}  // namespace

// Not a coroutine: it hands copies to recount and returns that task, so nothing of the service is
// used once the call is back.
QCoro::Task<FournisseurSolde> FournisseurCompteService::recompterSolde(QString boutiqueId, QString fournisseurId, bool repair) const {
    return recount(s_, std::move(boutiqueId), std::move(fournisseurId), repair);
}

QCoro::Task<std::optional<FournisseurSolde>> FournisseurCompteService::lireSolde(QString boutiqueId, QString fournisseurId) const {
    // Copied before the first wait, because the rest of the function must not go through the
    // service's members.
    const SupplierSources s = s_;
    auto reading = getDocOfflineSafe(s.guard, s.db.collection(FournisseurKeys::collection).doc(fournisseurId));
    const docdb::DocumentSnapshot snap = co_await reading;
    if (!snap.exists()) co_return std::nullopt;
    if (const std::optional<FournisseurSolde> kept = FournisseurSoldeTenu::read(snap.data())) co_return kept;
    // With repair false, a balance that another writer stores after the read above is returned and
    // not replaced.
    auto counting = recount(s, boutiqueId, fournisseurId, false);
    co_return co_await counting;
}

QCoro::Task<FournisseurSolde> FournisseurCompteService::lireSoldeBoutique(QString boutiqueId) const {
    const SupplierSources s = s_;
    auto reading = read(s.guard, s.db.collection(FournisseurKeys::collection).whereEqualTo(FournisseurKeys::boutiqueId, boutiqueId));
    const std::vector<docdb::DocumentSnapshot> suppliers = co_await reading;
    FournisseurSolde total;
    for (const docdb::DocumentSnapshot& doc : suppliers) {
        const docdb::Map data = doc.data();
        if (const std::optional<FournisseurSolde> kept = FournisseurSoldeTenu::read(data)) {
            total += *kept;
            continue;
        }
        // Suppliers without a kept balance are counted one after another, each in its own
        // transaction. This makes the first call on older records slow; once the counts are
        // stored, later calls take the short path above.
        auto counting = recount(s, boutiqueId, doc.id(), false);
        total += co_await counting;
    }
    co_return total;
}

QCoro::Task<std::vector<DocumentImpaye>> FournisseurCompteService::getDocumentsImpayes(QString boutiqueId, QString fournisseurId) const {
    std::vector<DocumentImpaye> impayes;
    auto deliveries = read(s_.guard, s_.db.collection(CLFK::collection)
                                         .whereEqualTo(CLFK::boutiqueId, boutiqueId)
                                         .whereEqualTo(CLFK::fournisseurId, fournisseurId)
                                         .orderBy(CLFK::date));
    const std::vector<docdb::DocumentSnapshot> livrees = co_await deliveries;
    for (const docdb::DocumentSnapshot& doc : livrees) {
        if (deleted(doc)) continue;
        const LivraisonFournisseur l = LivraisonFournisseur::fromJson(doc.id(), doc.data());
        if (l.montantRestant > 0) impayes.push_back({l.id, TraceFournisseurKeys::typeLivraison, l.date, l.montantRestant});
    }
    auto orders = read(s_.guard, s_.db.collection(CBCK::collection)
                                     .whereEqualTo(CBCK::boutiqueId, boutiqueId)
                                     .whereEqualTo(CBCK::fournisseurId, fournisseurId)
                                     .whereEqualTo(CBCK::statut, BonCommande::statutCode(StatutBonCommande::recu))
                                     .orderBy(CBCK::date));
    const std::vector<docdb::DocumentSnapshot> recus = co_await orders;
    for (const docdb::DocumentSnapshot& doc : recus) {
        const BonCommande b = BonCommande::fromJson(doc.id(), doc.data());
        if (b.montantRestant > 0) impayes.push_back({b.id, TraceFournisseurKeys::typeBonCommande, b.date, b.montantRestant});
    }
    // Each list arrives in date order, but the deliveries were all added first. Sorting them
    // together puts an order of day 3 ahead of a delivery of day 5, which the sharing out of a
    // payment relies on.
    std::stable_sort(impayes.begin(), impayes.end(),
                     [](const DocumentImpaye& a, const DocumentImpaye& b) { return a.dateDocument < b.dateDocument; });
    co_return impayes;
}

QCoro::Task<void> FournisseurCompteService::payerDocument(QString documentId, QString documentType, NouveauPaiement paiement,
                                                          Utilisateur user) const {
    // Any type other than the delivery one is looked up among the purchase orders.
    const bool livraison = documentType == TraceFournisseurKeys::typeLivraison;
    const docdb::DocumentReference ref = s_.db.collection(livraison ? CLFK::collection : CBCK::collection).doc(documentId);
    auto reading = getDocOfflineSafe(s_.guard, ref);
    const docdb::DocumentSnapshot snap = co_await reading;
    if (!snap.exists()) co_return;
    auto writing = livraison ? livraisons_.ajouterPaiementPar(LivraisonFournisseur::fromJson(documentId, snap.data()), paiement, user)
                             : bons_.ajouterPaiementPar(BonCommande::fromJson(documentId, snap.data()), paiement, user);
    co_await writing;
}

QCoro::Task<void> FournisseurCompteService::enregistrerPaiement(Boutique boutique, PaiementFournisseur demande) const {
    // The user checked here is the one passed to the later writes, so the method does not ask the
    // session again between waits.
    const Utilisateur user = FournisseurDocument::allowed(s_.session, UserAction::modifierFournisseur);
    NouveauPaiement p = demande.paiement;
    // All conditions must hold together. The rate above 0 also protects the division further down.
    const bool etranger = p.devise && !p.devise->isEmpty() && *p.devise != boutique.devise && p.taux && *p.taux > 0;
    if (!etranger) {
        // The three are cleared as a set, so an entry in the shop's currency carries no leftover
        // foreign amount or rate.
        p.devise.reset();
        p.montantDevise.reset();
        p.taux.reset();
    }
    // The whole amount goes to the named document; this branch does not limit it to what remains
    // due.
    if (demande.documentId && demande.documentType) {
        auto paying = payerDocument(*demande.documentId, *demande.documentType, p, user);
        co_await paying;
        co_return;
    }
    auto listing = getDocumentsImpayes(boutique.id, demande.fournisseurId);
    const std::vector<DocumentImpaye> impayes = co_await listing;
    qint64 reste = p.montant;
    for (const DocumentImpaye& doc : impayes) {
        // Listed remainders are above 0 and the rest is at least 1 past this test, so no entry of
        // zero is written.
        if (reste < 1) break;
        NouveauPaiement part = p;
        // A payment of 10000 over remainders of 4000, 3000 and 8000 gives parts of 4000, 3000 and
        // 3000, leaving 5000 due on the last.
        part.montant = std::min(doc.montantRestant, reste);
        if (etranger) {
            // The copy of p still holds the foreign amount of the whole payment, so each part
            // needs its own. The rate is shop currency per foreign unit: a part worth 60 at rate 2
            // becomes 30.
            const double inverse = 1.0 / *p.taux;
            part.montantDevise = Money::montantMajeurToStored(Money::montantStoredToMajeur(double(part.montant), boutique.devise) * inverse, *p.devise);
        }
        auto paying = payerDocument(doc.documentId, doc.documentType, part, user);
        co_await paying;
        reste -= part.montant;
    }
}

QString FournisseurDonneesLiees::details() const {
    QStringList parts;
    if (nbLivraisons > 0)
        parts << CountText::tr(trKey("supplier_data_deliveries"), nbLivraisons);
    if (nbBonsCommande > 0)
        parts << CountText::tr(trKey("supplier_data_orders"), nbBonsCommande);
    return parts.join(QStringLiteral(", "));
}

QString FournisseurDonneesLiees::refusMessage(const QString& nom) const {
    return AppTranslations::tr(trKey("supplier_cannot_delete_has_data"))
        .replace(QStringLiteral("{name}"), nom)
        .replace(QStringLiteral("{details}"), details());
}

QCoro::Task<FournisseurDonneesLiees> FournisseurCompteService::compterDonneesLiees(QString boutiqueId, QString fournisseurId) const {
    auto deliveries = read(s_.guard, livraisons_.paginate(boutiqueId, fournisseurId));
    const std::vector<docdb::DocumentSnapshot> l = co_await deliveries;
    // No status is given, so an order not yet received ties the supplier too, although it adds
    // nothing to the balance.
    auto orders = read(s_.guard, bons_.paginate(boutiqueId, fournisseurId, std::nullopt));
    const std::vector<docdb::DocumentSnapshot> b = co_await orders;
    FournisseurDonneesLiees liees;
    for (const docdb::DocumentSnapshot& doc : l)
        if (!deleted(doc)) ++liees.nbLivraisons;
    liees.nbBonsCommande = int(b.size());
    co_return liees;
}
