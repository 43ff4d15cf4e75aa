/*
 * Gathers an order, its stock, voucher moves, cash and coupon use in one ledger batch and commits
 * it last, so a refusal or a declined question on the way leaves nothing written. The commit
 * method first fills the order's map and may ask for a cash day. It then works out the order's
 * state before the edit, from which the stock and cash differences are taken. The queue helpers
 * only add to the batch, and each is awaited before the next starts. The cash comes after the
 * order's reference is chosen, because its transaction ids are built from the order's id.
 */
#include "sale/sale_write.h"

#include "cash/caisse.h"
#include "cash/cash_device.h"
#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/offline_safe.h"
#include "foundation/order_numbers.h"
#include "foundation/search_terms.h"
#include "ledger/cash_transaction_ids.h"
#include "ledger/ledger_batch.h"
#include "ledger/sale_stock.h"
#include "ledger/stock_applied_keys.h"
#include "ledger/stock_write.h"
#include "orders/client_keys.h"
#include "orders/commande_keys.h"
#include "orders/customer.h"
#include "orders/editing_commande_session.h"
#include "platform/key_value_store.h"
#include "sale/order_document.h"
#include "sale/social_promotion_service.h"
#include "session/session_user_source.h"

#include <QLoggingCategory>

#include <exception>

namespace K = CommandeKeys;
namespace S = StockAppliedKeys;
using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {
Q_LOGGING_CATEGORY(lcSaleWrite, "dorvik.sale.write")

// What the edited order took and was paid before this save: the stored order, else the order
// as the screen opened it (an order the cache has not seen yet).
struct Before {
    // Units by product id. Both fields stay empty or zero for a new order, so its whole quantities
    // and paid amount count as the difference.
    QuantiteMap qtys;
    qint64 paid = 0;
    Map document;
};

// Needs d.edit to be set whenever the stored order is absent or empty, as the screen's copy is
// then read without a test.
Before before(const SaleDraft& d, const std::optional<Map>& stored) {
    Before b;
    if (stored && !stored->isEmpty()) {
        b.qtys = StockWrite::soldQtysFromCommandeData(*stored);
        b.paid = StockWrite::parseQty(stored->value(K::montantPayer));
        b.document = *stored;
    } else {
        b.qtys = StockWrite::soldQtysFromLignes(d.edit->lignes);
        b.paid = d.edit->montantPayer;
        b.document = d.edit->toJson();
    }
    // A paid amount given by the draft wins over both sources; the quantities and the document
    // still come from the source chosen above.
    if (d.paidBefore) b.paid = *d.paidBefore;
    return b;
}

// What the order records of the stock it holds, so a later trash or edit gives back what it took.
void stampStockApplied(Map& map, const SaleDraft& d, const QuantiteMap& takes, bool isEdit, const Before& was) {
    // An unmoved value other than Keeps and GivesBack adds no stock mark to the map.
    if (d.unmoved == SaleDraft::Unmoved::Keeps) {
        // An edit that already took payments or stock stays an order that affected stock.
        const QuantiteMap held = d.movesStock ? takes : (isEdit ? was.qtys : QuantiteMap{});
        // For example, an edit that moves no stock, on an order with 500 paid and no units held,
        // keeps affecterStock true while applied is false and the quantities are empty.
        map.insert(K::affecterStock, d.movesStock || (isEdit && (was.paid > 0 || !was.qtys.empty())));
        map.insert(S::applied, !held.empty());
        map.insert(S::qtys, quantitesToMap(held));
        map.insert(S::at, docdb::FieldValue::serverTimestamp());
    } else if (d.unmoved == SaleDraft::Unmoved::GivesBack) {
        // Only the new takes count here: an edit that no longer moves stock records that it holds
        // nothing, whatever it held before.
        map.insert(S::applied, !takes.empty());
        map.insert(S::qtys, quantitesToMap(takes));
        map.insert(S::at, docdb::FieldValue::serverTimestamp());
    }
}
}  // namespace

// A screen that does not override these questions declines them: no day stops the save, and false
// keeps the edit on its own order.
QCoro::Task<std::optional<QDate>> SaleWrite::Questions::askCashDay(qint64, qint64) { co_return std::nullopt; }
QCoro::Task<bool> SaleWrite::Questions::confirmClientChangedCreateNew(QString, bool) { co_return false; }

// The order and the chosen customer are taken by value, so they stay alive while the answer is
// awaited. The questions object is a reference and must outlive the task.
QCoro::Task<bool> SaleWrite::savesAsNewOrder(Questions& questions, Commande edited, std::optional<QString> chosenClient,
                                             bool proformat) {
    // An unchanged customer answers false without asking anything.
    if (!CommandeEditGuard::isCommandeClientChanged(chosenClient, edited.client)) co_return false;
    QCoro::Task<bool> ask = questions.confirmClientChangedCreateNew(edited.numeroCommande, proformat || edited.proFormat);
    co_return co_await ask;
}

// The error code is the same for each refusal, so callers tell one from another by the key.
SaleWrite::Refused::Refused(const QString& key, const QString& text)
    : dorvik::Error(QString::fromLatin1(dorvik::Code::FailedPrecondition), key, text) {}

// The store, clock, session and guard are held by reference and must outlive this object and its
// running tasks.
SaleWrite::SaleWrite(docdb::Database db, platform::KeyValueStore& store, platform::Clock& clock,
                     const SessionUserSource& session, WriteGuardService& guard, Committer commit)
    : db_(std::move(db)), store_(store), clock_(clock), session_(session), guard_(guard), committer_(guard, std::move(commit)) {}

QString SaleWrite::saleTransactionId(const QString& orderId) { return CashTransactionIds::sale(orderId); }
// paid is the total left on the order, not the amount posted: an edit from 300 to 500 builds its
// id from 500 and posts 200.
QString SaleWrite::editTransactionId(const QString& orderId, qint64 paid) { return CashTransactionIds::saleEdit(orderId, paid); }
QString SaleWrite::freeTransactionId(const QString& orderId, qint64 paid) { return CashTransactionIds::freeInvoice(orderId, paid); }

QCoro::Task<QString> SaleWrite::nextOrderNumber(Boutique shop) const {
    co_return co_await OrderNumbers::nextOrderNumber(db_, guard_, store_, clock_, shop.entreprise.value(K::id).toString(), shop.id);
}

QCoro::Task<void> SaleWrite::queueVoucherMoves(LedgerBatch& ledger, const SaleDraft& d) const {
    for (const auto& move : d.voucherMoves) {
        // A customer deleted meanwhile would refuse the whole batch: the sale goes first.
        const docdb::DocumentReference customerRef = db_.collection(Customer::collection).doc(move.first);
        QCoro::Task<docdb::DocumentSnapshot> read = getDocOfflineSafe(guard_, customerRef);
        const docdb::DocumentSnapshot customer = co_await read;
        if (!customer.exists()) {
            qCWarning(lcSaleWrite) << "voucher not moved, customer gone:" << move.first;
            continue;
        }
        // The balance moves by an increment, so the snapshot read above serves only to show that
        // the customer exists; its balance is not used.
        ledger.update(customerRef, Map{{ClientKeys::carteReduction, docdb::FieldValue::increment(move.second)}});
    }
}

QCoro::Task<void> SaleWrite::queueCash(LedgerBatch& ledger, const SaleDraft& d, CashPost post, const CashDevice& device) const {
    const Boutique& shop = d.shop;
    const QString& orderId = post.orderId;
    const qint64 amount = post.amount;
    const bool isEdit = post.isEdit;
    QString txId;
    // A free invoice has its own id scheme for new orders and edits alike; an ordinary sale
    // changes scheme when it is edited.
    if (d.cash.ids == SaleDraft::Cash::Ids::FreeInvoice) {
        txId = freeTransactionId(orderId, d.paid);
        // Edited back to a paid already posted, the plain id would rewrite that transaction.
        if (isEdit) {
            QCoro::Task<QString> unused = Caisse::unusedTransactionId(txId, {}, device);
            txId = co_await unused;
        }
    } else {
        txId = isEdit ? editTransactionId(orderId, d.paid) : saleTransactionId(orderId);
    }
    // The description is an optional function of the posted difference; without one the text is
    // empty.
    const QString description = d.cash.description ? d.cash.description(amount) : QString();
    const QString mustOpen = QStringLiteral("cash_must_open_to_sell");
    // With a day fixed by the draft, an edit posts to that day's register or is refused. It does
    // not fall back to today's session as the branch below does.
    if (d.cash.day && isEdit && !d.cash.asksDayWhenEarlier) {
        QCoro::Task<bool> queue = Caisse::queueTransactionForDateInBatch(amount, ledger, shop, *d.cash.day, d.cash.at, txId,
                                                                         description, d.cash.dayCashier, device);
        if (!co_await queue) {
            const QString key = QStringLiteral("register_not_found_message");
            throw Refused(key, trParams(key, {{QStringLiteral("date"), Dates::dateFormat(Caisse::isoText(d.edit->dateCommande))}}));
        }
    } else {
        std::optional<QString> daySession;
        // cashDay is the screen's answer, or the draft's own day when no question was needed.
        if (post.earlierDay && post.cashDay) {
            QCoro::Task<std::optional<QString>> resolve = Caisse::resolveCaisseIdForDate(shop.id, *post.cashDay, {}, device);
            daySession = co_await resolve;
        }
        // An earlier day's edit goes to the chosen day's session; a day without one sends it
        // to today's, so a changed paid amount never goes without its cash.
        if (daySession) {
            // A session found for the day takes the cash without the open-for-sale test. Otherwise
            // that test runs first and nothing is queued if it fails. The fallback dates an
            // earlier day's edit with now, since its cash enters today's session, and other posts
            // with the draft's own time.
            Caisse::queueTransactionInBatch(amount, ledger, txId, description, daySession, d.cash.at, device);
        } else if (!Caisse::assertOpenForSale(shop, device) ||
                   !Caisse::queueTransactionInBatch(amount, ledger, txId, description, {}, post.earlierDay ? post.now : d.cash.at, device)) {
            throw Refused(mustOpen, AppTranslations::tr(mustOpen));
        }
    }
}

QCoro::Task<void> SaleWrite::queueCouponUse(LedgerBatch& ledger, const SaleDraft& d) const {
    const Boutique& shop = d.shop;
    // The coupon's use counts with the sale or not at all, so no lost write lets it pass its
    // limit. A coupon deleted meanwhile would refuse the whole batch, and one that cannot be
    // read must not stop a sale: the sale goes first.
    if (d.couponUsed && !d.couponUsed->isEmpty() && !shop.id.isEmpty()) {
        // A failed read leaves exists false, just as a deleted coupon does; unread only lets the
        // warning tell the two apart.
        QString unread;
        bool exists = false;
        try {
            QCoro::Task<docdb::DocumentSnapshot> read =
                getDocOfflineSafe(guard_, SocialPromotionService::collection(shop.id, db_).doc(*d.couponUsed));
            exists = (co_await read).exists();
        } catch (const std::exception& e) {
            unread = QString::fromUtf8(e.what());
        }
        if (exists) SocialPromotionService::queueUsage(ledger, shop.id, *d.couponUsed, db_);
        else qCWarning(lcSaleWrite) << "coupon use not counted:" << *d.couponUsed << (unread.isEmpty() ? QStringLiteral("gone") : unread);
    }
}

// The draft is held by value for the whole task, which lets the helpers take it by reference
// across their waits.
QCoro::Task<std::optional<SaleWrite::Saved>> SaleWrite::commit(SaleDraft d, Questions& questions) const {
    const Boutique& shop = d.shop;
    const CashDevice device = CashDevice::of(db_, store_, clock_, session_, guard_);
    // Read once, so the test for an earlier day and the time put on the cash agree even if the
    // screen takes long to answer.
    const QDateTime now = clock_.now();
    // An edit without an id is written as a new order, with no earlier state to subtract.
    const bool isEdit = d.edit && !d.edit->id.isEmpty();
    const bool updateOnly = isEdit && d.editWrite == SaleDraft::EditWrite::Update;
    Map map = OrderDocument::build(d, session_.user());
    // The draft's own fields go in after the built document and replace its values under the same
    // keys.
    for (const auto& [k, v] : d.fields) map.insert(k, v);

    // An earlier day's edit asks first: a stop must leave nothing read or written behind.
    const bool earlierDay = isEdit && d.cash.posts && d.cash.asksDayWhenEarlier && d.edit->dateOnly != Dates::dateTimeToInt(now);
    std::optional<QDate> cashDay = d.cash.day;
    // This compares with the paid amount the screen opened, as the stored order is not read yet.
    // An edit that leaves it unchanged asks nothing.
    if (earlierDay && d.edit->montantPayer != d.paid) {
        QCoro::Task<std::optional<QDate>> ask = questions.askCashDay(d.edit->montantPayer, d.paid);
        cashDay = co_await ask;
        if (!cashDay) co_return std::nullopt;
    }

    LedgerBatch ledger(db_, d.batchTag);
    // The edited order's id comes first, then an id chosen by the draft, then a new one. It is
    // fixed before the commit because the cash transaction ids need it.
    const docdb::DocumentReference ref =
        isEdit ? db_.collection(K::collection).doc(d.edit->id)
               : (d.orderId && !d.orderId->isEmpty() ? db_.collection(K::collection).doc(*d.orderId)
                                                     : db_.collection(K::collection).doc());

    Before was;
    if (isEdit) {
        // The draft's stored copy spares a read. If neither it nor the database has the order,
        // before() falls back on the screen's copy.
        std::optional<Map> stored = d.stored;
        if (!stored) {
            QCoro::Task<docdb::DocumentSnapshot> read = getDocOfflineSafe(guard_, ref);
            const docdb::DocumentSnapshot snap = co_await read;
            if (snap.exists()) stored = snap.data();
        }
        was = before(d, stored);
        // A full write is built from the draft, so the storefront's fields and the order's rank
        // must be carried over from the earlier document. An update names only the fields it
        // changes.
        if (!updateOnly) {
            Commande::preserveStorefrontFields(was.document, map);
            map.insert(K::ordre, d.edit->ordre);
        }
    }
    if (!updateOnly) {
        if (const auto user = session_.user()) map.insert(K::utilisateur, user->toJson());
        Array terms;
        for (const QString& t : SearchTerms::setSearchParam(map.value(K::numeroCommande).toString(), true)) terms.push_back(t);
        map.insert(K::searchTerme, terms);
        // An order already marked in the map keeps its mark; the default must not bring it out of
        // the trash.
        if (!map.contains(K::trashed)) map.insert(K::trashed, false);
    }

    const QuantiteMap takes = d.movesStock ? StockWrite::soldNowFromLines(d.lines) : QuantiteMap{};
    // This needs was, so it comes after the stored order is read, and it must come before the map
    // is queued below.
    stampStockApplied(map, d, takes, isEdit, was);
    Commande::enrichDataWithDenormalizedStats(map, clock_, &shop);

    if (updateOnly) ledger.update(ref, map);
    else if (isEdit) {
        // A merge keeps a map's former keys: a product the edit takes no more leaves the record,
        // or a later trash or edit would give its units back again.
        if (docdb::Value* q = map.find(S::qtys); q && q->isMap())
            for (const auto& [id, n] : was.qtys)
                if (!q->toMap().contains(id)) q->mapRef().insert(id, docdb::FieldValue::deleteField());
        ledger.set(ref, map, docdb::SetOptions{true, std::nullopt});
    }
    else ledger.set(ref, map);

    // Grouped lines read afresh at every attempt, so a retry applies the same base units.
    const bool stockChanges = d.unmoved == SaleDraft::Unmoved::GivesBack || (d.unmoved == SaleDraft::Unmoved::Keeps && d.movesStock);
    // GivesBack passes here even when takes is empty, so that the earlier quantities still reach
    // the stock step. Keeps passes only when the draft moves stock.
    if (stockChanges) {
        QCoro::Task<void> stock =
            ledger.addSaleStock(shop.id, shop.suivrePeremption, d.lines, takes, was.qtys, guard_);
        co_await stock;
    }

    QCoro::Task<void> vouchers = queueVoucherMoves(ledger, d);
    co_await vouchers;

    const QString orderId = ref.id();
    // With 300 paid before, an edit to 500 posts 200 and an edit to 100 posts -200. A new order
    // posts its whole paid amount, and a difference of zero posts nothing.
    const qint64 amount = d.paid - (isEdit ? was.paid : 0);
    if (d.cash.posts && amount != 0) {
        const CashPost post{orderId, amount, isEdit, earlierDay, cashDay, now};
        QCoro::Task<void> cash = queueCash(ledger, d, post, device);
        co_await cash;
    }

    QCoro::Task<void> coupon = queueCouponUse(ledger, d);
    co_await coupon;

    ledger.add(d.alsoWrites);

    // The id is added after the order was queued, for the copy handed back to the caller.
    map.insert(K::id, orderId);
    QCoro::Task<bool> commit = ledger.commit(committer_);
    const bool committed = co_await commit;
    // A refused batch is reported under the draft's own key, so each kind of save can word its
    // failure.
    if (!committed) throw Refused(d.commitRefusedKey, AppTranslations::tr(d.commitRefusedKey));
    co_return Saved{orderId, map};
}
