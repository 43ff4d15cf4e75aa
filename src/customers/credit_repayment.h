#pragma once

#include "cash/cash_device.h"
#include "orders/commande.h"
#include "orders/customer.h"
#include "sale/sale_write.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace CreditRepaymentTags {
inline const QString one = QStringLiteral("client.creditPayment");
inline const QString spread = QStringLiteral("client.partialCredit");
inline const QString all = QStringLiteral("client.fullCredit");
}  // namespace CreditRepaymentTags

// The settling of a customer's sale credit from the customer list: one order for any amount up
// to its credit, one amount spread over the oldest unpaid orders first, or every unpaid order
// in full. Each confirmation is one payment of the sale core's writer (increments, so two tills
// paying the same customer at once both count) with one cash transaction in the till's open
// session; a currency-change archive's orders are paid into the archive, with no cash.
class CreditRepayment {
public:
    // The payment modal's callback: amount in stored units, method, cheque number, tip.
    using OnPay = std::function<QCoro::Task<void>(qint64 amount, QString method, std::optional<QString> noCheque, qint64 tip)>;

    // What the ways ask and tell the screen.
    class Presenter {
    public:
        virtual ~Presenter() = default;
        struct Modal {
            QString title;     // translated
            QString subtitle;  // translated
            qint64 amount = 0;
            bool exactAmount = false;
            bool amountInput = true;
        };
        // Completes once the modal has closed, paid or not.
        virtual QCoro::Task<void> showPaymentModal(Modal modal, OnPay onPay) = 0;
        virtual void success(QString text, QString title) = 0;
        virtual void error(QString text, QString title) = 0;
        // After a payment: the detail shows it; spread and all also renew the page's refresh key.
        virtual void paid(bool renewRefreshKey) { Q_UNUSED(renewRefreshKey); }
    };

    // A currency change's archive the page shows: its id, its archived credit orders, and who
    // is told of each one once paid (the page's copy shows the new credit).
    struct Archive {
        QString id;
        std::vector<Commande> commandes;
        std::function<void(const Commande&)> paid = {};
    };

    // One unpaid order of the customer as read when an action starts.
    struct CreditOrder {
        docdb::Map stored;  // with its "id"
        qint64 credit = 0;
        Commande commande;  // the archive's copy, or the live order read
    };

    // The toast a confirmation ends with, and the order as the sheet now shows it (one order).
    struct Outcome {
        bool success = false;
        QString text;
        QString title;
        int count = 0;  // orders paid, an order only partly paid included
        std::optional<Commande> order;
    };

    // shop: the page's (the archive's currency in archive mode).
    CreditRepayment(CashDevice device, std::shared_ptr<const SaleWrite> writer, Boutique shop,
                    std::optional<Archive> archive = std::nullopt);

    bool archiveMode() const { return archive_.has_value(); }

    // The three ways: the modal, then the confirmation's write and toast. The updated order, or
    // whether anything was paid.
    QCoro::Task<std::optional<Commande>> payerCredit(Commande order, Presenter& presenter) const;
    QCoro::Task<bool> payerCreditPartiel(std::optional<Customer> client, Presenter& presenter) const;
    QCoro::Task<bool> payerTousLesCredits(std::optional<Customer> client, Presenter& presenter) const;

    // The unpaid orders of the customer that count (no pro-forma, trashed or archived order),
    // in the database's order, or the archive's newest first. Fails with the read's error.
    QCoro::Task<std::vector<CreditOrder>> creditOrders(Customer client) const;
    static void sortOldestFirst(std::vector<CreditOrder>& orders);

    // The confirmations, never throwing: every refusal is an outcome.
    QCoro::Task<Outcome> confirmOne(Commande order, qint64 amount, QString method, std::optional<QString> noCheque) const;
    QCoro::Task<Outcome> confirmSpread(Customer client, std::vector<CreditOrder> orders, qint64 amount, QString method,
                                       std::optional<QString> noCheque) const;
    QCoro::Task<Outcome> confirmAll(Customer client, std::vector<CreditOrder> orders, qint64 amount, QString method,
                                    std::optional<QString> noCheque) const;

private:
    // One order's part of a confirmation, with its payment line.
    struct Part {
        CreditOrder order;
        qint64 amount = 0;
        docdb::Map entry;
    };
    bool mayPay() const;
    // The customer's unpaid orders as the spread and full ways start; none once the failed read
    // or the absence of credit has been told.
    QCoro::Task<std::optional<std::vector<CreditOrder>>> ordersToSettle(Customer client, Presenter& presenter) const;
    std::vector<Part> parts(const std::vector<CreditOrder>& orders, qint64 amount, const QString& method,
                            const std::optional<QString>& noCheque, const QDateTime& at) const;
    // Each order paid its part into the archive in turn, stopping at the first refusal.
    QCoro::Task<Outcome> payArchive(std::vector<Part> parts) const;
    QCoro::Task<Outcome> payLive(std::vector<Part> parts, qint64 amount, QString transactionId, QString label,
                                 QString tag) const;
    static QCoro::Task<void> report(QCoro::Task<Outcome> confirming, Presenter* presenter, bool renew,
                                    std::shared_ptr<Outcome> out);

    CashDevice device_;
    std::shared_ptr<const SaleWrite> writer_;
    Boutique shop_;
    std::optional<Archive> archive_;
};
