#pragma once

#include "checkout/checkout_save.h"
#include "session/boutique.h"

#include <QPointer>
#include <QWidget>

// The sale save's questions asked on the window that shows the checkout.
class WindowCheckoutQuestions : public CheckoutSave::Questions {
public:
    WindowCheckoutQuestions(QWidget* host, Boutique shop) : host_(host), shop_(std::move(shop)) {}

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
};

namespace CheckoutDialogs {
// A yes/no question on host's window: true only for the confirm button.
QCoro::Task<bool> ask(QPointer<QWidget> host, QString title, QString message, QString confirmText, QString cancelText);
// One day between first and last; none when cancelled.
QCoro::Task<std::optional<QDate>> pickDay(QPointer<QWidget> host, QDate initial, QDate first, QDate last, QString help);
}  // namespace CheckoutDialogs
