/*
 * Talks to the payment provider over HTTP with signed headers and a bearer token. Each exchange
 * goes through send(), which adds headers() and throws when there is no reply; replies that are
 * parsed go through bodyOf(). authenticate() stores the token in token_, and createPayment() and
 * checkPaymentStatus() send it. createPayment() always renews the token, while status checks reuse
 * the one held, so polling after a creation does not log in each time.
 */
#include "backend/djomy_payment_service.h"

#include "docdb/json.h"
#include "errors/error.h"
#include "platform/deployment_settings.h"
#include "platform/sodium_init.h"

#include <QHostAddress>
#include <QUrl>

#include <sodium.h>

using docdb::Map;
using docdb::Value;

namespace backend {

namespace {
const QString kTransport = QStringLiteral("djomy-transport");

// The body as a map; the provider's own words never reach an error text (they may echo headers).
Map bodyOf(const platform::HttpResponse& r) {
    QString parseError;
    const Value v = docdb::json::read(r.body, &parseError);
    if (!parseError.isEmpty() || !v.isMap())
        throw dorvik::Error(kTransport, dorvik::kUnknownErrorKey, QStringLiteral("unreadable provider reply"));
    return v.toMap();
}

// The success flag comes from the HTTP status, so a "success" in the provider's own body is
// ignored. Keys the body lacks stay absent rather than becoming null.
Map envelope(bool success, const Map& body) {
    Map m;
    m.insert(QStringLiteral("success"), success);
    for (const char* key : {"message", "data", "error"})
        if (const Value* v = body.find(QString::fromLatin1(key))) m.insert(QString::fromLatin1(key), *v);
    return m;
}
}  // namespace

DjomyPaymentService::DjomyPaymentService(QString clientId, QString clientSecret, QString partnerDomain,
                                         QString baseAddress, platform::HttpClient& http)
    : clientId_(std::move(clientId)), clientSecret_(std::move(clientSecret)), partnerDomain_(std::move(partnerDomain)),
      base_(std::move(baseAddress)), http_(&http) {
    while (base_.endsWith(QLatin1Char('/'))) base_.chop(1);
}

// HTTPS is accepted for any host, plain HTTP only for this machine. "localhost" is compared by
// name because QHostAddress parses only IP literals and is null for it. A name that merely starts
// with "localhost." fails both tests.
bool DjomyPaymentService::isSafeBase(const QString& url) {
    const QUrl u(url);
    if (!u.isValid() || u.host().isEmpty()) return false;
    if (u.scheme() == QLatin1String("https")) return true;
    if (u.scheme() != QLatin1String("http")) return false;
    const QHostAddress host(u.host());
    return u.host() == QLatin1String("localhost") || (!host.isNull() && host.isLoopback());
}

std::optional<QString> DjomyPaymentService::baseFromSettings(const platform::DeploymentSettings& settings) {
    QString host = settings.value(platform::Setting::mobileMoneyApiHost).trimmed();
    while (host.endsWith(QLatin1Char('/'))) host.chop(1);
    // The check runs on the trimmed host, before the path is added. A setting of "<host>//" passes
    // on as "<host>" and gives "<host>/v1".
    if (host.isEmpty() || !isSafeBase(host)) return std::nullopt;
    return host + QStringLiteral("/v1");
}

QString DjomyPaymentService::signature(const QString& clientId, const QString& clientSecret) {
    platform::ensureSodium();
    const QByteArray key = clientSecret.toUtf8();
    const QByteArray message = clientId.toUtf8();
    crypto_auth_hmacsha256_state state;
    unsigned char digest[crypto_auth_hmacsha256_BYTES];
    // The multi-part calls take a key of any length, whereas the one-shot libsodium function
    // expects a fixed 32 bytes.
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.constData()), size_t(key.size()));
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(message.constData()),
                                  quint64(message.size()));
    crypto_auth_hmacsha256_final(&state, digest);
    // The state is derived from the client secret, so it is wiped before the stack frame is
    // released.
    sodium_memzero(&state, sizeof state);
    // The length is passed explicitly because the digest may contain zero bytes. Its 32 bytes
    // become 64 hexadecimal characters.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toHex());
}

QString DjomyPaymentService::signature() const { return signature(clientId_, clientSecret_); }

platform::HttpHeaders DjomyPaymentService::headers(bool withAuth) const {
    platform::HttpHeaders h;
    h.append({QByteArrayLiteral("X-API-KEY"), (clientId_ + QLatin1Char(':') + signature()).toUtf8()});
    h.append({QByteArrayLiteral("X-PARTNER-DOMAIN"), partnerDomain_.toUtf8()});
    h.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    // Without a held token the header is simply omitted, even when withAuth is true.
    if (withAuth && token_) h.append({QByteArrayLiteral("Authorization"), "Bearer " + token_->toUtf8()});
    return h;
}

QCoro::Task<platform::HttpResponse> DjomyPaymentService::send(QByteArray method, QString path, bool withAuth,
                                                              QByteArray body) {
    platform::HttpRequest req;
    req.method = std::move(method);
    // The constructor stripped trailing slashes from base_ and each path begins with one, so
    // exactly one slash joins them.
    req.url = QUrl(base_ + path);
    req.headers = headers(withAuth);
    req.body = std::move(body);
    req.maxBodyBytes = 256 * 1024;
    QCoro::Task<platform::HttpResponse> exchange = http_->send(std::move(req));
    platform::HttpResponse r = co_await exchange;
    // Only the lack of a reply throws. An HTTP error status is a reply and goes back to the caller
    // to judge.
    if (!r.replied())
        throw dorvik::Error(kTransport, dorvik::kUnknownErrorKey, QStringLiteral("no reply from the provider"));
    co_return r;
}

QCoro::Task<bool> DjomyPaymentService::authenticate() {
    QCoro::Task<platform::HttpResponse> exchange = send(QByteArrayLiteral("POST"), QStringLiteral("/auth"), false, {});
    const platform::HttpResponse r = co_await exchange;
    // A refusal leaves token_ as it was, which is why createPayment() clears it beforehand.
    if (r.status != 200) co_return false;
    const Map body = bodyOf(r);
    const Value data = body.value(QStringLiteral("data"));
    const Value token = data.isMap() ? data.toMap().value(QStringLiteral("accessToken")) : Value();
    if (token.isString() && !token.toString().isEmpty())
        token_ = token.toString();
    else
        token_.reset();
    // True means the provider answered 200 with a readable body; token_ tells whether a token came
    // with it.
    co_return true;
}

QCoro::Task<DjomyPaymentResponse> DjomyPaymentService::createPayment(qint64 amount, QString description,
                                                                     QString methodCode, QString payerPhone,
                                                                     QString merchantReference) {
    // Without this, a refused login would leave an earlier token in place for later status checks.
    token_.reset();
    QCoro::Task<bool> auth = authenticate();
    const bool authenticated = co_await auth;
    if (!authenticated) {
        // A refused login comes back as an ordinary response carrying an error, not as an
        // exception, and no payment request is sent.
        DjomyPaymentResponse refused;
        refused.message = kAuthFailedMessage;
        DjomyErrorDetails e;
        e.message = kAuthFailedError;
        refused.error = e;
        co_return refused;
    }
    Map body;
    body.insert(QStringLiteral("paymentMethod"), methodCode);
    body.insert(QStringLiteral("payerIdentifier"), payerPhone);
    body.insert(QStringLiteral("amount"), amount);
    body.insert(QStringLiteral("countryCode"), QStringLiteral("GN"));
    body.insert(QStringLiteral("description"), description);
    body.insert(QStringLiteral("merchantPaymentReference"), merchantReference);
    QCoro::Task<platform::HttpResponse> exchange =
        send(QByteArrayLiteral("POST"), QStringLiteral("/payments"), true, docdb::json::write(Value(body)));
    const platform::HttpResponse r = co_await exchange;
    const bool ok = r.status == 200 || r.status == 201;
    // The body is parsed whatever the status, so an error status with a JSON body becomes a failed
    // response, while one with an HTML body throws from bodyOf().
    DjomyPaymentResponse response = DjomyPaymentResponse::fromJson(envelope(ok, bodyOf(r)));
    if (ok) {
        // The provider's transaction id is preferred over the merchant's own reference. A failed
        // creation leaves reference_ untouched.
        if (response.transactionId)
            reference_ = response.transactionId;
        else if (response.merchantPaymentReference)
            reference_ = response.merchantPaymentReference;
    }
    co_return response;
}

QCoro::Task<std::optional<DjomyPaymentResponse>> DjomyPaymentService::checkPaymentStatus(QString reference) {
    if (!token_) {
        QCoro::Task<bool> auth = authenticate();
        const bool authenticated = co_await auth;
        if (!authenticated) co_return std::nullopt;
    }
    // Encoding keeps the reference within one path segment: "A/1" is sent as "A%2F1".
    const QString path = QStringLiteral("/payments/") + QString::fromUtf8(QUrl::toPercentEncoding(reference)) +
                         QStringLiteral("/status");
    QCoro::Task<platform::HttpResponse> exchange = send(QByteArrayLiteral("GET"), path, true, {});
    const platform::HttpResponse r = co_await exchange;
    // Tested before parsing, unlike in createPayment(), so an HTML error page gives none here
    // instead of throwing.
    if (r.status != 200) co_return std::nullopt;
    co_return DjomyPaymentResponse::fromJson(envelope(true, bodyOf(r)));
}

QCoro::Task<DjomyWaitResult> DjomyPaymentService::waitForValidation(QString reference, DjomyShared::Progress progress,
                                                                    DjomyShared::Cancelled cancelled,
                                                                    platform::Clock& clock) {
    // The callback captures this, so the service must outlive the returned task, as must the clock
    // passed by reference.
    DjomyShared::StatusCheck check = [this](QString ref) { return checkPaymentStatus(std::move(ref)); };
    QCoro::Task<DjomyWaitResult> wait =
        DjomyShared::waitForValidation(std::move(reference), std::move(check), std::move(progress), std::move(cancelled), clock);
    co_return co_await wait;
}

}  // namespace backend
