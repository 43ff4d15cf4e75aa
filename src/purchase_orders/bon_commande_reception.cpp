/*
 * Turns a validated purchase order into received stock through one ledger batch. receive refuses
 * an order already known as received, then has checkStored read it again, since the caller's copy
 * may be old. receptionLignesRecues works out the counts once, and both the stock writes and the
 * stored lines use that result, so they agree. Stock, order fields, supplier balance, mark and
 * optional expense are all queued before the single commit, and what goes wrong on the way is
 * turned into a SupplierError key.
 */
#include "purchase_orders/bon_commande_reception.h"

#include "catalogue/produit_keys.h"
#include "clock/clock.h"
#include "expenses/depense_keys.h"
#include "expenses/depense_service.h"
#include "foundation/dates.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "foundation/search_terms.h"
#include "ledger/stock_application_keys.h"
#include "ledger/stock_applied_keys.h"
#include "stock/entrepot_stock_service.h"
#include "stock/stock_application.h"
#include "suppliers/bon_commande_keys.h"
#include "suppliers/fournisseur_document.h"
#include "suppliers/fournisseur_solde_writes.h"
#include "suppliers/supplier_error.h"

#include <QLoggingCategory>

namespace BCK = BonCommandeKeys;

namespace {
Q_LOGGING_CATEGORY(lcBonCommandeReception, "dorvik.purchase_orders.reception")

[[noreturn]] void receptionRefuse(const QString& key) { throw SupplierError(key); }

// What the lines put in: one total per product, its name, and the lines with what came in.
struct ReceptionLignesRecues {
    QuantiteMap totals;
    // Keyed by product id; a product without a readable name is listed under its id.
    QHash<QString, QString> noms;
    docdb::Array lignes;
};

// Ordered 10 with 8 in recues gives 8 in the line and in the total; with no entry in recues it
// gives 10. An entry of 0 counts as an answer and does not fall back to the ordered quantity.
ReceptionLignesRecues receptionLignesRecues(const docdb::Array& lignes, const QHash<QString, qint64>& recues) {
    ReceptionLignesRecues out;
    for (const docdb::Value& v : lignes) {
        if (!v.isMap()) receptionRefuse(ReceptionErrors::failed);
        docdb::Map ligne = v.toMap();
        const docdb::Value produitValue = ligne.value(BCK::produit);
        const docdb::Map produit = produitValue.isMap() ? produitValue.toMap() : docdb::Map();
        const QString id = records::textForm(produit.value(ProduitKeys::id)).value_or(QString());
        const docdb::Value ordered = ligne.value(BCK::quantite);
        qint64 recue = 0;
        // A line without a product id can only take its ordered quantity, even if recues held an
        // empty key. With neither a count nor an integer ordered quantity, the whole reception is
        // refused rather than the line skipped.
        if (const auto it = recues.constFind(id); !id.isEmpty() && it != recues.constEnd()) recue = it.value();
        else if (ordered.isInt()) recue = ordered.toInt();
        else receptionRefuse(ReceptionErrors::failed);
        // Taking units out is not a reception: a negative count is a typing fault, never applied.
        if (recue < 0) receptionRefuse(ReceptionErrors::failed);
        // Without an id there is no stock to move, but the line still goes out with its received
        // count.
        if (!id.isEmpty()) {
            StockWrite::addQuantite(out.totals, id, recue);
            out.noms.insert(id, records::textForm(produit.value(ProduitKeys::nom)).value_or(id));
        }
        // The line is a copy of the stored one, so its other fields survive when the whole array
        // is written back.
        ligne.insert(BCK::quantiteRecue, recue);
        out.lignes.push_back(docdb::Value(std::move(ligne)));
    }
    return out;
}

}  // namespace

// The default committer is built from s_, not from the moved parameter; this relies on s_ being
// declared before committer_.
BonCommandeReception::BonCommandeReception(PurchaseOrderSources sources, std::optional<LedgerCommitter> committer)
    : s_(std::move(sources)), committer_(committer ? *committer : LedgerCommitter(s_.guard)) {}

// Derived from the order id alone, so one order names the same expense document each time.
QString BonCommandeReception::depenseId(const QString& orderId) { return QStringLiteral("bc_") + orderId; }

// The day is the local one: just after local midnight the number already carries the new day,
// whatever the day in UTC. An id shorter than four characters is used whole.
QString BonCommandeReception::numeroDepense(const QString& orderId, const QDateTime& at) {
    return QStringLiteral("DEP-%1-%2").arg(Dates::dayKey(at.toLocalTime().date())).arg(orderId.left(4));
}

// The amount is the order's total as loaded; it is not worked out again from the received counts.
// Both date fields come from the same instant, so they name the same local day.
docdb::Map BonCommandeReception::depenseOf(const BonCommande& order, const Boutique& shop, const Utilisateur& user,
                                           const ReceptionDepense& depense, const QDateTime& at) {
    namespace DK = DepenseKeys;
    docdb::Array terms;
    for (const QString& t : SearchTerms::setSearchParam(order.numero + QLatin1Char(' ') + depense.type.nom)) terms.push_back(t);
    return docdb::Map{{DK::numeroDepense, numeroDepense(order.id, at)},
                      {DK::description, QStringLiteral("Dépense pour le bon de commande ") + order.numero},
                      {DK::dateDepense, docdb::Value(at)},
                      {DK::dateOnly, qint64(Dates::dayKey(at.toLocalTime().date()))},
                      {DK::montant, order.total},
                      {DK::source, depense.source},
                      {DK::caissier, docdb::Value(user.toJson())},
                      {DK::boutique, docdb::Value(Boutique::embeddedCopy(shop.toJson()))},
                      {DK::typeMouvementCash, docdb::Value(depense.type.toJson())},
                      {DK::searchTerme, docdb::Value(std::move(terms))},
                      {DK::bonCommandeId, order.id}};
}

// The id is taken by value because the coroutine still needs its own copy after the caller's
// expression has ended.
QCoro::Task<docdb::Map> BonCommandeReception::checkStored(QString orderId) const {
    docdb::DocumentSnapshot snap;
    try {
        auto reading = getDocOfflineSafe(s_.guard, s_.db.collection(BCK::collection).doc(orderId));
        snap = co_await reading;
    } catch (const std::exception& e) {
        qCWarning(lcBonCommandeReception) << "the order could not be read again:" << e.what();
        receptionRefuse(ReceptionErrors::failed);
    }
    if (!snap.exists()) receptionRefuse(ReceptionErrors::failed);
    const docdb::Map data = snap.data();
    const std::optional<QString> statut = records::textForm(data.value(BCK::statut));
    const QString recu = BonCommande::statutCode(StatutBonCommande::recu);
    // Tested before the status check below, so a received order gets its own message instead of
    // the general "not receivable".
    if (StockWrite::alreadyApplied(data) || statut == recu) receptionRefuse(ReceptionErrors::alreadyReceived);
    // Cancelled (or anything else) on another device since the list loaded it.
    if (statut != BonCommande::statutCode(StatutBonCommande::valide)) receptionRefuse(ReceptionErrors::notReceivable);
    // Handed back so that receive can compare the supplier's balance before and after from what is
    // stored, not from the list's copy.
    co_return data;
}

// The request is owned by the coroutine, which keeps the order reference below valid across each
// co_await.
QCoro::Task<void> BonCommandeReception::receive(ReceptionRequest request) const {
    const Utilisateur user = FournisseurDocument::allowed(s_.session, UserAction::modifierBonCommande);
    const BonCommande& order = request.order;
    // The loaded copy already knows the answer here, so no read is spent on it.
    if (order.statut == StatutBonCommande::recu || order.stockApplied) receptionRefuse(ReceptionErrors::alreadyReceived);
    auto checking = checkStored(order.id);
    const docdb::Map stored = co_await checking;

    // Runs before the ledger exists: a bad line throws its refusal with nothing queued.
    const ReceptionLignesRecues recues = receptionLignesRecues(order.lignes, request.recues);
    const QString shopId = !request.shop.id.isEmpty() ? request.shop.id : FournisseurDocument::idOf(order.boutique);
    // One instant serves the reception date and the expense, so the two cannot fall on different
    // days.
    const QDateTime now = s_.clock.now();
    const docdb::DocumentReference orderRef = s_.db.collection(BCK::collection).doc(order.id);

    LedgerBatch ledger(s_.db, ReceptionTags::reception);
    try {
        const EmplacementStock& place = request.destination;
        // A warehouse destination without a usable id is treated as the shop floor, so the
        // dereference in the other branch always has a value.
        if (place.isRayon() || !place.entrepotId || place.entrepotId->isEmpty()) {
            auto queueing = ledger.addStock(recues.totals, s_.guard);
            co_await queueing;
        } else {
            docdb::Map units;
            for (const auto& [id, q] : recues.totals) units.insert(id, q);
            auto queueing = EntrepotStockService::queueReceptionDeltas(ledger, shopId, units, *place.entrepotId,
                                                                       place.entrepotNom.value_or(QString()), recues.noms, 1,
                                                                       s_.db, s_.guard);
            co_await queueing;
        }
        const docdb::Map received{{BCK::lignes, docdb::Value(recues.lignes)},
                                  {BCK::statut, BonCommande::statutCode(StatutBonCommande::recu)},
                                  {BCK::dateReception, docdb::Value(now)},
                                  {BCK::stockApplied, true},
                                  {BCK::stockAppliedAt, docdb::FieldValue::serverTimestamp()},
                                  {BCK::receptionEmplacement, docdb::Value(place.toJson())}};
        // The lines array is replaced as a whole. dateReception is the device's time, while
        // stockAppliedAt is filled in by the server.
        ledger.update(orderRef, received);
        // From here the order counts in what its supplier is owed.
        auto balancing = FournisseurSoldeWrites::queue(ledger, s_.db, s_.guard, FournisseurSoldeWrites::Sorte::bon, stored,
                                                       FournisseurSoldeWrites::merged(stored, received));
        co_await balancing;
        // The mark travels in the same batch as the stock. When two devices both pass checkStored,
        // the mark is what makes the later commit fail, and that failure is recognised after the
        // commit.
        StockApplication::queueMark(ledger, s_.db, StockApplicationKeys::bonCommande, order.id, orderRef.path(), shopId);
        if (request.depense)
            DepenseService::queueEntry(ledger, depenseId(order.id), depenseOf(order, request.shop, user, *request.depense, now));
    } catch (const std::exception& e) {
        qCWarning(lcBonCommandeReception) << "the reception of" << order.numero << "could not be prepared:" << e.what();
        // The batch has not been committed at this point, so leaving here drops all that was
        // queued.
        receptionRefuse(ReceptionErrors::failed);
    }

    auto committing = ledger.commitTellingWhy(committer_);
    // A refusal that tests false means the batch went through.
    const BatchRefusal refusal = co_await committing;
    if (!refusal) co_return;
    // Another device's reception of the same order got its mark in first.
    if (StockApplication::isAlreadyApplied(refusal.error)) receptionRefuse(ReceptionErrors::alreadyReceived);
    receptionRefuse(ReceptionErrors::failed);
}
