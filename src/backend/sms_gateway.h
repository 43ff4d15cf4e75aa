#pragma once

#include "clock/clock.h"
#include "docdb/value.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

namespace platform {
class DeploymentSettings;
class HttpClient;
}

namespace backend {

inline const QString kDefaultSmsSenderName = QStringLiteral("Dorvik POS");

// The SMS API client: POST "<base>/v1/messages" with Basic credentials (service id ":" token).
class NimbaSMS {
public:
    // Token first, as the accounts are written down. http: the seam the call goes through; none:
    // a network client of this object's own, on the calling thread (the back end's handlers run
    // on several).
    NimbaSMS(const QString& secretToken, const QString& serviceId, QString baseUrl, platform::HttpClient* http = nullptr);
    ~NimbaSMS();
    NimbaSMS(const NimbaSMS&) = delete;
    NimbaSMS& operator=(const NimbaSMS&) = delete;

    // The reply's map on 201; any other status throws std::runtime_error "Failed to send SMS: "
    // followed by the body, no reply the same followed by what went wrong.
    QCoro::Task<docdb::Map> send(QString message, QStringList to, QString senderName);

    const QByteArray& credentials() const { return credentials_; }

private:
    QByteArray credentials_;  // Base64 of "id:token"; never logged
    QString baseUrl_;
    platform::SystemClock ownClock_;  // times the own client's requests
    std::unique_ptr<platform::HttpClient> own_;
    platform::HttpClient& http_;
};

// The deployment's SMS settings, read once by the wiring: the API's address, which the shops'
// own accounts use too, and the system's account (the token is never logged).
struct SmsSettings {
    QString apiBaseUrl;
    QString serviceId;
    QString secretToken;
    QString senderName;

    static SmsSettings from(const platform::DeploymentSettings& settings);
};

// Whether the SMS API took a text and, when it did not, its status text (never a credential).
struct SmsOutcome {
    bool accepted = false;
    QString gatewayStatus;
};

// What the back end needs of SMS: send one text to some numbers, learn whether it was accepted.
class SmsSender {
public:
    virtual ~SmsSender() = default;
    // One text to every number at once.
    virtual QCoro::Task<SmsOutcome> sendTo(QStringList phones, QString message) = 0;
    QCoro::Task<bool> send(QString phone, QString message);
};

// One account of the SMS API: the system's own, or a shop's.
class AccountSmsSender : public SmsSender {
public:
    // A blank sender name is the default one.
    AccountSmsSender(QString baseUrl, QString serviceId, QString secretToken, QString senderName);
    // The system's account. Null when the deployment configures none (address, id and token
    // all needed).
    static std::shared_ptr<SmsSender> fromSettings(const SmsSettings& settings);
    // A shop's own account at the deployment's SMS API; null when no API address is set.
    // Empty credentials are used as they are (the API refuses them).
    static std::shared_ptr<SmsSender> forShop(const QString& apiBaseUrl, QString serviceId, QString secretToken,
                                              QString senderName);
    // The numbers normalised to international form; not accepted before any call when no
    // number is left or there is no text, and on every failure of the call (logged, without
    // the credentials).
    QCoro::Task<SmsOutcome> sendTo(QStringList phones, QString message) override;

    // The same account for a text that must go to the numbers exactly as given.
    static std::shared_ptr<AccountSmsSender> forShopAccount(const QString& apiBaseUrl, QString serviceId, QString secretToken,
                                                            QString senderName);
    // The numbers as given; the gateway's refusal in gatewayStatus ("Failed to send SMS: " and
    // its reply).
    QCoro::Task<SmsOutcome> sendAsStored(QStringList phones, QString message);

private:
    QCoro::Task<SmsOutcome> post(QStringList recipients, QString message);

    QString baseUrl_, serviceId_, secretToken_, senderName_;
};

}  // namespace backend
