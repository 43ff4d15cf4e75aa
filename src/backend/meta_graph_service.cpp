/*
 * Talks to Meta's Graph API: builds requests, reads the replies and finds the access token of a
 * page. get, postJson and postForm shape a request and pass it to send, which turns the result, a
 * failed connection included, into one Reply. The token and permission lookups are built on get
 * and read the parsed JSON. The coroutines take their arguments by value, so these live on while a
 * request is under way; the service itself must outlive the tasks it has started.
 */
#include "backend/meta_graph_service.h"

#include "backend/djomy_payment_service.h"
#include "docdb/json.h"
#include "foundation/record_fields.h"
#include "platform/meta_settings.h"

#include <QUrl>
#include <QUrlQuery>

namespace backend {

namespace {
constexpr int kMetaRawErrorMax = 180;

QString metaGraphText(const docdb::Map& m, const QString& key) { return records::textForm(m.value(key)).value_or(QString()); }
}  // namespace

// Nothing is returned for an empty host or one that isSafeBase rejects, so the caller must handle
// a service that is not configured. Slashes at the end are dropped because the version is joined
// with its own.
std::optional<QString> MetaGraphService::baseFromSettings(const platform::DeploymentSettings& settings) {
    QString host = settings.value(platform::Setting::metaGraphApiHost).trimmed();
    while (host.endsWith(QLatin1Char('/'))) host.chop(1);
    if (host.isEmpty() || !DjomyPaymentService::isSafeBase(host)) return std::nullopt;
    return host + QStringLiteral("/v18.0");
}

QCoro::Task<MetaGraphService::Reply> MetaGraphService::send(platform::HttpRequest request) {
    auto sending = http_.send(std::move(request));
    const platform::HttpResponse r = co_await sending;
    Reply out;
    // Status 0 means that no reply came; body then carries the transport's error text, so
    // errorText can be used on it too. json stays empty unless the body is a JSON object.
    out.status = r.replied() ? r.status : 0;
    out.body = r.replied() ? r.body : r.errorText.toUtf8();
    const docdb::Value v = docdb::json::read(out.body, nullptr);
    if (v.isMap()) out.json = v.toMap();
    co_return out;
}

QCoro::Task<MetaGraphService::Reply> MetaGraphService::get(QString path, Query query, QString token) {
    QUrl url(base_ + QLatin1Char('/') + path);
    QUrlQuery q;
    // Values are encoded here because QUrlQuery leaves a "+" as it is, which many servers read as
    // a space, and takes "%41" as already encoded. Keys are added as they stand, so they must be
    // plain names.
    for (const auto& [k, v] : query) q.addQueryItem(k, QString::fromUtf8(QUrl::toPercentEncoding(v)));
    url.setQuery(q);
    platform::HttpRequest r;
    r.url = url;
    // The token travels in a header and so stays out of the URL.
    if (!token.isEmpty()) r.headers.push_back({"Authorization", "Bearer " + token.toUtf8()});
    auto sending = send(std::move(r));
    Reply reply = co_await sending;
    co_return reply;
}

QCoro::Task<MetaGraphService::Reply> MetaGraphService::postJson(QString path, docdb::Map body, QString token) {
    platform::HttpRequest r;
    r.method = "POST";
    r.url = QUrl(base_ + QLatin1Char('/') + path);
    r.headers.push_back({"Content-Type", "application/json"});
    if (!token.isEmpty()) r.headers.push_back({"Authorization", "Bearer " + token.toUtf8()});
    r.body = docdb::json::write(body);
    auto sending = send(std::move(r));
    Reply reply = co_await sending;
    co_return reply;
}

// Has no token argument and sets no Authorization header; a call that needs credentials carries
// them among the form fields.
QCoro::Task<MetaGraphService::Reply> MetaGraphService::postForm(QString path, Query form) {
    QUrlQuery q;
    for (const auto& [k, v] : form) q.addQueryItem(k, QString::fromUtf8(QUrl::toPercentEncoding(v)));
    platform::HttpRequest r;
    r.method = "POST";
    r.url = QUrl(base_ + QLatin1Char('/') + path);
    r.headers.push_back({"Content-Type", "application/x-www-form-urlencoded"});
    r.body = q.toString(QUrl::FullyEncoded).toUtf8();
    auto sending = send(std::move(r));
    Reply reply = co_await sending;
    co_return reply;
}

// For an error object with message "Expired" and code 190 the text is "Expired (code 190)"; with
// only one of them, that one alone. An error object with neither gives nothing, while a body
// without such an object is returned as raw text, empty if the body is.
std::optional<QString> MetaGraphService::errorText(const QByteArray& body) {
    QString parseError;
    const docdb::Value v = docdb::json::read(body, &parseError);
    if (parseError.isEmpty() && v.isMap() && v.toMap().value(QStringLiteral("error")).isMap()) {
        const docdb::Map e = v.toMap().value(QStringLiteral("error")).toMap();
        const std::optional<QString> message = e.value(QStringLiteral("message")).isNull() ? std::nullopt : records::textForm(e.value(QStringLiteral("message")));
        const std::optional<QString> code = e.value(QStringLiteral("code")).isNull() ? std::nullopt : records::textForm(e.value(QStringLiteral("code")));
        if (message && code) return *message + QStringLiteral(" (code ") + *code + QLatin1Char(')');
        if (message) return message;
        if (code) return code;
        return std::nullopt;
    }
    const QString raw = QString::fromUtf8(body);
    // Cut to 180 UTF-16 units plus an ellipsis, since a body that is not the expected JSON may be
    // a whole page.
    if (raw.size() > kMetaRawErrorMax) return raw.left(kMetaRawErrorMax) + QChar(0x2026);
    return raw;
}

QString MetaGraphService::scrubbed(QString text, const QStringList& secrets) {
    for (const QString& s : secrets)
        if (s.size() >= 4) text.replace(s, QStringLiteral("[token]"));
    return text;
}

// The first entry with this id and a token that is not empty wins; an entry with the id but no
// token does not end the search.
std::optional<QString> MetaGraphService::matchPageToken(const docdb::Map& response, const QString& pageId) {
    const docdb::Value data = response.value(QStringLiteral("data"));
    if (!data.isArray()) return std::nullopt;
    for (const docdb::Value& entry : data.toArray()) {
        if (!entry.isMap()) continue;
        const docdb::Map m = entry.toMap();
        const QString token = metaGraphText(m, QStringLiteral("access_token"));
        if (metaGraphText(m, QStringLiteral("id")) == pageId && !token.isEmpty()) return token;
    }
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> MetaGraphService::fromPage(QString pageId, QString token) {
    auto asking = get(pageId, {{QStringLiteral("fields"), QStringLiteral("access_token")}}, token);
    const Reply r = co_await asking;
    const QString found = metaGraphText(r.json, QStringLiteral("access_token"));
    if (r.ok() && !found.isEmpty()) co_return found;
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> MetaGraphService::fromList(QString path, QString pageId, QString token) {
    auto asking = get(path, {{QStringLiteral("fields"), QStringLiteral("id,access_token")}}, token);
    const Reply r = co_await asking;
    if (!r.ok()) co_return std::nullopt;
    co_return matchPageToken(r.json, pageId);
}

// Tries the sources in order and stops at the first token: the user's token on the page itself,
// then in the user's list of accounts; the cached token; then the access token in the same two
// places and in the assigned pages. Each failed lookup costs one request and simply leads on to
// the next.
QCoro::Task<std::optional<QString>> MetaGraphService::resolvePageAccessToken(QString pageId, QString accessToken,
                                                                             QString cachedPageToken, QString userToken) {
    // The id becomes part of the request's path, where a slash would make it point at another
    // resource.
    if (pageId.isEmpty() || pageId.contains(QLatin1Char('/'))) co_return std::nullopt;
    if (!userToken.isEmpty()) {
        auto page = fromPage(pageId, userToken);
        if (std::optional<QString> t = co_await page) co_return t;
        auto accounts = fromList(QStringLiteral("me/accounts"), pageId, userToken);
        if (std::optional<QString> t = co_await accounts) co_return t;
    }
    // Returned without asking the server whether it still works. The access token is therefore
    // tried only when nothing is cached.
    if (!cachedPageToken.isEmpty()) co_return cachedPageToken;
    if (!accessToken.isEmpty()) {
        auto page = fromPage(pageId, accessToken);
        if (std::optional<QString> t = co_await page) co_return t;
        auto accounts = fromList(QStringLiteral("me/accounts"), pageId, accessToken);
        if (std::optional<QString> t = co_await accounts) co_return t;
        auto assigned = fromList(QStringLiteral("me/assigned_pages"), pageId, accessToken);
        if (std::optional<QString> t = co_await assigned) co_return t;
    }
    co_return std::nullopt;
}

// Answers no only from a list that could be read and lacks one of the two granted permissions. A
// failed request, or a reply without a data array, gives true, so true does not prove that the
// permissions are there.
QCoro::Task<bool> MetaGraphService::userCanManagePosts(QString userToken) {
    auto asking = get(QStringLiteral("me/permissions"), {}, userToken);
    const Reply r = co_await asking;
    const docdb::Value data = r.json.value(QStringLiteral("data"));
    if (!r.ok() || !data.isArray()) co_return true;
    bool posts = false, engagement = false;
    for (const docdb::Value& entry : data.toArray()) {
        if (!entry.isMap()) continue;
        const docdb::Map m = entry.toMap();
        // Permissions listed with another status do not count, even when their name matches.
        if (metaGraphText(m, QStringLiteral("status")) != QLatin1String("granted")) continue;
        const QString p = metaGraphText(m, QStringLiteral("permission"));
        posts = posts || p == QLatin1String("pages_manage_posts");
        engagement = engagement || p == QLatin1String("pages_read_engagement");
    }
    co_return posts && engagement;
}

}  // namespace backend
