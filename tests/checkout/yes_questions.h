#pragma once

#include "checkout/checkout_save.h"

// The save's questions answered the way a cashier going straight on would: no dates picked,
// every confirmation given (the pending mobile-money one as the test sets it).
struct YesQuestions : CheckoutSave::Questions {
    explicit YesQuestions(bool goOnWithoutPendingMobileMoney = true) : goOn_(goOnWithoutPendingMobileMoney) {}

    QCoro::Task<std::optional<QDateTime>> askDeliveryMoment() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QDateTime>> askPickupMoment() override { co_return std::nullopt; }
    QCoro::Task<bool> confirmUnpaid() override { co_return true; }
    QCoro::Task<bool> confirmClientChangedCreateNew(QString, bool) override { co_return false; }
    QCoro::Task<bool> confirmWithoutPaymentNorClient() override { co_return true; }
    QCoro::Task<std::optional<QDate>> askReminderDate(QDate, QDate) override { co_return std::nullopt; }
    QCoro::Task<bool> confirmNoReminderDate() override { co_return true; }
    QCoro::Task<std::optional<QDate>> askCashDay(qint64, qint64) override { co_return std::nullopt; }
    QCoro::Task<bool> confirmWithoutPendingMobileMoney(int) override {
        const bool answer = goOn_;
        co_return answer;
    }

private:
    bool goOn_;
};
