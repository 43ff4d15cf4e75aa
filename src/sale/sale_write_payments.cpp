/*
 * Adds payments to stored orders, and changes or removes a payment already there, with the
 * matching cash and stock in the same write. payOrders puts its orders and one cash transaction in
 * a single batch, awaited or left to the background. correctPayment works inside a database
 * transaction, because it must find the entry in the order as it stands now and not as the screen
 * showed it. Both recompute the order's derived figures last, once payments and stock marks are
 * in, and both return the order in its new form.
 */
#include "sale/sale_write.h"

#include "cash/caisse.h"
#include "cash/cash_device.h"
#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "foundation/write_guard_service.h"
#include "ledger/cash_transaction_ids.h"
#include "ledger/ledger_batch.h"
#include "ledger/stock_applied_keys.h"
#include "orders/commande.h"
#include "orders/commande_keys.h"
#include "orders/paiement_keys.h"
#include "sale/order_payment_patch.h"
#include "sale/settlement_stock.h"

#include <memory>

namespace K = CommandeKeys;
namespace P = PaiementKeys;
using docdb::Map;
using docdb::Value;

namespace {
// An absent id, or one with no text form, comes back empty instead of failing.
QString idOf(const Map& m, const QString& key) { return records::textForm(m.value(key)).value_or(QString()); }

[[noreturn]] void refuse(const QString& key, const QString& text) { throw SaleWrite::Refused(key, text); }
[[noreturn]] void refuse(const QString& key) { refuse(key, AppTranslations::tr(key)); }

QString dayText(const QDate& day) { return Dates::dateFormat(Caisse::isoText(QDateTime(day, QTime(0, 0)))); }

[[noreturn]] void noSessionThatDay(const QDate& day) {
    const QString key = QStringLiteral("register_not_found_message");
    refuse(key, trParams(key, {{QStringLiteral("date"), dayText(day)}}));
}

// Gives an invalid date when neither the entry nor the order holds a timestamp, so the caller must
// test it before use.
QDateTime paymentDay(const Map& entry, const Map& order) {
    const Value at = entry.value(P::datePaiement);
    if (at.isTimestamp()) return at.toDateTime();
    const Value ordered = order.value(K::dateCommande);
    return ordered.isTimestamp() ? ordered.toDateTime() : QDateTime();
}

// An entry at index 2 without an id is named "2". The name goes into the cash transaction's id, so
// it must come from the stored list's index.
QString entryName(const Map& entry, qsizetype index) {
    const QString id = idOf(entry, P::id);
    return id.isEmpty() ? QString::number(index) : id;
}

// The correction's refusal: its own message around why.
[[noreturn]] void correctionRefused(PaymentCorrection::Kind kind, const QString& why) {
    const QString key = kind == PaymentCorrection::Kind::Change ? QStringLiteral("error_modifying_payment")
                                                                : QStringLiteral("error_deleting_payment");
    refuse(key, AppTranslations::tr(key).replace(QStringLiteral("{error}"), why));
}
}  // namespace

QString SaleWrite::creditTransactionId(const QString& orderId, const QString& entryId) {
    return CashTransactionIds::creditPayment(orderId, entryId);
}
QString SaleWrite::adjustTransactionId(const QString& orderId, const QString& entryId, qint64 newAmount) {
    return CashTransactionIds::paymentCorrection(orderId, entryId, newAmount);
}
QString SaleWrite::deleteTransactionId(const QString& orderId, const QString& entryId) {
    return CashTransactionIds::paymentDeletion(orderId, entryId);
}

QCoro::Task<std::vector<Map>> SaleWrite::payOrders(OrderPaymentDraft d) const {
    const CashDevice device = CashDevice::of(db_, store_, clock_, session_, guard_);
    LedgerBatch ledger(db_, d.batchTag);
    std::vector<Map> shown;
    for (const OrderPaymentDraft::Order& o : d.orders) {
        const QString id = idOf(o.stored, K::id);
        // Two results are built side by side: view is the screen's copy with the payment applied,
        // and patch holds only the fields to write to the database.
        Map view = OrderPaymentPatch::applied(OrderPaymentPatch::paymentApplied(o.stored, o.entry, o.amount, o.tip), o.extra);
        Map patch = OrderPaymentPatch::payment(o.entry, o.amount, o.tip);
        for (const auto& [k, v] : o.extra) patch.insert(k, v);
        // Whether this payment settles an order whose stock is still to take is read from the
        // order as stored: the screen's copy may not know that the till has taken it meanwhile.
        const docdb::DocumentReference ref = db_.collection(K::collection).doc(id);
        QCoro::Task<docdb::DocumentSnapshot> read = getDocOfflineSafe(guard_, ref);
        const docdb::DocumentSnapshot snap = co_await read;
        // An order that cannot be found falls back on the screen's copy for the settlement test.
        const Map before = snap.exists() ? snap.data() : o.stored;
        const Map after = OrderPaymentPatch::applied(OrderPaymentPatch::paymentApplied(before, o.entry, o.amount, o.tip), o.extra);
        QCoro::Task<std::optional<Map>> settling = SettlementStock::queue(ledger, before, after, d.shop, db_, guard_);
        // Marks come back only when this payment takes stock. They must join the patch, so that
        // the order records what it holds in the same batch as the stock moves.
        if (const std::optional<Map> marks = co_await settling) {
            for (const auto& [k, v] : *marks) {
                patch.insert(k, v);
                // The time mark is written to the database but left out of the copy for the
                // screen.
                if (k != StockAppliedKeys::at) view.insert(k, v);
            }
        }
        // Computed after the marks are in the view, then put in both the patch and the returned
        // order so that the two show the same figures.
        const Map stats = Commande::computeDenormalizedStats(view, clock_, &d.shop);
        for (const auto& [k, v] : stats) patch.insert(k, v);
        ledger.update(ref, patch);
        Map written = view;
        for (const auto& [k, v] : stats) written.insert(k, v);
        shown.push_back(written);
    }
    // One transaction carries the cash for all the orders, with the amount and id the draft gives.
    // A refusal here throws before the commit, so the order updates queued above are dropped too.
    if (d.cash.posts) {
        // A chosen day must have its own session, with no fallback to today's; without a day the
        // cash needs the session open on this device.
        if (d.cash.day) {
            QCoro::Task<bool> queue = Caisse::queueTransactionForDateInBatch(d.cash.amount, ledger, d.shop, *d.cash.day, d.cash.at,
                                                                             d.cash.transactionId, d.cash.description,
                                                                             d.cash.dayCashier, device);
            if (!co_await queue) noSessionThatDay(*d.cash.day);
        } else if (!Caisse::queueTransactionInBatch(d.cash.amount, ledger, d.cash.transactionId, d.cash.description, {}, d.cash.at,
                                                    device)) {
            refuse(QStringLiteral("must_open_cash_register"));
        }
    }
    ledger.add(d.alsoWrites);
    // Only an awaited commit can report a refusal. In the background case the orders are returned
    // before the outcome is known.
    if (d.awaited) {
        QCoro::Task<BatchRefusal> commit = ledger.commitTellingWhy(committer_);
        if (const BatchRefusal refused = co_await commit) {
            const QString key = QStringLiteral("payment_error");
            refuse(key, AppTranslations::tr(key) + QStringLiteral(": ") + WriteGuardService::errorText(refused.error));
        }
    } else {
        ledger.commitInBackground(committer_);
    }
    co_return shown;
}

QCoro::Task<Map> SaleWrite::correctPayment(PaymentCorrection c) const {
    const CashDevice device = CashDevice::of(db_, store_, clock_, session_, guard_);
    const bool change = c.kind == PaymentCorrection::Kind::Change;
    const QString orderId = idOf(c.shownOrder, K::id);
    const QString number = idOf(c.shownOrder, K::numeroCommande);
    const QDateTime now = clock_.now();

    // The reversal's session is looked up before the transaction, which reads only the order:
    // the payment's day (its own date, else the order's), else today's open one on this till.
    std::optional<QString> reversalSession;
    // The reversal is dated now unless the payment's day has a session; date and session must
    // change together, or the cash would sit in one day's session with another day's date.
    QDateTime reversalAt = now;
    // A change needs no such lookup, as its difference goes to today's open session.
    if (!change) {
        const QDateTime day = paymentDay(c.shownEntry, c.shownOrder);
        if (day.isValid()) {
            QCoro::Task<std::optional<QString>> resolve = Caisse::resolveCaisseIdForDate(c.shop.id, day.date(), {}, device);
            reversalSession = co_await resolve;
            if (reversalSession) reversalAt = day;
        }
        // Refused before the transaction starts when neither the payment's day nor this till has a
        // session to take the reversal.
        if (!reversalSession && !Caisse::haveOpenCashRegister(c.shop.id, device)) refuse(QStringLiteral("must_open_cash_register"));
    }

    // The body hands its result out through this shared map, and overwrites it whole each time it
    // runs.
    auto written = std::make_shared<Map>();
    const QString path = db_.collection(K::collection).doc(orderId).path();
    // Captured by copy, so the body does not depend on the locals here. this stays valid because
    // the transaction is awaited below.
    auto body = [this, c, change, orderId, number, now, reversalSession, reversalAt, device, path,
                 written](docdb::Transaction& tx) -> QCoro::Task<void> {
        const docdb::DocumentSnapshot snap = co_await tx.get(path);
        const QString reload = AppTranslations::tr(QStringLiteral("payment_changed_reload"));
        if (!snap.exists()) correctionRefused(c.kind, reload);
        const Map stored = snap.data();
        // Gives the entry's place in the stored list, which may differ from the index shown.
        // Without a match the correction is refused and the screen is asked to reload.
        const std::optional<qsizetype> index = OrderPaymentPatch::findEntry(stored, c.shownOrder, c.shownEntry, c.shownIndex);
        if (!index) correctionRefused(c.kind, reload);
        // Reached only with an index, since correctionRefused does not return. Name and old amount
        // are taken from the stored entry from here on.
        const Map old = stored.value(K::paiements).toArray()[*index].toMap();
        const qint64 oldAmount = Commande::parseMoneyField(old.value(P::montant));
        const QString entry = entryName(old, *index);

        Map patch;
        // Made inside the body, so a repeated run starts with an empty batch and does not queue
        // the same cash twice.
        LedgerBatch ledger(db_, QStringLiteral("sale.correctPayment"));
        if (change) {
            patch = OrderPaymentPatch::change(stored, *index, OrderPaymentPatch::replacement(old, c.methode, c.montant, c.noCheque));
            const qint64 ttc = OrderPaymentPatch::total(stored);
            // A paid amount equal to the total passes: with a total of 1000, 1000 is accepted and
            // 1001 refused.
            if (Commande::parseMoneyField(patch.value(K::montantPayer)) > ttc) {
                const QString key = QStringLiteral("amount_cannot_exceed_total");
                refuse(key, AppTranslations::tr(key).replace(QStringLiteral("{total}"), Money::moneyFormat(docdb::Value(ttc), c.shop.devise)));
            }
            // Raising 300 to 500 posts 200 and lowering 500 to 300 posts -200. A change of method
            // alone gives zero and needs no open register.
            const qint64 diff = c.montant - oldAmount;
            if (diff != 0) {
                const QString type = (diff < 0 ? QStringLiteral("Ajustement paiement (réduction): ")
                                               : QStringLiteral("Ajustement paiement (augmentation): ")) +
                                     number;
                if (!Caisse::haveOpenCashRegister(c.shop.id, device) ||
                    !Caisse::queueTransactionInBatch(diff, ledger, adjustTransactionId(orderId, entry, c.montant), type, {}, now, device))
                    refuse(QStringLiteral("must_open_cash_register"));
            }
        } else {
            patch = OrderPaymentPatch::removal(stored, *index);
            const QString type = trParams(QStringLiteral("payment_deletion_desc"), {{QStringLiteral("number"), number}});
            // Takes back the whole stored amount. An empty reversalSession means today's session,
            // already checked before the transaction.
            if (!Caisse::queueTransactionInBatch(-oldAmount, ledger, deleteTransactionId(orderId, entry), type, reversalSession,
                                                 reversalAt, device))
                refuse(QStringLiteral("must_open_cash_register"));
        }
        // Only a change can settle an order here; a removal queues no stock.
        if (change) {
            // A payment raised to the whole credit settles the order as a payment would.
            QCoro::Task<std::optional<Map>> settling =
                SettlementStock::queue(ledger, stored, OrderPaymentPatch::applied(stored, patch), c.shop, db_, guard_);
            if (const std::optional<Map> marks = co_await settling)
                for (const auto& [k, v] : *marks) patch.insert(k, v);
        }
        // Must follow the marks and precede the update, so that the figures are worked out from
        // the patch as it will be written.
        patch = Commande::patchWithDenormalizedStats(stored, patch, clock_, &c.shop);
        tx.update(path, patch);
        // The cash and stock moves join the order's update in this transaction; the batch is not
        // committed on its own.
        ledger.queueInto(tx);
        *written = OrderPaymentPatch::applied(stored, patch);
        written->insert(K::id, orderId);
    };
    // std::function needs a closure that can be copied, which the shared pointer allows.
    std::function<QCoro::Task<void>(docdb::Transaction&)> run = std::move(body);
    co_await db_.runTransaction(std::move(run));
    // Read only once the transaction has ended without an error, when the body has filled it.
    co_return *written;
}
