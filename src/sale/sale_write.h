#pragma once

#include "docdb/database.h"
#include "errors/error.h"
#include "foundation/offline_safe.h"
#include "ledger/ledger_batch.h"
#include "sale/order_payment_draft.h"
#include "sale/order_return_draft.h"
#include "sale/sale_draft.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

struct CashDevice;
class SessionUserSource;
class WriteGuardService;
namespace platform {
class Clock;
class KeyValueStore;
}  // namespace platform

// The one writer of a sale, an order edit or an order payment: the order, its stock and lots,
// the cash-session transaction, voucher balances and the coupon's use, in one LedgerBatch, or
// nothing.
//
// Cash transaction ids (CashTransactionIds): a new order's is "sale_<order id>_main", an edit's
// "edit_<order id>_<paid after it>_<suffix>"; a free invoice's "free_<order id>_<paid after it>"
// (with a suffix when an edit comes back to a paid already posted). A batch sent again adds
// nothing and each edit posts only its own difference.
class SaleWrite {
public:
    // The questions a commit may have to ask the screen.
    class Questions {
    public:
        virtual ~Questions() = default;
        // An earlier day's order whose paid amount changes: which day's session receives the
        // difference (the cash-day sheet); none stops the save.
        virtual QCoro::Task<std::optional<QDate>> askCashDay(qint64 originalPaid, qint64 newPaid);
        // An edited order whose customer changed: true saves it as a new order.
        virtual QCoro::Task<bool> confirmClientChangedCreateNew(QString numero, bool proformat);
    };

    // An edit whose customer is no longer the order's asks whether it becomes a new order.
    static QCoro::Task<bool> savesAsNewOrder(Questions& questions, Commande edited, std::optional<QString> chosenClient,
                                             bool proformat);

    // A refusal of the save, with the key of its text.
    struct Refused : dorvik::Error {
        Refused(const QString& key, const QString& text);
    };

    // The written order and its id; none when a question stopped the save.
    struct Saved {
        QString orderId;
        docdb::Map order;  // as written, with its "id"
    };

    using Committer = LedgerCommitter::Fake;

    // commit, when given, replaces the offline-safe commit through guard (a test's seam).
    SaleWrite(docdb::Database db, platform::KeyValueStore& store, platform::Clock& clock, const SessionUserSource& session,
              WriteGuardService& guard, Committer commit = {});

    const docdb::Database& db() const { return db_; }
    WriteGuardService& guard() const { return guard_; }
    platform::Clock& clock() const { return clock_; }
    const SessionUserSource& session() const { return session_; }

    // The till's next order number in the shop.
    QCoro::Task<QString> nextOrderNumber(Boutique shop) const;

    // Throws Refused, or the database's error, with nothing written.
    QCoro::Task<std::optional<Saved>> commit(SaleDraft draft, Questions& questions) const;

    // The cash transaction's id of a sale or of an edit leaving paid on the order (the ledger's
    // scheme). A transaction is written once: each edit's id is its own, as two edits may leave
    // the same paid.
    static QString saleTransactionId(const QString& orderId);
    static QString editTransactionId(const QString& orderId, qint64 paid);
    static QString freeTransactionId(const QString& orderId, qint64 paid);

    // ---- Payments on stored orders (sale_write_payments.cpp) ----
    // Each order as the screen should now show it; a payment settling an open restaurant order
    // takes its stock with it (SettlementStock). Throws Refused with nothing written:
    // "register_not_found_message" (the day has no session), "must_open_cash_register" (no
    // open session on this device), "payment_error" (an awaited commit refused).
    QCoro::Task<std::vector<docdb::Map>> payOrders(OrderPaymentDraft draft) const;
    // One database transaction: the order read afresh, the entry found and compared with the
    // one shown, the list rewritten with its cash transaction. Returns the order as written.
    // Throws Refused ("error_modifying_payment" / "error_deleting_payment" when the entry is
    // gone or changed, "amount_cannot_exceed_total", "must_open_cash_register"), or the
    // database's error (a shared deployment offline: "unavailable"), with nothing written.
    QCoro::Task<docdb::Map> correctPayment(PaymentCorrection correction) const;

    // ---- A stored order's customer copy (sale_write_clients.cpp) ----
    // The order's "client" replaced and nothing else: no stock, no cash, no figure. Throws
    // Refused "order_client_not_written" when refused within the wait, with nothing written.
    QCoro::Task<void> replaceOrderClient(QString orderId, docdb::Map client) const;

    // ---- Defective returns on stored orders (sale_write_returns.cpp) ----
    // The order read afresh must still leave the quantity to return (else
    // "retour_def_invalid_qty"); its lines take it in order, a refund adds its entry, its
    // "montant_rembourse_sav" and its profit taken back and pays out of this till's open session
    // of the order's shop today (else "retour_def_caisse_closed"). A once-only mark of the
    // product's next returned unit makes a second till's return of the same unit refused whole
    // ("retour_def_invalid_qty"); another refusal within the wait is "stock_batch_failed".
    // Returns the order as written, with its "id".
    QCoro::Task<docdb::Map> recordReturn(OrderReturnDraft draft) const;
    static QString returnTransactionId(const QString& returnId);
    // The mark's document id part: "<order>_<product>_<unit>".
    static QString returnUnitMark(const QString& orderId, const QString& produitId, qint64 unit);

    // An entry without "id" is named by its index; each adjustment's id is its own.
    static QString creditTransactionId(const QString& orderId, const QString& entryId);
    static QString adjustTransactionId(const QString& orderId, const QString& entryId, qint64 newAmount);
    static QString deleteTransactionId(const QString& orderId, const QString& entryId);

private:
    // The parts of a sale's batch besides the order; each reads what it needs first.
    QCoro::Task<void> queueVoucherMoves(LedgerBatch& ledger, const SaleDraft& d) const;
    struct CashPost {
        QString orderId;
        qint64 amount = 0;
        bool isEdit = false;
        bool earlierDay = false;          // an edit of an earlier day's sale that posts cash
        std::optional<QDate> cashDay;     // the day its cash goes to, when chosen
        QDateTime now;
    };
    // Throws Refused when no register may take the cash.
    QCoro::Task<void> queueCash(LedgerBatch& ledger, const SaleDraft& d, CashPost post, const CashDevice& device) const;
    QCoro::Task<void> queueCouponUse(LedgerBatch& ledger, const SaleDraft& d) const;

    docdb::Database db_;
    platform::KeyValueStore& store_;
    platform::Clock& clock_;
    const SessionUserSource& session_;
    WriteGuardService& guard_;
    LedgerCommitter committer_;
};
