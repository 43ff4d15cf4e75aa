/*
 * Asks the back end for the shop's connected Facebook page and turns the answer into a page or a
 * refusal with a translation key. fetchPageInfo checks the settings, makes the call, then sorts
 * the answer by its status: no integer status is the back end's own refusal, 0 means Facebook was
 * unreachable, 200 carries the page as JSON text in the body, and another number is a failure
 * whose body may hold a Graph API error. The static helpers do the parsing and the sorting of
 * errors and keep no state. A page name that differs from the stored one is written back to the
 * settings.
 */
#include "meta/meta_facebook_page_service.h"

#include "docdb/json.h"
#include "foundation/record_fields.h"
#include "meta/facebook_carousel_service.h"
#include "meta/meta_callable_keys.h"
#include "meta/meta_functions_caller.h"
#include "session/boutique.h"
#include "session/callable_functions.h"
#include "social/social_commerce_settings.h"
#include "social/social_commerce_settings_service.h"

namespace {
namespace MfpK = MetaCallableKeys;

constexpr int kMfpDetailMax = 180;

std::optional<QString> mfpText(const docdb::Map& m, const QString& key) { return records::textForm(m.value(key)); }

// The text an error carries, whatever its family.
QString mfpErrorText(const std::exception& e) {
    // Code and message are joined so that isNetworkError can find its words in either.
    if (const auto* c = dynamic_cast<const CallableError*>(&e)) return c->code() + QLatin1Char(' ') + c->message();
    if (const auto* t = dynamic_cast<const CallableTransportError*>(&e)) return t->message();
    return QString::fromUtf8(e.what());
}

// Facebook gave no answer at all; the back end says so with a status of 0.
class MfpUnreachable : public std::exception {
public:
    // The wording matters: isNetworkError looks for this very phrase, which is how a status of 0
    // ends up as the network message.
    const char* what() const noexcept override { return "network is unreachable"; }
};
}  // namespace

MetaFacebookPageService::MetaFacebookPageService(MetaFunctionsCaller& caller, SocialCommerceSettingsService& settings)
    : caller_(caller), settings_(settings) {}

std::optional<qint64> MetaFacebookPageService::asInt(const docdb::Value& value) {
    if (value.isInt()) return value.toInt();
    const std::optional<QString> text = records::textForm(value);
    if (!text) return std::nullopt;
    bool ok = false;
    // The whole text must be a number: "1250" gives 1250, while "12.5" or "1k" gives none, so the
    // sheet shows a dash and not a wrong figure.
    const qint64 n = text->toLongLong(&ok);
    if (!ok) return std::nullopt;
    return n;
}

MetaFacebookPageInfo MetaFacebookPageService::parsePageInfo(const docdb::Map& r, const QString& pageId, const SocialCommerceSettings& settings) {
    MetaFacebookPageInfo info;
    info.id = mfpText(r, QStringLiteral("id")).value_or(pageId);
    // A blank name reads as none: the sheet would otherwise title the page with nothing.
    if (const std::optional<QString> name = mfpText(r, QStringLiteral("name")); name && !name->trimmed().isEmpty()) info.name = *name;
    else if (settings.facebookPageName && !settings.facebookPageName->trimmed().isEmpty()) info.name = *settings.facebookPageName;
    else info.name = pageId;
    info.about = mfpText(r, QStringLiteral("about"));
    info.category = mfpText(r, QStringLiteral("category"));
    info.link = mfpText(r, QStringLiteral("link"));
    info.website = mfpText(r, QStringLiteral("website"));
    info.username = mfpText(r, QStringLiteral("username"));
    // The address sits under picture, data, url; picture and data are each checked to be a map
    // before they are entered, so a different shape only leaves the picture out.
    const docdb::Value picture = r.value(QStringLiteral("picture"));
    if (picture.isMap()) {
        const docdb::Value data = picture.toMap().value(QStringLiteral("data"));
        if (data.isMap()) info.pictureUrl = mfpText(data.toMap(), QStringLiteral("url"));
    }
    info.fanCount = asInt(r.value(QStringLiteral("fan_count")));
    info.followersCount = asInt(r.value(QStringLiteral("followers_count")));
    const docdb::Value posts = r.value(QStringLiteral("posts"));
    if (posts.isMap()) {
        const docdb::Value data = posts.toMap().value(QStringLiteral("data"));
        if (data.isArray())
            for (const docdb::Value& entry : data.toArray()) {
                if (!entry.isMap()) continue;
                MetaFacebookPagePost post = MetaFacebookPagePost::fromMap(entry.toMap());
                // A post without an id is dropped, so the sheet's count of recent posts does not
                // include it either.
                if (!post.id.isEmpty()) info.posts.push_back(std::move(post));
            }
    }
    return info;
}

std::optional<QString> MetaFacebookPageService::parseApiError(const QByteArray& body) {
    QString parseError;
    const docdb::Value v = docdb::json::read(body, &parseError);
    // A body that is not JSON, such as an HTML error page, gives no detail rather than its raw
    // text.
    if (!parseError.isEmpty() || !v.isMap()) return std::nullopt;
    const docdb::Value error = v.toMap().value(QStringLiteral("error"));
    if (!error.isMap()) return std::nullopt;
    return records::textForm(error.toMap().value(QStringLiteral("message")));
}

std::optional<QString> MetaFacebookPageService::friendlyGraphError(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    const QString t = text->trimmed();
    // The text goes under the translated message in the sheet: when it is withheld here, the
    // message stands alone. A text of exactly 180 characters still passes.
    if (t.isEmpty() || t.size() > kMfpDetailMax || t.contains(QLatin1String("exception"), Qt::CaseInsensitive)) return std::nullopt;
    return t;
}

bool MetaFacebookPageService::isNetworkError(const std::exception& error) {
    if (dynamic_cast<const CallableTransportError*>(&error)) return true;
    // Lowered once, because the words below are all in lower case.
    const QString text = mfpErrorText(error).toLower();
    for (const char* word : {"socketexception", "clientexception", "connection reset", "connection refused", "failed host lookup",
                             "network is unreachable", "timed out", "timeout"})
        if (text.contains(QLatin1String(word))) return true;
    return false;
}

QCoro::Task<MetaFacebookPageInfoResult> MetaFacebookPageService::fetchPageInfo(Boutique boutique) {
    using R = MetaFacebookPageInfoResult;
    if (boutique.id.isEmpty()) co_return R::refused(QStringLiteral("meta_setup_boutique_missing"));
    auto reading = settings_.get(boutique.id);
    // Read outside the try below, so a failure here does not become a result but reaches the
    // caller; the sheet's load catches it and words it itself.
    const SocialCommerceSettings s = co_await reading;
    const QString pageId = s.facebookPageId.value_or(QString()).trimmed();
    if (pageId.isEmpty() || !FacebookCarouselService::canPublishViaOAuth(s))
        co_return R::refused(QStringLiteral("meta_facebook_page_info_connect_required"));
    try {
        auto calling = caller_.call(MfpK::fetchPageInfo, docdb::Map{{MfpK::boutiqueId, boutique.id}, {MfpK::pageId, pageId}});
        const docdb::Map answer = co_await calling;
        const docdb::Value status = answer.value(MfpK::status);
        // No request made: the back end's own outcome (no page token, no connection).
        if (!status.isInt()) {
            const QString key = mfpText(answer, MfpK::messageKey).value_or(QString());
            // The back end's key is passed on as it is; the general one stands in when it sent
            // none.
            co_return R::refused(key.isEmpty() ? QStringLiteral("meta_facebook_page_info_failed") : key);
        }
        const QByteArray body = mfpText(answer, MfpK::body).value_or(QString()).toUtf8();
        // Thrown so as to land in the catch below, which answers with the network key.
        if (status.toInt() == 0) throw MfpUnreachable();
        if (status.toInt() != 200) co_return R::refused(QStringLiteral("meta_facebook_page_info_failed"), friendlyGraphError(parseApiError(body)));
        QString parseError;
        const docdb::Value decoded = docdb::json::read(body, &parseError);
        if (!parseError.isEmpty() || !decoded.isMap()) co_return R::refused(QStringLiteral("meta_facebook_page_info_failed"));
        MetaFacebookPageInfo info = parsePageInfo(decoded.toMap(), pageId, s);
        const QString name = info.name.trimmed();
        // Saved only when it differs, so a repeated refresh under the same name writes nothing.
        // The trimmed name is compared with the stored one as it stands.
        if (!name.isEmpty() && name != s.facebookPageName.value_or(QString()))
            settings_.save(boutique.id, s.copyWith({.facebookPageName = name}));
        co_return R{true, QStringLiteral("meta_facebook_page_info_ok"), std::move(info), std::nullopt};
    } catch (const std::exception& e) {
        co_return R::refused(isNetworkError(e) ? QStringLiteral("meta_facebook_page_info_network") : QStringLiteral("meta_facebook_page_info_failed"));
    }
}
