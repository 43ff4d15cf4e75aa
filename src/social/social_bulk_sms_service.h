#pragma once

#include "orders/customer.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <stdexcept>
#include <vector>

class Boutique;
namespace platform {
class HttpClient;
}

// A campaign send that did not go out, with its text ready to show ("Failed to send SMS: "
// and the gateway's reply, or the back end's refusal translated).
class SocialCampaignSendError : public std::runtime_error {
public:
    explicit SocialCampaignSendError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

// One message to many customers from the shop's own SMS account. The till never holds the
// account's token: the back end reads it, paces the gateway and sends in batches of 30.
class SocialBulkSmsService {
public:
    using IdToken = std::function<QCoro::Task<QString>()>;
    SocialBulkSmsService(platform::HttpClient& http, IdToken idToken) : http_(&http), idToken_(std::move(idToken)) {}

    // The numbers that went out (every one of them, or the call throws
    // SocialCampaignSendError); none and no request when no customer has a phone.
    QCoro::Task<int> sendBulkSMS(Boutique boutique, std::vector<Customer> customers, QString message) const;

private:
    platform::HttpClient* http_;
    IdToken idToken_;
};
