#pragma once

#include "checkout/checkout_args.h"
#include "checkout/paiement_page_state.h"
#include "sale/sale_write.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// Saving a checkout: the sale (order, lot decrements, stock increments and one cash
// transaction in one batch tagged "saveCommande", written by the sale core's SaleWrite) or the
// draft. The questions go through an
// interface the screen implements, so every path runs headless. Nothing is written before the
// commit; a refusal or a failure leaves the database and the cart as they were.
namespace CheckoutSave {

inline const QString batchTag = QStringLiteral("saveCommande");

class Questions : public SaleWrite::Questions {
public:
    // Delivery shops: the day (today to 365 days ahead) and the time; none when either is missing.
    virtual QCoro::Task<std::optional<QDateTime>> askDeliveryMoment() = 0;
    // Pressing shops without a planned pickup: the day and the time (from 17:00).
    virtual QCoro::Task<std::optional<QDateTime>> askPickupMoment() = 0;
    // "unpaid_order" / "unpaid_order_warning": true to go on.
    virtual QCoro::Task<bool> confirmUnpaid() = 0;
    // An edited order whose customer changed: true saves it as a new order.
    QCoro::Task<bool> confirmClientChangedCreateNew(QString numero, bool proformat) override = 0;
    // "order_without_payment" / "order_without_payment_warning": no payment and no customer.
    virtual QCoro::Task<bool> confirmWithoutPaymentNorClient() = 0;
    // The credit reminder day, from today to 356 days ahead; none when none was chosen.
    virtual QCoro::Task<std::optional<QDate>> askReminderDate(QDate first, QDate last) = 0;
    // "missing_reminder_date": true saves the credit without a reminder.
    virtual QCoro::Task<bool> confirmNoReminderDate() = 0;
    // An earlier day's order whose paid amount changes: which day's session receives the
    // difference (the cash-day sheet); none stops the save.
    QCoro::Task<std::optional<QDate>> askCashDay(qint64 originalPaid, qint64 newPaid) override = 0;
    // Mobile-money payments still without an answer: true saves without them.
    virtual QCoro::Task<bool> confirmWithoutPendingMobileMoney(int count) = 0;
};

struct Outcome {
    std::optional<CheckoutResult> result;  // a saved sale
    bool draftSaved = false;
    // What the page shows: a toast (error or success) or an info dialog; empty for a silent stop.
    QString title;
    QString message;
    bool error = false;
    bool info = false;  // an information dialog rather than a toast
};

// The sale save of a page that is not a sales representative's.
QCoro::Task<Outcome> saveCommande(PaiementPageState& page, Questions& questions, const SaleWrite& writer);
// The draft save: no stock, no cash; a resumed draft is updated in place.
QCoro::Task<Outcome> saveCommandeBrouillon(PaiementPageState& page, docdb::Database db, WriteGuardService& guard,
                                           const SessionUserSource& session);
// The page's save action: a "Commerciale" makes a draft, everyone else a sale.
QCoro::Task<Outcome> save(PaiementPageState& page, Questions& questions, const SaleWrite& writer);

// The order's rank: 0 for a pro-forma, else the newest non-pro-forma order's "ordre" + 1.
QCoro::Task<qint64> nextOrdre(docdb::Database db, WriteGuardService& guard, QString boutiqueId);

}  // namespace CheckoutSave
