/*
 * Moves an order into the trash and back, together with what its sale changed: stock, coupon use,
 * voucher balance and cash. Both directions share run(), steered by a Move. It reads the stored
 * order, checks the right and the present state, queues the changes in one LedgerBatch and commits
 * it last. A failure on the way throws before that commit, so the order is not moved without its
 * counterparts. Orders that isSimple() accepts skip stock, voucher and cash.
 */
#include "order_trash/commande_trash.h"

#include "cash/caisse.h"
#include "catalogue/produit_keys.h"
#include "foundation/dates.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "foundation/write_guard_service.h"
#include "ledger/cash_transaction_ids.h"
#include "ledger/ledger_batch.h"
#include "ledger/stock_applied_keys.h"
#include "ledger/stock_write.h"
#include "orders/client_keys.h"
#include "orders/paiement_keys.h"
#include "orders/social_promotion_keys.h"

#include <QDebug>

namespace K = CommandeKeys;
using docdb::Map;
using docdb::Value;

namespace {

[[noreturn]] void fail(const char* code, const QString& key, const QString& detail) {
    throw dorvik::Error(QString::fromLatin1(code), key, detail);
}

QString textOf(const Value& v) { return records::textForm(v).value_or(QString()); }

// The mark may be stored as true, as the integer 1 or as the text "true". Any other form counts as
// an ordinary payment.
bool isRefund(const Map& entry) {
    const Value v = entry.value(PaiementKeys::retourDefectueux);
    return (v.isBool() && v.toBool()) || (v.isInt() && v.toInt() == 1) || (v.isString() && v.toString() == QStringLiteral("true"));
}

Map toMap(const QuantiteMap& q) {
    Map m;
    for (const auto& [id, n] : q) m.insert(id, n);
    return m;
}

QuantiteMap negated(QuantiteMap q) {
    for (auto& [id, n] : q) n = -n;
    return q;
}

// Keeps the raw document beside the parsed order, because the coupon id and the recorded stock
// quantities are read from the raw fields.
struct Stored {
    Map data;
    Commande order;
};

// What the database holds now, not what the screen loaded: another till may have moved it.
QCoro::Task<Stored> readBack(const Commande& order, const CashDevice& device) {
    const docdb::DocumentSnapshot snap =
        co_await getDocOfflineSafe(device.guard, device.db.collection(K::collection).doc(order.id));
    // A missing document stops the move here; the later steps would otherwise work on an empty
    // order.
    if (!snap.exists()) fail(dorvik::Code::NotFound, dorvik::kUnknownErrorKey, QStringLiteral("order %1 not found").arg(order.id));
    co_return Stored{snap.data(), Commande::fromJson(order.id, snap.data(), device.clock)};
}

// Throws when nobody is signed in, so callers can use the result without a test.
Utilisateur signedIn(const CashDevice& device) {
    auto user = device.user ? device.user() : std::nullopt;
    if (!user) fail(dorvik::Code::PermissionDenied, CommandeTrash::ErrorKeys::accessDenied, QStringLiteral("nobody signed in"));
    return *user;
}

// The coupon use its sale counted goes back with the cancellation and comes again with the
// restore. A pro-forma counted none; a count already at 0 holds nothing of this sale. A coupon
// removed meanwhile, or unreadable now, must not stop the cancellation: an update of it would
// refuse the whole batch.
QCoro::Task<void> queueCouponUse(LedgerBatch& ledger, const Stored& stored, int sign, const CashDevice& device) {
    const Commande& c = stored.order;
    const QString couponId = textOf(stored.data.value(K::couponId));
    const QString shopId = textOf(c.boutiqueMap.value(K::id));
    // The ids become segments of a document path. A "/" inside one would make the path point
    // elsewhere, so such an id is left alone, like an empty one.
    if (c.proFormat || couponId.isEmpty() || shopId.isEmpty() || couponId.contains(QLatin1Char('/')) ||
        shopId.contains(QLatin1Char('/')))
        co_return;
    const docdb::DocumentReference ref = device.db.doc(
        QStringLiteral("%1/%2/%3/%4").arg(Collections::boutiques, shopId, SocialPromotionKeys::collection, couponId));
    std::optional<docdb::DocumentSnapshot> coupon;
    try {
        coupon = co_await getDocOfflineSafe(device.guard, ref);
    } catch (const std::exception& e) {
        qWarning() << "coupon use not given back:" << couponId << e.what();
        co_return;
    }
    if (!coupon->exists()) co_return;
    // Only giving back needs this floor: at 0 a further -1 would make the count negative. A
    // restore adds 1 whatever the count.
    if (sign < 0 && records::wholeNumber(coupon->data().value(SocialPromotionKeys::utilisations)) <= 0) co_return;
    ledger.update(ref, Map{{SocialPromotionKeys::utilisations, docdb::FieldValue::increment(qint64(sign))},
                           {SocialPromotionKeys::updatedAt, docdb::FieldValue::serverTimestamp()}});
}

QCoro::Task<void> commitOrFail(WriteGuardService& guard, LedgerBatch& ledger) {
    // commit() reports failure by returning false; throwing here lets callers treat it like the
    // other errors.
    if (!co_await ledger.commit(LedgerCommitter(guard)))
        fail(dorvik::Code::Aborted, CommandeTrash::ErrorKeys::batchFailed, ledger.tag());
}

// The two directions of run(). sign is -1 into the trash and +1 out of it, and applies as it
// stands to coupon uses and cash. Stock and the voucher balance go the opposite way: they grow
// when a sale is cancelled.
struct Move {
    bool toTrash;
    int sign;
    QString tag;
    QString simpleTag;
    QString prefix;
};

// Takes its arguments by value because it suspends several times and must not depend on the
// caller's objects.
QCoro::Task<void> run(Commande order, CashDevice device, Move move) {
    const Stored stored = co_await readBack(order, device);
    const Commande& c = stored.order;
    const Utilisateur user = signedIn(device);
    // Trashing asks canDeleteOrEdit(), which also looks at the order and the time; restoring needs
    // only the right to cancel orders.
    const bool allowed = move.toTrash ? c.canDeleteOrEdit(device.now(), user, device.permissions()) : user.can(UserAction::annulerCommande, device.permissions());
    if (!allowed) fail(dorvik::Code::PermissionDenied, CommandeTrash::ErrorKeys::accessDenied, c.id);
    // The stored state decides, not the order passed in. A second cancel finds trashed already
    // true and throws, which keeps stock and cash from being given back twice.
    if (c.trashed == move.toTrash)
        fail(dorvik::Code::FailedPrecondition,
             move.toTrash ? CommandeTrash::ErrorKeys::alreadyInTrash : CommandeTrash::ErrorKeys::notInTrash, c.id);

    const docdb::DocumentReference ref = device.db.collection(K::collection).doc(c.id);
    const bool simple = CommandeTrash::isSimple(c);
    LedgerBatch ledger(device.db, simple ? move.simpleTag : move.tag);
    // Queued before the simple case splits off, so a sale that leaves stock alone still gives its
    // coupon use back.
    co_await queueCouponUse(ledger, stored, move.sign, device);
    if (simple) {
        ledger.update(ref, Map{{K::trashed, move.toTrash}});
        co_await commitOrFail(device.guard, ledger);
        co_return;
    }
    if (textOf(c.boutiqueMap.value(K::id)).isEmpty())
        fail(dorvik::Code::InvalidArgument, dorvik::kUnknownErrorKey, QStringLiteral("order %1: shop copy without id").arg(c.id));

    // A trash gives back what the sale recorded taking; a restore takes the lines again.
    QuantiteMap quantities;
    // Example with 3 units sold: trashing adds 3 to stock, while restoring adds -3 and records 3
    // as taken.
    if (move.toTrash) quantities = StockWrite::soldQtysFromCommandeData(stored.data);
    else quantities = StockWrite::soldQtysFromLignes(c.lignes);
    // deltas is a separate copy because quantities must stay positive: a restore writes it to the
    // order further down.
    QuantiteMap deltas = quantities;
    if (!move.toTrash) deltas = negated(std::move(deltas));
    co_await ledger.addStock(std::move(deltas), device.guard);

    const QString clientId = c.client ? textOf(c.client->value(K::id)) : QString();
    // A reduction paid from the client's voucher returns to the balance on cancelling and leaves
    // it again on restoring. With a reduction of 500, sign -1 gives +500 and sign +1 gives -500.
    if (c.reduction > 0 && c.reductionSource == CommandeKeys::sourceBonAchat && !clientId.isEmpty())
        ledger.update(device.db.collection(ClientKeys::collection).doc(clientId),
                      Map{{ClientKeys::carteReduction, docdb::FieldValue::increment(qint64(-move.sign) * c.reduction)}});

    // The stock record changes in the same batch as the flag. Trashing empties it, since nothing
    // is held any more; restoring fills it with what was just taken, for the next cancellation to
    // read.
    if (move.toTrash)
        ledger.update(ref, Map{{K::trashed, true}, {StockAppliedKeys::applied, false}, {StockAppliedKeys::qtys, Map{}}});
    else
        ledger.update(ref, Map{{K::trashed, false}, {StockAppliedKeys::applied, !quantities.empty()}, {StockAppliedKeys::qtys, toMap(quantities)}});

    const QString description = CommandeTrash::caisseDescription(c, move.prefix, user.nom);
    co_await CommandeTrash::queueCaisseAdjustmentInBatch(ledger, c, description, move.sign, device);
    // Must stay last: the steps above only add to the batch, and one of them may still throw, for
    // example when no cash register can take the amount.
    co_await commitOrFail(device.guard, ledger);
}

}  // namespace

namespace CommandeTrash {

bool isSimple(const Commande& order) { return order.proFormat || !order.affecterStock; }

// Gives texts like "Annulation de commande (C-12): Café, Thé, par caisse1". Lines without a
// product name are left out, and with no name at all the colon goes too.
QString caisseDescription(const Commande& order, const QString& prefix, const QString& userName) {
    QStringList names;
    for (const Value& l : order.lignes) {
        if (!l.isMap()) continue;
        const Value produit = l.toMap().value(K::produit);
        if (!produit.isMap()) continue;
        const QString nom = textOf(produit.toMap().value(ProduitKeys::nom));
        if (!nom.isEmpty()) names << nom;
    }
    QString text = prefix + QStringLiteral(" (") + order.numeroCommande + QLatin1Char(')');
    if (!names.isEmpty()) text += QStringLiteral(": ") + names.join(QStringLiteral(", "));
    return text + QStringLiteral(", par ") + userName;
}

// Queues one cash movement per payment, of the opposite amount on a cancel: a payment of 5000
// posts -5000, and its restore +5000. It commits nothing itself. An order of a shop without a cash
// register, or one that isSimple() accepts, queues nothing.
QCoro::Task<void> queueCaisseAdjustmentInBatch(LedgerBatch& ledger, Commande order, QString description, int sign,
                                               CashDevice device) {
    if (isSimple(order) || !order.boutique.caisse) co_return;
    const QString shopId = textOf(order.boutiqueMap.value(K::id));
    const QString preferred = textOf(order.caissier.value(K::id));
    const QDateTime now = device.now();
    const int today = Dates::dateTimeToInt(now);

    struct Amount {
        qint64 montant;
        QDateTime date;
        QString suffix;
    };
    std::vector<Amount> amounts;
    for (size_t i = 0; i < order.paiements.size(); ++i) {
        const Value& e = order.paiements[i];
        // Refund entries are left out, so only money that came in is reversed or posted again.
        if (!e.isMap() || isRefund(e.toMap())) continue;
        const Map entry = e.toMap();
        const qint64 montant = Commande::parseMoneyField(entry.value(PaiementKeys::montant));
        if (montant == 0) continue;
        const Value paid = entry.value(PaiementKeys::datePaiement);
        const QString id = textOf(entry.value(K::id));
        // The suffix keeps the transactions of one order apart. Without an id it is the position
        // among all entries, skipped ones included: a payment after one refund gets "1". A payment
        // without a timestamp takes the order's date.
        amounts.push_back({montant, paid.isTimestamp() ? paid.toDateTime() : order.dateCommande,
                           id.isEmpty() ? QString::number(i) : id});
    }
    // An order can have a paid total but no usable payment entry; the whole sum is then posted
    // once, under the order's date.
    if (amounts.empty() && order.montantPayer > 0)
        amounts.push_back({order.montantPayer, order.dateCommande, QStringLiteral("main")});

    Boutique shop = order.boutique;
    shop.id = shopId;
    for (const Amount& a : amounts) {
        const qint64 posted = sign * a.montant;
        if (posted == 0) continue;
        // A payment made today is posted at the present time, an older one at its own date and
        // time.
        const bool isToday = Dates::dateTimeToInt(a.date) == today;
        const QDateTime at = isToday ? now : a.date;
        // A cancel after a restore is a transaction of its own, never the first one rewritten.
        const QString transactionId =
            sign < 0 ? CashTransactionIds::orderTrashed(order.id, a.suffix) : CashTransactionIds::orderRestored(order.id, a.suffix);
        // The open register is tried first for today's payments only. If there is none, or it does
        // not take the amount, the posting falls through to the search by date, and the whole move
        // fails if that finds no place either.
        if (isToday && Caisse::haveOpenCashRegister(shopId, device) &&
            Caisse::queueTransactionInBatch(posted, ledger, transactionId, description, std::nullopt, at, device))
            continue;
        if (!co_await Caisse::queueTransactionForDateInBatch(posted, ledger, shop, a.date.date(), at, transactionId,
                                                             description, preferred, device))
            fail(dorvik::Code::FailedPrecondition, ErrorKeys::mustOpenCashRegister, transactionId);
    }
}

QCoro::Task<void> moveToTrash(Commande order, CashDevice device) {
    Move move{true, -1, Tags::moveToTrash, Tags::moveToTrashSimple, QStringLiteral("Annulation de commande")};
    co_await run(std::move(order), std::move(device), std::move(move));
}

QCoro::Task<void> restoreFromTrash(Commande order, CashDevice device) {
    Move move{false, +1, Tags::restoreFromTrash, Tags::restoreFromTrashSimple, QStringLiteral("Restauration de commande")};
    co_await run(std::move(order), std::move(device), std::move(move));
}

}  // namespace CommandeTrash
