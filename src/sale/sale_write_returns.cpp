/*
 * Records the return of a sold product as one batch and hands back the order as it will then read.
 * The quantity is checked against the stored order. Then the return document, a mark for the
 * returned unit, the stock change, the order's patch, the refund's cash entry and the caller's own
 * writes are queued in a LedgerBatch, and one commit at the end sends them. Each refusal is thrown
 * as SaleWrite::Refused, the early ones before that commit.
 */
#include "sale/sale_write.h"

#include "cash/caisse.h"
#include "cash/cash_device.h"
#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "ledger/cash_transaction_ids.h"
#include "ledger/ledger_batch.h"
#include "orders/commande.h"
#include "orders/commande_keys.h"
#include "orders/retour_lignes.h"
#include "stock/stock_application.h"

#include <algorithm>

namespace SWR_K = CommandeKeys;
using docdb::Map;
using docdb::Value;

namespace {
// Marked so the key check finds them in both tables.
const QString kReturnInvalidQty = trKey("retour_def_invalid_qty");
const QString kReturnCaisseClosed = trKey("retour_def_caisse_closed");
const QString kReturnMissingOrder = trKey("retour_def_missing_order");
const QString kReturnBatchFailed = trKey("stock_batch_failed");
const QString kReturnMarkKind = QStringLiteral("retour_defectueux");

// Throws with both the key, for code that tells the cases apart, and its translated text, for
// display.
[[noreturn]] void refuseReturn(const QString& key) { throw SaleWrite::Refused(key, AppTranslations::tr(key)); }
}  // namespace

// Derived from the return's id alone, so the same return gives the same cash transaction id.
QString SaleWrite::returnTransactionId(const QString& returnId) { return CashTransactionIds::returnRefund(returnId); }

// Unit 3 of product p1 on order o1 gives "o1_p1_3". The text has to be the same on each till,
// since two returns clash only by building the same mark.
QString SaleWrite::returnUnitMark(const QString& orderId, const QString& produitId, qint64 unit) {
    return orderId + QLatin1Char('_') + produitId + QLatin1Char('_') + QString::number(unit);
}

QCoro::Task<Map> SaleWrite::recordReturn(OrderReturnDraft d) const {
    const CashDevice device = CashDevice::of(db_, store_, clock_, session_, guard_);
    const QString orderId = records::textForm(d.shown.value(SWR_K::id)).value_or(QString());
    if (orderId.isEmpty()) refuseReturn(kReturnMissingOrder);
    if (d.quantite < 1) refuseReturn(kReturnInvalidQty);
    // Checked before anything is read, and again when queueing.
    if (d.refund && !Caisse::haveOpenCashRegister(d.shop.id, device)) refuseReturn(kReturnCaisseClosed);

    // What remains is counted on the order as stored now: another till may have returned some
    // since the caller's copy was loaded, and its counters are kept, not overwritten.
    const docdb::DocumentReference ref = db_.collection(SWR_K::collection).doc(orderId);
    QCoro::Task<docdb::DocumentSnapshot> reading = getDocOfflineSafe(guard_, ref);
    const docdb::DocumentSnapshot snap = co_await reading;
    // The server says it is gone: the order's update would refuse the whole batch.
    if (!snap.exists() && !snap.metadata().fromCache) refuseReturn(kReturnMissingOrder);
    // A document absent from the cache proves nothing while offline, so the order the caller
    // showed stands in for it.
    Map stored = snap.exists() ? snap.data() : d.shown;
    stored.insert(SWR_K::id, orderId);
    const docdb::Array lignes = stored.value(SWR_K::lignes).isArray() ? stored.value(SWR_K::lignes).toArray() : docdb::Array();
    const RetourLignes::Quantites q = RetourLignes::compter(lignes, d.produitId);
    // The higher of the two counts wins. With 3 sold, 1 returned on the lines and 2 by documents,
    // returned is 2 and only 1 more is accepted.
    const qint64 returned = std::max(q.retournee, d.returnedByDocuments);
    if (d.quantite > q.vendue - returned) refuseReturn(kReturnInvalidQty);

    LedgerBatch ledger(db_, d.batchTag);
    ledger.set(d.returnDoc, d.returnData);
    // The product's next returned unit, once: two tills that read the same count both mark it.
    StockApplication::queueMark(ledger, db_, kReturnMarkKind, returnUnitMark(orderId, d.produitId, returned + 1), d.returnDoc.path(),
                                d.shop.id);
    if (d.tracksStock) {
        // An exchange of 2 moves the sellable quantity by -2 and stock_defaut by +2. Without an
        // exchange the first is 0 and only stock_defaut grows.
        StockDelta delta{d.produitId, d.exchange ? -d.quantite : 0,
                         Map{{QStringLiteral("stock_defaut"), docdb::FieldValue::increment(d.quantite)}}, d.exchange};
        QCoro::Task<void> stocking = ledger.addStock(std::vector<StockDelta>{delta}, guard_);
        co_await stocking;
    }

    // written mirrors patch with plain values: the patch may hold transforms such as increment,
    // which a caller could not read as an amount.
    Map written = stored;
    const docdb::Array after = RetourLignes::apresRetour(lignes, d.produitId, d.quantite);
    Map patch{{SWR_K::lignes, after}};
    written.insert(SWR_K::lignes, after);
    if (d.refund) {
        const Commande order = Commande::fromJson(orderId, stored, clock_);
        // The line is copied with the returned quantity in place of the sold one, so the profit
        // covers the returned units only.
        Map line = RetourLignes::premiereLigne(lignes, d.produitId);
        line.insert(SWR_K::quantite, d.quantite);
        const qint64 profit = order.getLigneBenefice(line, &d.shop, order.commandeEnGros);
        const qint64 rembourse = order.montantRembourseSav() + d.refund->montant;
        patch.insert(SWR_K::paiements, docdb::FieldValue::arrayUnion(docdb::Array{Value(d.refund->entry)}));
        patch.insert(SWR_K::montantRembourseSav, rembourse);
        docdb::Array paiements = order.paiements;
        paiements.push_back(Value(d.refund->entry));
        written.insert(SWR_K::paiements, paiements);
        written.insert(SWR_K::montantRembourseSav, rembourse);
        // Only a gain is taken back. A line sold at cost or at a loss leaves benefice as it was.
        if (profit > 0) {
            patch.insert(SWR_K::benefice, docdb::FieldValue::increment(-profit));
            written.insert(SWR_K::benefice, Commande::parseMoneyField(stored.value(SWR_K::benefice)) - profit);
        }
    }
    ledger.update(ref, patch);
    // The amount is negated because the money leaves the register. A refusal here comes before the
    // commit.
    if (d.refund && !Caisse::queueTransactionInBatch(-d.refund->montant, ledger, returnTransactionId(d.returnDoc.id()),
                                                     d.refund->description, std::nullopt, d.refund->at, device))
        refuseReturn(kReturnCaisseClosed);
    // The caller's own writes join the same batch, so they must be queued before the commit below.
    if (d.others) {
        QCoro::Task<void> queueing = d.others(ledger);
        co_await queueing;
    }

    QCoro::Task<BatchRefusal> committing = ledger.commitTellingWhy(committer_);
    const BatchRefusal refused = co_await committing;
    // An already applied mark means another return took the same next unit first, so the quantity
    // checked above no longer holds and is reported as invalid.
    if (refused) refuseReturn(StockApplication::isAlreadyApplied(refused.error) ? kReturnInvalidQty : kReturnBatchFailed);
    co_return written;
}
