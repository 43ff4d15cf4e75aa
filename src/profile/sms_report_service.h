#pragma once

#include "cash/cash_device.h"
#include "session/sms_message.h"
#include "session/boutique.h"
#include "session/utilisateur.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QString>

#include <functional>
#include <vector>

// What the day's report counts, in the shop's stored amounts.
struct SmsReportFigures {
    int transactions = 0;
    qint64 ventes = 0;
    qint64 remises = 0;
    qint64 credit = 0;
    qint64 soldeCaisse = 0;
    qint64 depenses = 0;
};

// What a send ended in: the toast's text and title.
struct SmsReportOutcome {
    bool sent = false;
    QString message;
    QString title;
};

// The day's summary of the signed-in user's own sales, sent by SMS from the working shop's own
// account to one user of the shop: the orders he took as cashier that day, the day's cash
// balance and his expenses of the day.
class SmsReportService {
public:
    // What carries the text to the back end (sendFromShopAccountOnly, or a test's).
    using Sender = std::function<QCoro::Task<SmsSendResult>(QString phone, QString message, Boutique shop)>;

    SmsReportService(CashDevice device, Sender sender) : device_(std::move(device)), sender_(std::move(sender)) {}

    // The days the sheet offers: 30 days before today to today.
    const CashDevice& device() const { return device_; }
    QDate firstDay() const;
    QDate lastDay() const;

    // The shop's users, as the recipients offered; throws when they cannot be read.
    QCoro::Task<std::vector<Utilisateur>> recipients(Boutique shop) const;
    // A recipient's line in the drop-down: the name and the role's label in brackets.
    static QString recipientLabel(const Utilisateur& user);

    // The message, line by line, every amount in the shop's currency.
    static QString message(const QString& shopName, const QString& cashier, QDate day, const QString& devise,
                           const SmsReportFigures& figures);
    // The figures of the day for the signed-in user; none when he sold nothing that day.
    QCoro::Task<std::optional<SmsReportFigures>> figures(Boutique shop, QDate day) const;
    QCoro::Task<SmsReportOutcome> send(Utilisateur recipient, QDate day, Boutique shop) const;

private:
    QCoro::Task<qint64> depenses(Boutique shop, QDate day, QString userId) const;

    CashDevice device_;
    Sender sender_;
};
