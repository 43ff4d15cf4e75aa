#pragma once

#include "cash/cash_device.h"
#include "cash/currency_archive_support.h"
#include "checkout/cash_register_flow.h"
#include "checkout/payment_modal_state.h"
#include "orders/commande.h"
#include "sale/sale_write.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

// The credit payments of a stored order and the corrections of its recorded payments, without
// widgets: the detail sheet runs them, a test drives them with its own presenter. Every write
// goes through the sale core's writer; an archived order is paid into its archive, with no cash.
class OrderPayments {
public:
    using Target = CashRegisterFlow::PriorOrderCashTarget;

    // What the flows ask and tell the screen.
    class Presenter {
    public:
        virtual ~Presenter() = default;
        // The earlier day's question about the order's ISO date; none when cancelled.
        virtual QCoro::Task<std::optional<Target>> askPriorOrderCashTarget(QString orderDateIso) = 0;
        struct Modal {
            QString icon;
            bool correction = false;  // orange, else green
            qint64 amount = 0;
            QString title;     // translated
            QString subtitle;  // translated
        };
        // The payment modal; completes once it has closed, paid or not.
        virtual QCoro::Task<void> showPaymentModal(Modal modal, PaymentModalState::Callback onPay) = 0;
        // The deletion's question; true on "delete_button".
        virtual QCoro::Task<bool> confirmDeletion(QString text) = 0;
        virtual void success(QString text, QString title) = 0;
        virtual void error(QString text, QString title) = 0;
        // A deletion closes the detail sheet.
        virtual void closeDetailSheet() {}
        // False once the screen is gone: a flow then stops without a word.
        virtual bool shown() const { return true; }
    };

    // Its order is the one the sheet now shows.
    using Outcome = CurrencyArchiveSupport::CreditPaymentOutcome;

    // shop: the screen's (the archive's currency in archive mode); archiveId: archive mode.
    OrderPayments(CashDevice device, std::shared_ptr<const SaleWrite> writer, Boutique shop, QString archiveId = {});

    // The footer's button: credit of at least 1 (above 0 in an archive) and the right to pay.
    bool mayPay(const Commande& order) const;
    // Corrections are the owner's: the role "Administrateur", root, or no personal code.
    bool mayCorrect() const;
    // A restaurant order (or any order of a hospitality shop) of another day, still open.
    bool isPriorDayOpenOrder(const Commande& order) const;

    // The whole flow of one order: the day question, the modal, the write. The updated order on
    // a recorded payment; none otherwise (every refusal is told through the presenter).
    QCoro::Task<std::optional<Commande>> payerCredit(Commande order, Presenter& presenter) const;
    // One payment checked and written; never throws.
    QCoro::Task<Outcome> processPayment(Commande order, QString method, qint64 amount, bool today,
                                        std::optional<QString> noCheque, bool orderDay, qint64 tip) const;

    QCoro::Task<std::optional<Commande>> editPayment(Commande order, docdb::Map entry, qsizetype index,
                                                     Presenter& presenter) const;
    QCoro::Task<std::optional<Commande>> deletePayment(Commande order, docdb::Map entry, qsizetype index,
                                                       Presenter& presenter) const;

private:
    // The modals' callbacks, every input a copy: a callback's captures may go before it ends.
    static QCoro::Task<void> payOne(OrderPayments self, Commande order, QString method, qint64 amount, bool today,
                                    std::optional<QString> noCheque, bool orderDay, qint64 tip,
                                    std::shared_ptr<std::optional<Commande>> out, Presenter* shown);
    static QCoro::Task<void> changeOne(OrderPayments self, Commande order, docdb::Map entry, qsizetype index, qint64 amount,
                                       QString method, std::optional<QString> noCheque,
                                       std::shared_ptr<std::optional<Commande>> out, Presenter* shown);
    QDate orderDate(const Commande& order) const;
    CashDevice device_;
    std::shared_ptr<const SaleWrite> writer_;
    Boutique shop_;
    QString archiveId_;
};
