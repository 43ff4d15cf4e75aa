#pragma once

#include "cash/cash_device.h"
#include "checkout/checkout_save.h"
#include "session/boutique.h"

#include <QPointer>
#include <QWidget>

// The sale save's questions asked on the window that shows the checkout.
class WindowCheckoutQuestions : public CheckoutSave::Questions {
public:
    // The days offered run to the device's today; the cash day is looked up on its database.
    WindowCheckoutQuestions(QWidget* host, Boutique shop, CashDevice device)
        : host_(host), shop_(std::move(shop)), device_(std::move(device)) {}

    QCoro::Task<std::optional<QDateTime>> askDeliveryMoment() override;
    QCoro::Task<std::optional<QDateTime>> askPickupMoment() override;
    QCoro::Task<bool> confirmUnpaid() override;
    QCoro::Task<bool> confirmClientChangedCreateNew(QString numero, bool proformat) override;
    QCoro::Task<bool> confirmWithoutPaymentNorClient() override;
    QCoro::Task<std::optional<QDate>> askReminderDate(QDate first, QDate last) override;
    QCoro::Task<bool> confirmNoReminderDate() override;
    QCoro::Task<std::optional<QDate>> askCashDay(qint64 originalPaid, qint64 newPaid) override;
    QCoro::Task<bool> confirmWithoutPendingMobileMoney(int count) override;

private:
    QPointer<QWidget> host_;
    Boutique shop_;
    CashDevice device_;
};

namespace CheckoutDialogs {
// A yes/no question on host's window: true only for the confirm button.
QCoro::Task<bool> ask(QPointer<QWidget> host, QString title, QString message, QString confirmText, QString cancelText);
// One day between first and last; none when cancelled.
QCoro::Task<std::optional<QDate>> pickDay(QPointer<QWidget> host, QDate initial, QDate first, QDate last, QString help);
}  // namespace CheckoutDialogs
