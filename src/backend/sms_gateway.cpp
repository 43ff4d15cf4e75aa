/*
 * Sends text messages through an HTTP gateway. AccountSmsSender holds one account's settings, and
 * both sendTo and sendAsStored build a recipient list and hand it to post. There a NimbaSMS client
 * made for that call issues a single request for the whole list. The client reports failure by
 * throwing; post turns the exception into an outcome, so callers read a result instead of
 * catching.
 */
#include "backend/sms_gateway.h"

#include "docdb/json.h"
#include "foundation/sms_phone.h"
#include "platform/deployment_settings.h"
#include "platform/http_client.h"

#include <QUrl>

namespace backend {

namespace {
// Counted with the 20-character "Failed to send SMS: " in front, so at most 480 characters of the
// gateway's own reply remain.
constexpr int kGatewayStatusChars = 500;
}

// A client passed in is borrowed and must outlive this object; with null, the object makes and
// owns one. http_ refers to *own_, so own_ has to be initialised before it.
NimbaSMS::NimbaSMS(const QString& secretToken, const QString& serviceId, QString baseUrl, platform::HttpClient* http)
    : credentials_((serviceId + QLatin1Char(':') + secretToken).toUtf8().toBase64()),
      baseUrl_(std::move(baseUrl)),
      own_(http ? nullptr : std::make_unique<platform::NetworkHttpClient>(ownClock_)),
      http_(http ? *http : *own_) {}

NimbaSMS::~NimbaSMS() = default;

QCoro::Task<docdb::Map> NimbaSMS::send(QString message, QStringList to, QString senderName) {
    // Trailing slashes go, so that a base address written with or without them gives the same
    // path.
    QString base = baseUrl_;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    platform::HttpRequest req;
    req.method = "POST";
    req.url = QUrl(base + QStringLiteral("/v1/messages"));
    req.headers = {{"Content-Type", "application/json"}, {"Authorization", "Basic " + credentials_}};
    docdb::Array recipients;
    for (const QString& n : to) recipients.push_back(docdb::Value(n));
    docdb::Map body;
    body.insert(QStringLiteral("sender_name"), docdb::Value(senderName));
    body.insert(QStringLiteral("to"), docdb::Value(std::move(recipients)));
    body.insert(QStringLiteral("message"), docdb::Value(message));
    req.body = docdb::json::write(docdb::Value(body));
    const platform::HttpResponse reply = co_await http_.send(std::move(req));
    if (!reply.replied()) throw std::runtime_error("Failed to send SMS: " + reply.errorText.toStdString());
    const QByteArray& raw = reply.body;
    // Only 201 counts as success; any other status, 200 included, throws with the reply's body as
    // the reason.
    if (reply.status != 201) throw std::runtime_error("Failed to send SMS: " + raw.toStdString());
    QString err;
    const docdb::Value v = docdb::json::read(raw, &err);
    // Even after a 201, a body that is not a JSON map is reported as a failure.
    if (!err.isEmpty() || !v.isMap()) throw std::runtime_error("Failed to send SMS: " + raw.toStdString());
    co_return v.toMap();
}

// A blank sender name falls back to the default; any other is kept as given, outer spaces
// included.
AccountSmsSender::AccountSmsSender(QString baseUrl, QString serviceId, QString secretToken, QString senderName)
    : baseUrl_(std::move(baseUrl)),
      serviceId_(std::move(serviceId)),
      secretToken_(std::move(secretToken)),
      senderName_(senderName.trimmed().isEmpty() ? kDefaultSmsSenderName : std::move(senderName)) {}

SmsSettings SmsSettings::from(const platform::DeploymentSettings& s) {
    return SmsSettings{s.value(platform::Setting::smsApiBaseUrl).trimmed(), s.value(platform::Setting::smsServiceId).trimmed(),
                       s.value(platform::Setting::smsSecretToken).trimmed(), s.value(platform::Setting::smsSenderName)};
}

// Returns null unless address, id and token are all filled in, so the caller must test the result
// before sending.
std::shared_ptr<SmsSender> AccountSmsSender::fromSettings(const SmsSettings& s) {
    const QString base = s.apiBaseUrl.trimmed();
    const QString id = s.serviceId.trimmed();
    const QString token = s.secretToken.trimmed();
    if (base.isEmpty() || id.isEmpty() || token.isEmpty()) return nullptr;
    return std::make_shared<AccountSmsSender>(base, id, token, s.senderName);
}

std::shared_ptr<SmsSender> AccountSmsSender::forShop(const QString& apiBaseUrl, QString serviceId, QString secretToken,
                                                     QString senderName) {
    return forShopAccount(apiBaseUrl, std::move(serviceId), std::move(secretToken), std::move(senderName));
}

// Keeps only whether the message was accepted; the gateway's explanation is dropped, so use sendTo
// where it must be shown.
QCoro::Task<bool> SmsSender::send(QString phone, QString message) {
    QStringList phones;
    phones << phone;
    QCoro::Task<SmsOutcome> sending = sendTo(std::move(phones), std::move(message));
    const SmsOutcome outcome = co_await std::move(sending);
    co_return outcome.accepted;
}

// Only a blank address gives null here: unlike fromSettings, an empty id or token still yields a
// sender.
std::shared_ptr<AccountSmsSender> AccountSmsSender::forShopAccount(const QString& apiBaseUrl, QString serviceId,
                                                                   QString secretToken, QString senderName) {
    const QString base = apiBaseUrl.trimmed();
    if (base.isEmpty()) return nullptr;
    return std::make_shared<AccountSmsSender>(base, std::move(serviceId), std::move(secretToken), std::move(senderName));
}

// Numbers that cannot be normalised are left out without a word in the outcome, which speaks for
// the request as a whole and not for each phone.
QCoro::Task<SmsOutcome> AccountSmsSender::sendTo(QStringList phones, QString message) {
    QStringList recipients;
    for (const QString& phone : phones)
        if (const auto to = normalizeSmsPhoneNumber(phone); to && !to->isEmpty()) recipients << *to;
    co_return co_await post(std::move(recipients), std::move(message));
}

// Numbers go out exactly as given, with no normalising; only blank ones are skipped.
QCoro::Task<SmsOutcome> AccountSmsSender::sendAsStored(QStringList phones, QString message) {
    QStringList recipients;
    for (const QString& phone : phones)
        if (!phone.trimmed().isEmpty()) recipients << phone;
    co_return co_await post(std::move(recipients), std::move(message));
}

QCoro::Task<SmsOutcome> AccountSmsSender::post(QStringList recipients, QString message) {
    // With no recipient left or a blank message, the gateway is not contacted and the default
    // outcome is returned.
    if (recipients.isEmpty() || message.trimmed().isEmpty()) co_return SmsOutcome{};
    // The client lives in this coroutine's frame, so it is still there when the awaited reply
    // arrives.
    NimbaSMS client(secretToken_, serviceId_, baseUrl_);
    SmsOutcome outcome{true, {}};
    try {
        co_await client.send(message, recipients, senderName_);
    } catch (const std::exception& e) {
        qWarning("backend: an SMS was not sent: %s", e.what());
        // The gateway's reply, cut short: the till shows it to say why.
        outcome = SmsOutcome{false, QString::fromUtf8(e.what()).left(kGatewayStatusChars)};
    }
    co_return outcome;
}

}  // namespace backend
