/*
 * Answers a small part of the Graph API and its login dialog from page lists, permissions and
 * switches held in memory. Both HTTP routes reduce a request to plain values and hand it to
 * serve(), which records it, counts tokens seen outside the Authorization header, plays a scripted
 * answer if one is queued, and otherwise picks a built-in one. The login keeps state between
 * calls: the dialog issues a code tied to its redirect address, and the token endpoint accepts
 * that code once. Page and Instagram requests then depend on the bearer token matching the user or
 * the page concerned. Fill the lists first, and call listen() before host(), which needs the bound
 * port.
 */
#include "backend/meta_stand_in/meta_stand_in.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

namespace {
MetaStandIn::Answer standInJson(const QJsonObject& o, int status = 200) {
    return {status, QJsonDocument(o).toJson(QJsonDocument::Compact)};
}
// Follows the Graph API's error shape, an "error" object with message, type and code. The HTTP
// status and the code inside are separate: a bad token gives status 400 with code 190.
MetaStandIn::Answer standInError(int status, const QString& message, int code) {
    return standInJson(QJsonObject{{"error", QJsonObject{{"message", message}, {"type", "OAuthException"}, {"code", code}}}}, status);
}
// Lists pass withToken as true, as a login needs the page tokens; answers about a single page pass
// false. An unnamed page has no "name" key at all, which lets a caller's handling of a missing
// name be tried.
QJsonObject standInPage(const MetaStandIn::Page& p, bool withToken) {
    QJsonObject o{{"id", p.id}};
    if (!p.name.isEmpty()) o.insert("name", p.name);
    if (withToken) o.insert("access_token", p.token);
    return o;
}
}  // namespace

// The routes capture this, so the object must stay at the same address for as long as its server
// runs.
MetaStandIn::MetaStandIn(QString appId, QString appSecret) : appId_(std::move(appId)), appSecret_(std::move(appSecret)) {
    auto handle = [this](const QString& path, const QHttpServerRequest& req) {
        // Whatever is not a POST is handled as a GET.
        const QString method = req.method() == QHttpServerRequest::Method::Post ? QStringLiteral("POST") : QStringLiteral("GET");
        // The query stays encoded so that an escaped "&" inside redirect_uri does not split the
        // parameter; serve() decodes each item after parsing.
        const Answer a = serve(method, path, req.url().query(QUrl::FullyEncoded), req.value("Authorization"), req.body());
        // For a redirect, serve() puts the target address in the answer's body, and it is moved to
        // the Location header here.
        if (a.status == 302) {
            QHttpServerResponse r(QHttpServerResponse::StatusCode::Found);
            r.setHeader("Location", a.body);
            return r;
        }
        return QHttpServerResponse(QByteArrayLiteral("application/json"), a.body, QHttpServerResponse::StatusCode(a.status));
    };
    // One route per path depth: "/v18.0/page-1" reaches serve() as "page-1", and
    // "/v18.0/me/accounts" as "me/accounts". The version prefix is dropped, so scripted keys and
    // recorded paths must not contain it.
    server_.route(QStringLiteral("/v18.0/<arg>"), [handle](const QString& a, const QHttpServerRequest& req) { return handle(a, req); });
    server_.route(QStringLiteral("/v18.0/<arg>/<arg>"), [handle](const QString& a, const QString& b, const QHttpServerRequest& req) {
        return handle(a + QLatin1Char('/') + b, req);
    });
}

// Binds to loopback only. Port 0 takes any free port, and the return value is the one obtained, or
// 0 on failure.
quint16 MetaStandIn::listen(quint16 port) {
    port_ = server_.listen(QHostAddress::LocalHost, port);
    return port_;
}

QString MetaStandIn::host() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

// Each comparison adds 1 or 0. The path is matched without its query, and scripted requests count
// as well.
int MetaStandIn::count(const QString& method, const QString& path) const {
    int n = 0;
    for (const Seen& s : seen) n += s.method == method && s.path == path;
    return n;
}

QStringList MetaStandIn::paths() const {
    QStringList out;
    for (const Seen& s : seen) out << s.method + QLatin1Char(' ') + s.path;
    return out;
}

// The first match wins: direct pages, then assigned ones, then those of businesses. The pointer
// leads into these lists, so it must not be kept across a change to them.
const MetaStandIn::Page* MetaStandIn::pageById(const QString& id) const {
    for (const auto* list : {&pages, &assignedPages})
        for (const Page& p : *list)
            if (p.id == id) return &p;
    for (const Business& b : businesses)
        for (const Page& p : b.pages)
            if (p.id == id) return &p;
    return nullptr;
}

const MetaStandIn::Page* MetaStandIn::pageByInstagram(const QString& id) const {
    for (const auto* list : {&pages, &assignedPages})
        for (const Page& p : *list)
            if (!p.instagramId.isEmpty() && p.instagramId == id) return &p;
    // Pages with no linked account were skipped above, so an empty id finds nothing instead of the
    // first such page.
    return nullptr;
}

QStringList MetaStandIn::knownTokens() const {
    QStringList out{userToken};
    for (const auto* list : {&pages, &assignedPages})
        for (const Page& p : *list) out << p.token;
    for (const Business& b : businesses)
        for (const Page& p : b.pages) out << p.token;
    return out;
}

MetaStandIn::Answer MetaStandIn::serve(const QString& method, const QString& path, const QString& query, const QByteArray& authorization,
                                       const QByteArray& body) {
    // Recorded before anything can return, so scripted and refused requests also show up in
    // count() and paths().
    seen.push_back({method, path, query, authorization, body});
    const QString decodedQuery = QUrl::fromPercentEncoding(query.toUtf8());
    const QString decodedBody = QUrl::fromPercentEncoding(body);
    // Adds one for each known token found in the query, body or path; the header is left out
    // because tokens belong there. Matching is by substring: with tokens "page-token-1" and
    // "page-token-10", a query holding the second adds 2.
    for (const QString& t : knownTokens())
        if (!t.isEmpty() && (decodedQuery.contains(t) || decodedBody.contains(t) || path.contains(t))) ++tokenLeaks;
    // The key is the method, a space and the path, as in "GET me/accounts". Each queued answer
    // serves once, in order; when the queue is empty the built-in answers return.
    if (auto it = scripted.find(method + QLatin1Char(' ') + path); it != scripted.end() && !it->second.empty()) {
        const Answer a = it->second.front();
        it->second.pop_front();
        return a;
    }
    const QUrlQuery q(query);
    const QString bearer = authorization.startsWith("Bearer ") ? QString::fromUtf8(authorization.mid(7)) : QString();
    // The empty test keeps a request without a bearer from matching an empty userToken.
    // refuseUserToken makes user calls fail while the code trade still hands the token out, as if
    // it had been revoked afterwards.
    const bool asUser = !bearer.isEmpty() && bearer == userToken && !refuseUserToken;

    if (method == QLatin1String("GET") && path == QLatin1String("dialog/oauth")) {
        const QString redirect = q.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded);
        const QString state = q.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
        if (q.queryItemValue(QStringLiteral("client_id")) != appId_ || redirect.isEmpty()) return standInError(400, "Invalid app", 101);
        QUrl back(redirect);
        QUrlQuery bq;
        // A refusal comes back by the same redirect, with an error in place of the code and the
        // state still attached, so the back end can find its session.
        if (denyLogin) {
            bq.addQueryItem(QStringLiteral("error"), QStringLiteral("access_denied"));
        } else {
            // One counter numbers codes, posts, containers and media alike: after "code-1" the
            // next post ends in "post-2".
            const QString code = QStringLiteral("code-%1").arg(++issued_);
            codes_[code] = redirect;
            bq.addQueryItem(QStringLiteral("code"), code);
        }
        bq.addQueryItem(QStringLiteral("state"), state);
        back.setQuery(bq);
        return {302, back.toString(QUrl::FullyEncoded).toUtf8()};
    }
    if (method == QLatin1String("POST") && path == QLatin1String("oauth/access_token")) {
        const QUrlQuery form{QString::fromUtf8(body)};
        const QString code = form.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
        const auto known = codes_.find(code);
        // The redirect address must equal the one the dialog saw, which catches a back end that
        // builds it differently in its two steps. A failed attempt leaves the code usable.
        if (form.queryItemValue(QStringLiteral("client_id"), QUrl::FullyDecoded) != appId_ ||
            form.queryItemValue(QStringLiteral("client_secret"), QUrl::FullyDecoded) != appSecret_ || known == codes_.end() ||
            known->second != form.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded))
            return standInError(400, "Invalid verification code format.", 100);
        // Erased on success, so a second trade of the same code is refused.
        codes_.erase(known);
        return standInJson(QJsonObject{{"access_token", userToken}, {"token_type", "bearer"}});
    }
    if (method == QLatin1String("GET") && (path == QLatin1String("me/accounts") || path == QLatin1String("me/assigned_pages"))) {
        if (!asUser) return standInError(400, "Invalid OAuth access token.", 190);
        QJsonArray data;
        for (const Page& p : path == QLatin1String("me/accounts") ? pages : assignedPages) data.append(standInPage(p, true));
        return standInJson(QJsonObject{{"data", data}});
    }
    if (method == QLatin1String("GET") && path == QLatin1String("me/businesses")) {
        if (!asUser) return standInError(400, "Invalid OAuth access token.", 190);
        QJsonArray data;
        for (const Business& b : businesses) {
            QJsonArray owned;
            for (const Page& p : b.pages) owned.append(standInPage(p, true));
            data.append(QJsonObject{{"id", b.id}, {"name", b.name}, {"owned_pages", QJsonObject{{"data", owned}}}});
        }
        return standInJson(QJsonObject{{"data", data}});
    }
    if (method == QLatin1String("GET") && path == QLatin1String("me/permissions")) {
        if (!asUser) return standInError(400, "Invalid OAuth access token.", 190);
        QJsonArray data;
        for (const auto& [perm, status] : permissions) data.append(QJsonObject{{"permission", perm}, {"status", status}});
        return standInJson(QJsonObject{{"data", data}});
    }
    const QStringList parts = path.split(QLatin1Char('/'));
    const QString fields = q.queryItemValue(QStringLiteral("fields"), QUrl::FullyDecoded);
    if (method == QLatin1String("GET") && parts.size() == 1) {
        if (const Page* p = pageById(parts[0])) {
            // Asking for the token alone is the one page request made with the user's token; the
            // others below need the page's own.
            if (fields == QLatin1String("access_token")) {
                if (!asUser) return standInError(400, "Invalid OAuth access token.", 190);
                return standInJson(QJsonObject{{"id", p->id}, {"access_token", p->token}});
            }
            if (bearer != p->token) return standInError(400, "Invalid OAuth access token.", 190);
            // Tested by prefix because the field may carry a nested selection after its name, such
            // as "{id,username}".
            if (fields.startsWith(QLatin1String("instagram_business_account"))) {
                QJsonObject o{{"id", p->id}};
                if (!p->instagramId.isEmpty()) {
                    QJsonObject ig{{"id", p->instagramId}};
                    if (!p->instagramUsername.isEmpty()) ig.insert("username", p->instagramUsername);
                    o.insert("instagram_business_account", ig);
                }
                return standInJson(o);
            }
            if (fields.contains(QLatin1String("fan_count"))) {
                QJsonObject o = standInPage(*p, false);
                // Details go in last, so a detail keyed "name" or "id" replaces the page's own
                // value.
                for (auto it = p->details.begin(); it != p->details.end(); ++it) o.insert(it.key(), it.value());
                return standInJson(o);
            }
            return standInJson(standInPage(*p, false));
        }
        if (const Page* p = pageByInstagram(parts[0])) {
            if (bearer != p->token) return standInError(400, "Invalid OAuth access token.", 190);
            QJsonObject o{{"id", p->instagramId}};
            if (!p->instagramUsername.isEmpty()) o.insert("username", p->instagramUsername);
            return standInJson(o);
        }
        return standInError(404, "Unsupported get request.", 100);
    }
    if (method == QLatin1String("POST") && parts.size() == 2) {
        // A feed post is addressed by page id, the other actions by Instagram id; both need the
        // token of the owning page. An unknown id gets the same 400 as a wrong token.
        const Page* owner = parts[1] == QLatin1String("feed") ? pageById(parts[0]) : pageByInstagram(parts[0]);
        if (!owner || bearer != owner->token) return standInError(400, "Invalid OAuth access token.", 190);
        if (parts[1] == QLatin1String("feed")) return standInJson(QJsonObject{{"id", QStringLiteral("%1_post-%2").arg(owner->id).arg(++issued_)}});
        // Creating a container and publishing it are independent here: the body is not read, so
        // any creation id is accepted.
        if (parts[1] == QLatin1String("media")) return standInJson(QJsonObject{{"id", QStringLiteral("container-%1").arg(++issued_)}});
        if (parts[1] == QLatin1String("media_publish")) return standInJson(QJsonObject{{"id", QStringLiteral("media-%1").arg(++issued_)}});
    }
    // Also reached by a POST with the right token but another action, such as "ig-1/comments".
    return standInError(404, "Unknown path components", 2500);
}
