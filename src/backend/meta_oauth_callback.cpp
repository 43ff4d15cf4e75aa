// Where the Meta login comes back in the browser: the code traded for the user token, the
// pages found, and the session's outcome written with page ids and names only.
#include "backend/meta_graph_service.h"
#include "backend/meta_handlers.h"
#include "foundation/record_fields.h"
#include "meta/meta_oauth_session_keys.h"
#include "platform/meta_settings.h"
#include "platform/server_deployment_settings.h"

#include <QSet>
#include <QUrlQuery>

using docdb::Map;
using docdb::Value;

namespace backend {

namespace {
namespace CbK = MetaOAuthSessionKeys;
namespace CbT = MetaUserTokenKeys;

// Gives an empty string when the field is missing or textForm yields nothing, and trims the rest,
// so callers need a single isEmpty() test for absent, blank and unusable values.
QString callbackText(const Map& m, const QString& key) { return records::textForm(m.value(key)).value_or(QString()).trimmed(); }

// The message goes into the HTML unescaped, so pass fixed text, as the callers here do, and not a
// value taken from the request or from Facebook.
HttpResponse callbackPage(int status, const QString& message) {
    HttpResponse out;
    out.status = status;
    out.contentType = QByteArrayLiteral("text/html; charset=utf-8");
    // The address of this page carries the login's code and state: no-store keeps the answer out
    // of caches, no-referrer keeps the address from being sent on to another site.
    out.headers.append({QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store")});
    out.headers.append({QByteArrayLiteral("Referrer-Policy"), QByteArrayLiteral("no-referrer")});
    out.body = QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>Dorvik</title></head>"
                              "<body><p>%1</p></body></html>")
                   .arg(message)
                   .toUtf8();
    return out;
}
// Shown after a refusal or a failed trade too: the browser learns nothing of the result, which the
// application reads from the session's status.
const QString kCallbackDone = QStringLiteral("Connexion Facebook terminée : revenez à l'application Dorvik.");
const QString kCallbackExpired = QStringLiteral("Cette connexion Facebook a expiré : relancez-la depuis l'application Dorvik.");

// The pages of a "data" list, each once, their tokens kept apart.
void callbackCollect(const Value& list, docdb::Array& pages, Map& tokens, QSet<QString>& seen) {
    // A list that is absent, such as a business without "client_pages", arrives as a non-map value
    // and simply adds nothing.
    if (!list.isMap()) return;
    const Value data = list.toMap().value(QStringLiteral("data"));
    if (!data.isArray()) return;
    for (const Value& p : data.toArray()) {
        if (!p.isMap()) continue;
        const Map page = p.toMap();
        const QString id = callbackText(page, QStringLiteral("id"));
        if (id.isEmpty() || id.contains(QLatin1Char('/'))) continue;
        const QString token = callbackText(page, QStringLiteral("access_token"));
        // Done before the duplicate test on purpose: a page first listed without a token still
        // gets one from a later list, while a token already held is not replaced. A page in
        // "me/accounts" with no token and again in "me/assigned_pages" with one ends up as one
        // entry with that token.
        if (!token.isEmpty() && !tokens.contains(id)) tokens.insert(id, token);
        if (seen.contains(id)) continue;
        seen.insert(id);
        // Only the id and name go into the entry, because these arrays are written to the session;
        // the token stays in the separate map.
        Map shown{{CbK::pageId, id}};
        const QString name = callbackText(page, QStringLiteral("name"));
        if (!name.isEmpty()) shown.insert(CbK::pageName, name);
        pages.push_back(shown);
    }
}

// Runs the login's return in order: check the state and the session, trade the code, collect
// pages, store the tokens, then write the outcome. Apart from an exception, each path past the
// pending check writes an outcome, so the session does not stay pending.
QCoro::Task<HttpResponse> callbackServe(std::shared_ptr<BackendContext> ctx, HttpRequest req) {
    const QUrlQuery query(req.query);
    const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    // The state becomes a document id in two collections, so an empty one or one with a path
    // separator is turned away before the database is touched.
    if (state.isEmpty() || state.contains(QLatin1Char('/'))) co_return callbackPage(400, kCallbackExpired);
    docdb::Database db = ctx->db();
    const docdb::DocumentReference sessionRef = db.collection(CbK::collection).doc(state);
    const docdb::DocumentReference tokenRef = db.collection(CbT::collection).doc(state);
    auto reading = sessionRef.get();
    const docdb::DocumentSnapshot snap = co_await reading;
    if (!snap.exists()) co_return callbackPage(404, kCallbackExpired);
    const Map session = snap.data();
    const Value created = session.value(CbK::createdAt);
    // A session without a proper creation time counts as expired. The limit is 15 * 60 * 1000 =
    // 900000 ms: an age of exactly 900000 still passes, 900001 does not.
    if (!created.isTimestamp() || ctx->clock().nowMs() - created.toTimestamp().toMillis() > MetaOAuth::kSessionLifeMs) {
        auto removing = sessionRef.remove();
        co_await removing;
        co_return callbackPage(410, kCallbackExpired);
    }
    // A session answers once: a replayed address changes nothing.
    if (callbackText(session, CbK::status) != CbK::pending) co_return callbackPage(409, kCallbackDone);
    // Captures sessionRef by reference, so each task it returns must be awaited before
    // callbackServe ends, as is done below.
    auto outcome = [&](Map fields) -> QCoro::Task<void> {
        auto writing = sessionRef.set(fields, docdb::SetOptions{true, std::nullopt});
        co_await writing;
    };
    const QString refusedBy = query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded).trimmed();
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    const platform::DeploymentSettings& s = ctx->settings();
    const std::optional<QString> base = MetaGraphService::baseFromSettings(s);
    // Three cases share this exit: the user refused, no code came, or the settings give no Graph
    // address. Only a refusal leaves a text in the error field; the other two leave it empty.
    if (!refusedBy.isEmpty() || code.isEmpty() || !base) {
        auto writing = outcome(Map{{CbK::status, CbK::errorStatus}, {CbK::error, refusedBy}});
        co_await writing;
        co_return callbackPage(200, kCallbackDone);
    }
    MetaGraphService graph(*base, ctx->http());
    // OAuth wants the same redirect_uri here as in the login request, character for character, so
    // a change to how this base is chosen or trimmed must also be made where the login address is
    // built. A base ending in "//" loses both slashes before callbackPath, which brings its own.
    QString back = s.value(platform::Setting::metaOAuthRedirectBase).trimmed();
    if (back.isEmpty()) back = s.value(platform::Setting::serverPublicUrl).trimmed();
    while (back.endsWith(QLatin1Char('/'))) back.chop(1);
    auto trading = graph.postForm(QStringLiteral("oauth/access_token"),
                                  {{QStringLiteral("client_id"), s.value(platform::Setting::metaAppId).trimmed()},
                                   {QStringLiteral("client_secret"), s.value(platform::Setting::metaAppSecret).trimmed()},
                                   {QStringLiteral("redirect_uri"), back + MetaOAuth::callbackPath},
                                   {QStringLiteral("code"), code}});
    const MetaGraphService::Reply traded = co_await trading;
    const QString userToken = callbackText(traded.json, QStringLiteral("access_token"));
    // A successful status without an access token is treated as a failure too, since each later
    // request needs that token.
    if (!traded.ok() || userToken.isEmpty()) {
        auto writing = outcome(Map{{CbK::status, CbK::errorStatus}, {CbK::error, QString()}});
        co_await writing;
        co_return callbackPage(200, kCallbackDone);
    }
    docdb::Array pages;
    Map pageTokens;
    // Shared by the two lists below, so a page that is both the user's own and assigned is offered
    // once.
    QSet<QString> seen;
    const MetaGraphService::Query pageFields{{QStringLiteral("fields"), QStringLiteral("id,name,access_token")}};
    auto accounts = graph.get(QStringLiteral("me/accounts"), pageFields, userToken);
    const MetaGraphService::Reply own = co_await accounts;
    // A failed answer is skipped instead of ending the login: the other list may still give pages.
    if (own.ok()) callbackCollect(Value(own.json), pages, pageTokens, seen);
    auto assigned = graph.get(QStringLiteral("me/assigned_pages"), pageFields, userToken);
    const MetaGraphService::Reply given = co_await assigned;
    if (given.ok()) callbackCollect(Value(given.json), pages, pageTokens, seen);
    docdb::Array businesses;
    // Businesses are asked only when neither list gave a page, so the session offers either pages
    // or businesses, not a mix.
    if (pages.empty()) {
        auto asking = graph.get(QStringLiteral("me/businesses"),
                                {{QStringLiteral("fields"),
                                  QStringLiteral("id,name,owned_pages{id,name,access_token},client_pages{id,name,access_token}")}},
                                userToken);
        const MetaGraphService::Reply found = co_await asking;
        const Value data = found.json.value(QStringLiteral("data"));
        if (found.ok() && data.isArray())
            for (const Value& b : data.toArray()) {
                if (!b.isMap()) continue;
                const Map business = b.toMap();
                docdb::Array its;
                // A fresh set for each business: a page both owned and client appears once within
                // it, yet may appear again under another business. pageTokens is common to them
                // all, keyed by page id.
                QSet<QString> itsSeen;
                callbackCollect(business.value(QStringLiteral("owned_pages")), its, pageTokens, itsSeen);
                callbackCollect(business.value(QStringLiteral("client_pages")), its, pageTokens, itsSeen);
                // A business with no usable page would be a choice leading nowhere, so it is left
                // out.
                if (its.empty()) continue;
                businesses.push_back(Map{{QStringLiteral("id"), callbackText(business, QStringLiteral("id"))},
                                         {QStringLiteral("name"), callbackText(business, QStringLiteral("name"))},
                                         {CbK::pages, its}});
            }
    }
    // Leaves before the token document is written, so a login that found nothing stores no user
    // token.
    if (pages.empty() && businesses.empty()) {
        auto writing = outcome(Map{{CbK::status, CbK::errorStatus}, {CbK::error, CbK::noPagesFound}});
        co_await writing;
        co_return callbackPage(200, kCallbackDone);
    }
    // The tokens first, out of every device's reach, so a choice never finds them missing.
    Map kept{{CbT::uid, session.value(CbK::uid)},
             {CbT::boutiqueId, session.value(CbK::boutiqueId)},
             {CbT::userToken, userToken},
             {CbT::pageTokens, pageTokens},
             {CbT::createdAt, created}};
    auto keeping = tokenRef.set(kept);
    co_await keeping;
    // This write ends the pending state: a later visit with the same state then gets the 409
    // answer. Two direct pages give selectPage with two entries; none, but one business holding
    // pages, gives selectBusiness.
    Map fields = pages.empty() ? Map{{CbK::status, CbK::selectBusiness}, {CbK::businesses, businesses}}
                               : Map{{CbK::status, CbK::selectPage}, {CbK::pages, pages}};
    auto writing = outcome(fields);
    co_await writing;
    co_return callbackPage(200, kCallbackDone);
}

// Takes its arguments by value because the coroutine outlives the route handler that starts it;
// references would dangle after the first suspension. The reply is sent after the try block, so
// success and a caught exception both answer through the same single call.
QCoro::Task<void> callbackRespond(std::shared_ptr<BackendContext> ctx, HttpRequest req, HttpListener::Respond reply) {
    HttpResponse out;
    try {
        auto serving = callbackServe(ctx, std::move(req));
        out = co_await serving;
    } catch (const std::exception& e) {
        // Never the request: its address holds the login's code.
        qWarning("backend: a Meta login could not be finished: %s", e.what());
        out = callbackPage(500, kCallbackExpired);
    }
    reply(out);
}
}  // namespace

void registerMetaOAuthCallback(HttpListener& http, std::shared_ptr<BackendContext> ctx) {
    // The task is dropped here: a QCoro task starts at once and goes on by itself, with the
    // listener answered through reply. Holding ctx in the handler keeps the context alive as long
    // as the route.
    http.route(QByteArrayLiteral("GET"), MetaOAuth::callbackPath,
               [ctx](HttpRequest r, HttpListener::Respond reply) { callbackRespond(ctx, std::move(r), std::move(reply)); });
}

}  // namespace backend
