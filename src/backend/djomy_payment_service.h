#pragma once

#include "mobile_money/djomy_payment_response.h"
#include "platform/deployment_settings.h"
#include "platform/http_client.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace backend {

// The mobile-money provider's API client, in the back end only: it holds a client secret. One
// per payment attempt (or per status question), never kept.
class DjomyPaymentService {
public:
    static inline const QString kAuthFailedMessage = QStringLiteral("Échec de l'authentification");
    static inline const QString kAuthFailedError = QStringLiteral("Impossible d'obtenir le token d'authentification");

    // baseAddress: the provider's API root with its "/v1" path.
    DjomyPaymentService(QString clientId, QString clientSecret, QString partnerDomain, QString baseAddress,
                        platform::HttpClient& http);

    // The deployment's API root ("<host>/v1"): none when unset, or when it is not HTTPS and not
    // on this machine (credentials never travel in clear).
    static std::optional<QString> baseFromSettings(const platform::DeploymentSettings& settings);
    static bool isSafeBase(const QString& url);

    QCoro::Task<bool> authenticate();
    platform::HttpHeaders headers(bool withAuth = true) const;
    // HMAC-SHA-256 of the client id keyed by the client secret, in lowercase hexadecimal.
    QString signature() const;
    static QString signature(const QString& clientId, const QString& clientSecret);

    // Authenticates afresh, then asks for the payment. Throws dorvik::Error
    // ("djomy-transport") for no reply or a body that is not JSON.
    QCoro::Task<DjomyPaymentResponse> createPayment(qint64 amount, QString description, QString methodCode,
                                                    QString payerPhone, QString merchantReference);
    // None for a refused token or a status other than 200; throws as createPayment does.
    QCoro::Task<std::optional<DjomyPaymentResponse>> checkPaymentStatus(QString reference);
    QCoro::Task<DjomyWaitResult> waitForValidation(QString reference, DjomyShared::Progress progress,
                                                   DjomyShared::Cancelled cancelled, platform::Clock& clock);

    const std::optional<QString>& accessToken() const { return token_; }
    const std::optional<QString>& paymentReference() const { return reference_; }

private:
    QCoro::Task<platform::HttpResponse> send(QByteArray method, QString path, bool withAuth, QByteArray body);

    QString clientId_, clientSecret_, partnerDomain_, base_;
    platform::HttpClient* http_;
    std::optional<QString> token_;
    std::optional<QString> reference_;
};

}  // namespace backend
