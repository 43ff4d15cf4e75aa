/*
 * Posts one message and a list of phone numbers to the back end in a single request and returns
 * the count it reports as sent. The ID token is fetched anew for each send that has a number, and
 * failures of the token or the request leave as SocialCampaignSendError, so callers have one type
 * to handle.
 */
#include "social/social_bulk_sms_service.h"

#include "foundation/app_translations.h"
#include "session/api_service.h"
#include "session/boutique.h"
#include "session/sms_request_keys.h"

namespace {
const QString kCampaignPath = QStringLiteral("sms/campaign");

// The first text that fits wins: a known error code translated, then gateway_status, then message,
// then the failure's own detail or what() text. An unknown code with the message "No credit" shows
// "No credit".
QString socialBulkSmsRefusalText(const ApiHttpFailure& e) {
    const auto& reply = e.reply();
    const docdb::Map answer = reply && reply->body.isMap() ? reply->body.toMap() : docdb::Map();
    const QString code = answer.value(QStringLiteral("error")).isString() ? answer.value(QStringLiteral("error")).toString() : QString();
    if (code == QStringLiteral("shop_not_configured_sms")) return AppTranslations::tr(QStringLiteral("social_campaign_channel_unavailable"));
    if (code == QStringLiteral("access_denied") || code == QStringLiteral("other_enterprise"))
        return AppTranslations::tr(QStringLiteral("access_denied"));
    for (const QString& k : {QStringLiteral("gateway_status"), QStringLiteral("message")})
        if (const docdb::Value v = answer.value(k); v.isString() && !v.toString().isEmpty()) return v.toString();
    return e.detail().isEmpty() ? QString::fromUtf8(e.what()) : e.detail();
}
}  // namespace

QCoro::Task<int> SocialBulkSmsService::sendBulkSMS(Boutique boutique, std::vector<Customer> customers, QString message) const {
    docdb::Array to;
    for (const Customer& c : customers)
        if (c.telephone) to.push_back(docdb::Value(*c.telephone));
    // Leaves before a token is fetched when no customer had a number.
    if (to.empty()) co_return 0;
    docdb::Map body;
    body.insert(SmsRequestKeys::boutiqueId, docdb::Value(boutique.id));
    body.insert(SmsRequestKeys::message, docdb::Value(message));
    body.insert(SmsRequestKeys::to, docdb::Value(std::move(to)));
    try {
        auto gettingToken = idToken_();
        const QString token = co_await gettingToken;
        ApiService api(*http_);
        auto posting = api.post(kCampaignPath, std::move(body), token);
        const ApiReply reply = co_await posting;
        const docdb::Value sent = reply.body.isMap() ? reply.body.toMap().value(QStringLiteral("sent_count")) : docdb::Value();
        co_return sent.isNumber() ? int(sent.toInt()) : 0;
    } catch (const ApiHttpFailure& e) {
        throw SocialCampaignSendError(socialBulkSmsRefusalText(e));
    } catch (const SocialCampaignSendError&) {
        // Passed on unchanged; as a runtime_error it would otherwise be caught and wrapped again
        // by the std::exception handler below.
        throw;
    } catch (const std::exception& e) {
        throw SocialCampaignSendError(QString::fromUtf8(e.what()));
    }
}
