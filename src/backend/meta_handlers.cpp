/*
 * Answers the back end's Meta calls: connecting a shop to a Facebook page, testing and posting to
 * that page, and linking and posting to its Instagram account. metaCallable picks a handler by
 * name, and no handler acts for a shop before metaShopFor has accepted the caller. What lasts
 * between calls is in the database: a login session and its tokens, both filed under the login's
 * state, and one settings document per shop. Handlers that reach the Graph API read those
 * settings, get a page token through metaPageToken, send the request and turn the reply into a
 * result map with tokens scrubbed from error texts. The login must be started before it is
 * finalized, and metaInstagramDiscover must have stored an account before metaInstagramTest or
 * metaInstagramPublish can work.
 */
#include "backend/meta_handlers.h"

#include "backend/meta_graph_service.h"
#include "backend/produit_ai_creation.h"
#include "foundation/record_fields.h"
#include "meta/facebook_carousel_result.h"
#include "meta/instagram_connection_result.h"
#include "meta/instagram_publish_result.h"
#include "meta/meta_callable_keys.h"
#include "meta/meta_oauth_session_keys.h"
#include "platform/meta_settings.h"
#include "platform/server_deployment_settings.h"
#include "session/utilisateur_keys.h"
#include "social/social_commerce_settings_keys.h"

#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

using docdb::Map;
using docdb::Value;

namespace backend {

namespace {
namespace McbK = MetaCallableKeys;
namespace MsK = MetaOAuthSessionKeys;
namespace MtK = MetaUserTokenKeys;
namespace ScK = SocialCommerceSettingsKeys;

// A missing field, one with no text form and one holding only blanks all come out as the empty
// string, so the callers need a single isEmpty() test for "not there".
QString metaText(const Map& m, const QString& key) { return records::textForm(m.value(key)).value_or(QString()).trimmed(); }
// These ids become document names and Graph path segments. A slash would split one segment into
// two: "12/feed" would name something other than page "12".
bool metaUsableId(const QString& id) { return !id.isEmpty() && !id.contains(QLatin1Char('/')); }
ApiAnswer metaDenied(const QString& why) { return callableError(403, QStringLiteral("permission-denied"), why); }

// The shop the request names, when the caller may manage its social networks.
struct MetaShop {
    // When this is set the handler must return it and stop. The id is filled in either way, so a
    // non-empty id does not mean that access was granted.
    std::optional<ApiAnswer> refusal;
    QString id;
};
// Three checks in order: the right to manage social networks, the shop's place in the caller's
// enterprise, then the tie of a code user to one shop. The first failure decides the answer, so a
// caller without the right is not told whether the shop exists.
QCoro::Task<MetaShop> metaShopFor(std::shared_ptr<BackendContext> ctx, Caller caller, QString boutiqueId) {
    MetaShop out;
    out.id = boutiqueId.trimmed();
    QCoro::Task<bool> may = callerMay(ctx, caller.record, caller.entrepriseId, UserAction::gererReseaux);
    if (!co_await may) {
        out.refusal = metaDenied(QStringLiteral("The caller may not manage the social networks."));
        co_return out;
    }
    QCoro::Task<std::optional<Map>> reading = callersShop(ctx, caller.entrepriseId, out.id);
    const std::optional<Map> shop = co_await reading;
    if (!shop) {
        out.refusal = metaDenied(QStringLiteral("No such shop in the caller's enterprise."));
        co_return out;
    }
    // A user bound to a shop by a personal code keeps to that shop.
    const QString code = metaText(caller.record, UtilisateurKeys::code);
    const Value* own = caller.record.findPath(UtilisateurKeys::boutiqueId);
    // With a code, the bound shop must equal the requested one: a user with a code bound to "s1"
    // who asks for "s2" is refused, and so is one with a code and no bound shop. Without a code
    // this test is skipped, and the enterprise check above is enough.
    if (!code.isEmpty() && (!own || records::textForm(*own).value_or(QString()) != out.id))
        out.refusal = metaDenied(QStringLiteral("The caller works in another shop."));
    co_return out;
}

docdb::DocumentReference metaSettingsDoc(const std::shared_ptr<BackendContext>& ctx, const QString& shop) {
    return ctx->db().collection(ScK::collection).doc(shop);
}
// A shop with no settings document yet reads as an empty map. The handlers then see empty ids and
// tokens and answer "not connected" without a special case.
QCoro::Task<Map> metaSettingsOf(std::shared_ptr<BackendContext> ctx, QString shop) {
    auto reading = metaSettingsDoc(ctx, shop).get();
    const docdb::DocumentSnapshot snap = co_await reading;
    co_return snap.exists() ? snap.data() : Map{};
}

// The service holds the context's HTTP client by reference, so it must not outlive the context.
// The handlers keep both in the same coroutine, where their own shared pointer keeps the context
// alive across each wait.
std::optional<MetaGraphService> metaGraph(const std::shared_ptr<BackendContext>& ctx) {
    const std::optional<QString> base = MetaGraphService::baseFromSettings(ctx->settings());
    if (!base) return std::nullopt;
    return MetaGraphService(*base, ctx->http());
}
ApiAnswer metaNotConfigured() {
    ApiAnswer a = callableError(412, QStringLiteral("failed-precondition"), QStringLiteral("This deployment has no Meta Graph API host."));
    // The device says so in its own words.
    Map error = a.body.value(QStringLiteral("error")).toMap();
    // toMap() was copied into a local, so changing it leaves the answer untouched until the map is
    // put back under "error" below. The reason in the details is what sets this 412 apart from the
    // others, such as an expired login session.
    error.insert(QStringLiteral("details"), Map{{McbK::reason, McbK::notConfigured}});
    a.body.insert(QStringLiteral("error"), error);
    return a;
}

// The page's tokens as the shop's settings hold them.
struct MetaTokens {
    // Either token may be empty. The page token is the cached one, and metaPageToken may come back
    // with a different one, which then has to be added to the secrets separately.
    QString page;
    QString user;
    QStringList all() const { return {page, user}; }
};
MetaTokens metaTokensOf(const Map& settings) { return {metaText(settings, ScK::facebookPageAccessToken), metaText(settings, ScK::metaFacebookUserAccessToken)}; }
// A stored page and a token to reach it with.
bool metaFacebookConnected(const Map& settings, const MetaTokens& tokens) {
    // One token is enough: a page id with only a user token counts as connected, because the page
    // token can be asked for with it. A page id with neither token does not, and nor do tokens
    // without a page id.
    return !metaText(settings, ScK::facebookPageId).isEmpty() && !(tokens.page.isEmpty() && tokens.user.isEmpty());
}
// The page's own token: asked with the user token first, the cached page token next.
QCoro::Task<std::optional<QString>> metaPageToken(MetaGraphService& graph, const QString& pageId, const MetaTokens& tokens) {
    // The user token is passed twice, as the general access token and as the user token, with the
    // cached page token between them. This is no coroutine itself: the texts are copied into the
    // task by the call, but the service must stay alive until the task has finished.
    return graph.resolvePageAccessToken(pageId, tokens.user, tokens.page, tokens.user);
}

// For places that search or forward the text directly: no error text becomes an empty string.
// metaErrorOf keeps that case apart as "none", so that a result can go without a detail.
QString metaErrorOr(const MetaGraphService::Reply& r, const QStringList& secrets) {
    return MetaGraphService::scrubbed(MetaGraphService::errorText(r.body).value_or(QString()), secrets);
}
std::optional<QString> metaErrorOf(const MetaGraphService::Reply& r, const QStringList& secrets) {
    const std::optional<QString> e = MetaGraphService::errorText(r.body);
    if (!e) return std::nullopt;
    return MetaGraphService::scrubbed(*e, secrets);
}

// A newly found page token replaces the cached one; its marker goes with it.
QCoro::Task<void> metaCachePageToken(std::shared_ptr<BackendContext> ctx, QString shop, QString token, Map extra = {}) {
    // The caller's extra fields share this write, so a new token and, say, a newly found Instagram
    // account are stored together or not at all. The three inserts come after them and win over
    // the same keys in extra.
    extra.insert(ScK::facebookPageAccessToken, token);
    extra.insert(ScK::facebookPageAccessTokenSet, true);
    extra.insert(ScK::updatedAt, docdb::FieldValue::serverTimestamp());
    // The write merges: fields not named here, such as the page id and the user token, stay as
    // they were.
    auto writing = metaSettingsDoc(ctx, shop).set(extra, docdb::SetOptions{true, std::nullopt});
    co_await writing;
}

// Two random UUIDs of 32 hex digits each give 64 characters. The value names the session document
// and comes back from the login as its state, so it has to be hard to guess, and having no slash
// it passes metaUsableId.
QString metaRandomState() { return QUuid::createUuid().toString(QUuid::Id128) + QUuid::createUuid().toString(QUuid::Id128); }

qint64 metaCreatedMs(const Map& m, const QString& key) {
    const Value v = m.value(key);
    // A missing or malformed time counts as the start of 1970. The session's age is then decades,
    // so finalizeMetaFacebookOAuth treats it as expired rather than as new.
    return v.isTimestamp() ? v.toTimestamp().toMillis() : 0;
}

// The page ids and names the session offered, in "pages" or under a business.
std::optional<QString> metaOfferedPageName(const Map& session, const QString& pageId) {
    // The result has two kinds of emptiness: none means the page is not in the list, while an
    // empty text means it is there without a name. Callers must test the optional, not the text.
    auto inList = [&](const Value& list) -> std::optional<QString> {
        if (!list.isArray()) return std::nullopt;
        for (const Value& p : list.toArray())
            if (p.isMap() && metaText(p.toMap(), MsK::pageId) == pageId) return metaText(p.toMap(), MsK::pageName);
        return std::nullopt;
    };
    // The direct list comes first, so a page that appears both there and under a business takes
    // its name from the direct list.
    if (std::optional<QString> n = inList(session.value(MsK::pages))) return n;
    const Value businesses = session.value(MsK::businesses);
    if (businesses.isArray())
        for (const Value& b : businesses.toArray())
            if (b.isMap())
                if (std::optional<QString> n = inList(b.toMap().value(MsK::pages))) return n;
    return std::nullopt;
}
}  // namespace

// Prepares a login: checks the shop and the deployment's settings, stores a pending session under
// a fresh state, and returns that state with the address of the login dialog. No request goes to
// Meta from here.
QCoro::Task<ApiAnswer> startMetaFacebookOAuth(std::shared_ptr<BackendContext> ctx, Caller caller, Map request) {
    QCoro::Task<MetaShop> checking = metaShopFor(ctx, caller, metaText(request, McbK::boutiqueId));
    const MetaShop shop = co_await checking;
    if (shop.refusal) co_return *shop.refusal;
    const platform::DeploymentSettings& s = ctx->settings();
    QString dialog = s.value(platform::Setting::metaLoginDialogHost).trimmed();
    QString back = s.value(platform::Setting::metaOAuthRedirectBase).trimmed();
    // The redirect base is optional and falls back to the server's public address. Trailing
    // slashes are then cut from both roots, so "host//" becomes "host" and the paths appended
    // below do not start with a doubled slash.
    if (back.isEmpty()) back = s.value(platform::Setting::serverPublicUrl).trimmed();
    while (dialog.endsWith(QLatin1Char('/'))) dialog.chop(1);
    while (back.endsWith(QLatin1Char('/'))) back.chop(1);
    const QString appId = s.value(platform::Setting::metaAppId).trimmed();
    // Without a login of its own the deployment offers no address; the device says it cannot start.
    if (dialog.isEmpty() || back.isEmpty() || appId.isEmpty() || s.value(platform::Setting::metaAppSecret).trimmed().isEmpty() ||
        !MetaGraphService::baseFromSettings(s))
        co_return callableResult(Map{});
    const QString state = metaRandomState();
    // The session fixes the user and the shop now. Finalizing reads both from here, so the shop
    // cannot be swapped between the two calls. The creation time comes from the same context clock
    // that later measures the session's age.
    Map session{{MsK::uid, caller.uid}, {MsK::boutiqueId, shop.id}, {MsK::status, MsK::pending}, {MsK::createdAt, Value(ctx->clock().now())}};
    // Stored before the address is handed out, so that the session already exists when the user
    // comes back from the dialog.
    auto writing = ctx->db().collection(MsK::collection).doc(state).set(session);
    co_await writing;
    QUrl url(dialog + QStringLiteral("/v18.0/dialog/oauth"));
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("client_id"), appId);
    // QUrlQuery expects its values to be encoded already where they hold delimiters. Encoding the
    // whole address turns ":" into "%3A" and "/" into "%2F", and keeps an "&" or "#" in it from
    // cutting the query short.
    q.addQueryItem(QStringLiteral("redirect_uri"), QString::fromUtf8(QUrl::toPercentEncoding(back + MetaOAuth::callbackPath)));
    q.addQueryItem(QStringLiteral("state"), state);
    q.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    // The posting and reading rights on pages are the two that userCanManagePosts looks for before
    // a carousel is posted. Leaving one out here would make metaPublishCarousel refuse with the
    // missing permission message.
    q.addQueryItem(QStringLiteral("scope"), QString::fromUtf8(QUrl::toPercentEncoding(QStringLiteral(
                                                "pages_show_list,pages_manage_posts,pages_read_engagement,business_management,"
                                                "instagram_basic,instagram_content_publish"))));
    url.setQuery(q);
    co_return callableResult(Map{{McbK::state, state}, {McbK::authUrl, url.toString(QUrl::FullyEncoded)}});
}

// Ends a login by moving its tokens into the shop's settings for the one page the user picked. The
// checks run from the session outwards: it exists, it belongs to the caller, it is young enough,
// the shop is still allowed, and the page was among those offered.
QCoro::Task<ApiAnswer> finalizeMetaFacebookOAuth(std::shared_ptr<BackendContext> ctx, Caller caller, Map request) {
    const QString state = metaText(request, McbK::state);
    const QString pageId = metaText(request, McbK::pageId);
    if (!metaUsableId(state) || !metaUsableId(pageId))
        co_return callableError(400, QStringLiteral("invalid-argument"), QStringLiteral("A session and a page are needed."));
    docdb::Database db = ctx->db();
    const docdb::DocumentReference sessionRef = db.collection(MsK::collection).doc(state);
    // Session and tokens are two documents with the same id in different collections. Both must be
    // removed on expiry, while after a success only the tokens go.
    const docdb::DocumentReference tokenRef = db.collection(MtK::collection).doc(state);
    auto readingSession = sessionRef.get();
    const docdb::DocumentSnapshot sessionSnap = co_await readingSession;
    if (!sessionSnap.exists()) co_return callableError(404, QStringLiteral("not-found"), QStringLiteral("No such login session."));
    const Map session = sessionSnap.data();
    // Ownership is checked before age, because the expiry branch deletes documents: a call by
    // another user must not be able to remove this login.
    if (metaText(session, MsK::uid) != caller.uid) co_return metaDenied(QStringLiteral("The login session is another user's."));
    // An age exactly equal to the limit still passes; one millisecond more does not. The cleanup
    // happens only when someone tries to finalize the old session.
    if (ctx->clock().nowMs() - metaCreatedMs(session, MsK::createdAt) > MetaOAuth::kSessionLifeMs) {
        auto removingSession = sessionRef.remove();
        co_await removingSession;
        auto removingToken = tokenRef.remove();
        co_await removingToken;
        co_return callableError(412, QStringLiteral("failed-precondition"), QStringLiteral("The login session has expired."));
    }
    // The shop comes from the session, not from the request, and the caller's rights are checked
    // again because they may have changed since the login began.
    QCoro::Task<MetaShop> checking = metaShopFor(ctx, caller, metaText(session, MsK::boutiqueId));
    const MetaShop shop = co_await checking;
    if (shop.refusal) co_return *shop.refusal;
    const std::optional<QString> offeredName = metaOfferedPageName(session, pageId);
    // Only pages listed in the session are accepted, so a page id typed into the request cannot be
    // bound to the shop.
    if (!offeredName) co_return callableError(400, QStringLiteral("invalid-argument"), QStringLiteral("The page was not offered by this login."));
    auto readingToken = tokenRef.get();
    const docdb::DocumentSnapshot tokenSnap = co_await readingToken;
    // A missing token document is read as an empty map, which leads to the "no token" answer below
    // instead of a separate error.
    const Map kept = tokenSnap.exists() ? tokenSnap.data() : Map{};
    const QString userToken = metaText(kept, MtK::userToken);
    const Value pageTokens = kept.value(MtK::pageTokens);
    QString pageToken = pageTokens.isMap() ? metaText(pageTokens.toMap(), pageId) : QString();
    // The Graph API is asked only if the login kept no token for this page but did keep a user
    // token. A kept page token therefore lets the login finish even when no Graph host is set.
    if (pageToken.isEmpty() && !userToken.isEmpty()) {
        std::optional<MetaGraphService> graph = metaGraph(ctx);
        if (!graph) co_return metaNotConfigured();
        auto resolving = graph->resolvePageAccessToken(pageId, userToken, QString(), userToken);
        pageToken = (co_await resolving).value_or(QString());
    }
    // A user token alone is enough to go on, since metaPageToken can look for the page's token
    // with it at the next use. Only when both are missing is there nothing to connect with.
    if (pageToken.isEmpty() && userToken.isEmpty())
        co_return callableError(412, QStringLiteral("failed-precondition"), QStringLiteral("The login found no token for this page."));
    Map fields{{ScK::facebookPageId, pageId},
               {ScK::facebookPageName, offeredName->isEmpty() ? pageId : *offeredName},
               {ScK::facebookOauthConnectedAt, docdb::FieldValue::serverTimestamp()},
               {ScK::updatedAt, docdb::FieldValue::serverTimestamp()}};
    // An empty token deletes the stored field instead of being left out of the write. With a
    // merging write, leaving it out would keep the token of an earlier connection beside the new
    // page. Each "set" marker is written with its token so the two agree.
    fields.insert(ScK::metaFacebookUserAccessToken, userToken.isEmpty() ? docdb::FieldValue::deleteField() : Value(userToken));
    fields.insert(ScK::metaFacebookUserAccessTokenSet, !userToken.isEmpty());
    fields.insert(ScK::facebookPageAccessToken, pageToken.isEmpty() ? docdb::FieldValue::deleteField() : Value(pageToken));
    fields.insert(ScK::facebookPageAccessTokenSet, !pageToken.isEmpty());
    // The settings are written first and the login's token document is removed after. If this
    // write fails, the tokens are still there and the user can finalize again without a new login.
    auto writing = metaSettingsDoc(ctx, shop.id).set(fields, docdb::SetOptions{true, std::nullopt});
    // Once this has finished the connection is in force; the steps after it only tidy up the
    // login.
    co_await writing;
    // Used once: the user token now lives in the shop's settings only.
    auto removingToken = tokenRef.remove();
    co_await removingToken;
    // The session document stays, marked as a success, while its tokens are gone. A second
    // finalize with the same state would find neither token and get the 412 answer above.
    auto marking = sessionRef.set(Map{{MsK::status, MsK::success}}, docdb::SetOptions{true, std::nullopt});
    co_await marking;
    co_return callableResult(Map{{McbK::ok, true}});
}

QCoro::Task<ApiAnswer> clearMetaFacebookConnection(std::shared_ptr<BackendContext> ctx, Caller caller, Map request) {
    QCoro::Task<MetaShop> checking = metaShopFor(ctx, caller, metaText(request, McbK::boutiqueId));
    const MetaShop shop = co_await checking;
    if (shop.refusal) co_return *shop.refusal;
    Map fields;
    // Page, tokens, markers, business and Instagram fields go in one write, so no handler can read
    // a half-cleared connection. A new connection field in the settings has to be added to this
    // list, or it will survive the disconnection.
    for (const QString& k : {ScK::facebookPageId, ScK::facebookPageName, ScK::facebookPageAccessToken, ScK::metaFacebookUserAccessToken,
                             ScK::facebookPageAccessTokenSet, ScK::metaFacebookUserAccessTokenSet, ScK::metaBusinessId,
                             ScK::metaBusinessName, ScK::instagramBusinessAccountId, ScK::instagramUsername, ScK::facebookOauthConnectedAt})
        fields.insert(k, docdb::FieldValue::deleteField());
    fields.insert(ScK::updatedAt, docdb::FieldValue::serverTimestamp());
    // The merge keeps the shop's other social settings; without it the whole document would be
    // replaced. The delete markers also rely on it.
    auto writing = metaSettingsDoc(ctx, shop.id).set(fields, docdb::SetOptions{true, std::nullopt});
    co_await writing;
    co_return callableResult(Map{{McbK::ok, true}});
}

// Proves that a page can be reached by reading its name with its own token. Nothing is stored: a
// page token found here is used for this one request and is not cached.
QCoro::Task<ApiAnswer> metaTestPageAccess(std::shared_ptr<BackendContext> ctx, Caller caller, Map request) {
    QCoro::Task<MetaShop> checking = metaShopFor(ctx, caller, metaText(request, McbK::boutiqueId));
    const MetaShop shop = co_await checking;
    if (shop.refusal) co_return *shop.refusal;
    std::optional<MetaGraphService> graph = metaGraph(ctx);
    if (!graph) co_return metaNotConfigured();
    auto reading = metaSettingsOf(ctx, shop.id);
    const Map settings = co_await reading;
    const MetaTokens tokens = metaTokensOf(settings);
    using R = FacebookCarouselResult;
    if (!metaFacebookConnected(settings, tokens))
        co_return callableResult(R::refused(QStringLiteral("social_facebook_carousel_token_required")).toMap());
    // The page tested is the one in the request, not the stored one. The settings only supply the
    // tokens and show that a connection exists.
    const QString pageId = metaText(request, McbK::pageId);
    if (!metaUsableId(pageId)) co_return callableResult(R::refused(QStringLiteral("social_facebook_carousel_page_required")).toMap());
    auto resolving = metaPageToken(*graph, pageId, tokens);
    const std::optional<QString> token = co_await resolving;
    if (!token) co_return callableResult(R::refused(QStringLiteral("social_facebook_carousel_page_token_failed")).toMap());
    auto asking = graph->get(pageId, {{QStringLiteral("fields"), QStringLiteral("name")}}, *token);
    const MetaGraphService::Reply r = co_await asking;
    // The token used may be newer than both stored ones, so it joins the list. Without it an error
    // that echoed it would pass through unscrubbed.
    const QStringList secrets = tokens.all() << *token;
    if (!r.ok()) co_return callableResult(R::refused(QStringLiteral("social_facebook_carousel_page_test_failed"), metaErrorOf(r, secrets)).toMap());
    R ok;
    ok.ok = true;
    ok.messageKey = QStringLiteral("social_facebook_carousel_page_test_ok");
    const QString name = metaText(r.json, QStringLiteral("name"));
    // The message names the page, with the id standing in when the reply has no name.
    ok.params.insert(QStringLiteral("page"), name.isEmpty() ? pageId : name);
    co_return callableResult(ok.toMap());
}

// Posts 2 to 10 slides as one carousel on the page's feed. Cheap checks come first, then the token
// and the posting right, then the post itself with at most one retry. Problems with the input or
// the Graph API come back as a refused result with a message key, not as a callable error.
QCoro::Task<ApiAnswer> metaPublishCarousel(std::shared_ptr<BackendContext> ctx, Caller caller, Map request) {
    QCoro::Task<MetaShop> checking = metaShopFor(ctx, caller, metaText(request, McbK::boutiqueId));
    const MetaShop shop = co_await checking;
    if (shop.refusal) co_return *shop.refusal;
    using R = FacebookCarouselResult;
    const Value slidesValue = request.value(McbK::slides);
    // A missing or malformed list becomes an empty one, so it falls under the minimum check: 0 or
    // 1 slides are too few, 2 and 10 pass, 11 are too many.
    const docdb::Array slides = slidesValue.isArray() ? slidesValue.toArray() : docdb::Array{};
    if (slides.size() < 2) co_return callableResult(R::refused(QStringLiteral("social_facebook_carousel_min_products")).toMap());
    if (slides.size() > 10) co_return callableResult(R::refused(QStringLiteral("social_facebook_carousel_max_products")).toMap());
    std::optional<MetaGraphService> graph = metaGraph(ctx);
    if (!graph) co_return metaNotConfigured();
    auto reading = metaSettingsOf(ctx, shop.id);
    const Map settings = co_await reading;
    const MetaTokens tokens = metaTokensOf(settings);
    if (!metaFacebookConnected(settings, tokens))
        co_return callableResult(R::refused(QStringLiteral("social_facebook_carousel_token_required")).toMap());
    const QString pageId = metaText(request, McbK::pageId);
    if (!metaUsableId(pageId)) co_return callableResult(R::refused(QStringLiteral("social_facebook_carousel_page_required")).toMap());
    // Declared outside the try block so that the catch branch can scrub with it. Each new token
    // must be added as soon as it is known, before a later step can throw.
    QStringList secrets = tokens.all();
    try {
        auto resolving = metaPageToken(*graph, pageId, tokens);
        const std::optional<QString> token = co_await resolving;
        if (!token) co_return callableResult(R::refused(QStringLiteral("social_facebook_carousel_page_token_failed")).toMap());
        secrets << *token;
        // The rights belong to the user token, so without one there is nothing to ask. The post is
        // then tried anyway, and a missing right shows up in the error text checked further down.
        if (!tokens.user.isEmpty()) {
            auto permitted = graph->userCanManagePosts(tokens.user);
            if (!co_await permitted) co_return callableResult(R::refused(QStringLiteral("social_facebook_carousel_missing_post_permission")).toMap());
        }
        // Builds the post from the request each time it is called, so that the second attempt
        // differs from the first only by the missing button. A slide that is not a map still gives
        // a child with empty texts, which keeps the number of children equal to the number of
        // slides.
        auto body = [&](bool withCta) {
            docdb::Array children;
            for (const Value& v : slides) {
                const Map s = v.isMap() ? v.toMap() : Map{};
                Map child{{QStringLiteral("link"), metaText(s, McbK::slideLink)},
                          {QStringLiteral("name"), metaText(s, McbK::slideName)},
                          {QStringLiteral("description"), metaText(s, McbK::slideDescription)},
                          {QStringLiteral("picture"), metaText(s, McbK::slidePicture)}};
                if (withCta)
                    child.insert(QStringLiteral("call_to_action"),
                                 Map{{QStringLiteral("type"), QStringLiteral("ORDER_NOW")},
                                     {QStringLiteral("value"), Map{{QStringLiteral("link"), metaText(s, McbK::slideLink)}}}});
                children.push_back(child);
            }
            return Map{{QStringLiteral("message"), metaText(request, McbK::message)},
                       {QStringLiteral("link"), metaText(request, McbK::link)},
                       {QStringLiteral("child_attachments"), children},
                       {QStringLiteral("multi_share_optimized"), true}};
        };
        auto posting = graph->postJson(pageId + QStringLiteral("/feed"), body(true), *token);
        MetaGraphService::Reply r = co_await posting;
        if (!r.ok()) {
            // Lower case is used for this search only, so that "Call to action" and
            // "CALL_TO_ACTION" are both found. The text shown to the user is read again below with
            // its own spelling.
            const QString said = metaErrorOr(r, secrets).toLower();
            if (said.contains(QLatin1String("call_to_action")) || said.contains(QLatin1String("call to action"))) {
                auto again = graph->postJson(pageId + QStringLiteral("/feed"), body(false), *token);
                // The second reply takes the place of the first, so the success and failure
                // handling below judges the last attempt. Other errors are not retried, which
                // avoids sending a post again for reasons the button has nothing to do with.
                r = co_await again;
            }
        }
        if (!r.ok()) {
            const QString said = metaErrorOr(r, secrets);
            // A refusal that names one of the two page rights gets the permission message, so the
            // user is told to grant it rather than just to try again. The scrubbed text goes along
            // in both cases.
            const bool permission = said.contains(QLatin1String("pages_manage_posts")) || said.contains(QLatin1String("pages_read_engagement"));
            co_return callableResult(R::refused(permission ? QStringLiteral("social_facebook_carousel_missing_post_permission")
                                                           : QStringLiteral("social_facebook_carousel_publish_failed"),
                                                said)
                                         .toMap());
        }
        // Written only after a successful post, and only if the token differs from the cached one.
        // When the cached token is still the right one, the settings document is not touched.
        if (*token != tokens.page) {
            auto caching = metaCachePageToken(ctx, shop.id, *token);
            co_await caching;
        }
        R ok;
        ok.ok = true;
        ok.messageKey = QStringLiteral("social_facebook_carousel_published");
        ok.postId = metaText(r.json, QStringLiteral("id"));
        ok.params.insert(QStringLiteral("count"), QString::number(slides.size()));
        co_return callableResult(ok.toMap());
    } catch (const std::exception& e) {
        // co_await is not allowed inside a handler, so this branch can only build an answer. The
        // exception's text is scrubbed as well, since it may quote parts of the failed request.
        co_return callableResult(
            R::refused(QStringLiteral("social_facebook_carousel_publish_failed"), MetaGraphService::scrubbed(QString::fromUtf8(e.what()), secrets)).toMap());
    }
}

// Asks the connected page which Instagram business account belongs to it and stores the account's
// id and name. Unlike the carousel, this uses the page in the settings, so a Facebook connection
// must come first.
QCoro::Task<ApiAnswer> metaInstagramDiscover(std::shared_ptr<BackendContext> ctx, Caller caller, Map request) {
    QCoro::Task<MetaShop> checking = metaShopFor(ctx, caller, metaText(request, McbK::boutiqueId));
    const MetaShop shop = co_await checking;
    if (shop.refusal) co_return *shop.refusal;
    using R = InstagramConnectionResult;
    std::optional<MetaGraphService> graph = metaGraph(ctx);
    if (!graph) co_return metaNotConfigured();
    auto reading = metaSettingsOf(ctx, shop.id);
    const Map settings = co_await reading;
    const QString pageId = metaText(settings, ScK::facebookPageId);
    if (!metaUsableId(pageId)) co_return callableResult(R::refused(QStringLiteral("meta_instagram_facebook_required")).toMap());
    const MetaTokens tokens = metaTokensOf(settings);
    QStringList secrets = tokens.all();
    try {
        auto resolving = metaPageToken(*graph, pageId, tokens);
        const std::optional<QString> token = co_await resolving;
        if (!token) co_return callableResult(R::refused(QStringLiteral("meta_instagram_page_token_failed")).toMap());
        secrets << *token;
        // The braces ask for the linked account's own fields, so the id and the user name arrive
        // in a single request.
        auto asking = graph->get(pageId, {{QStringLiteral("fields"), QStringLiteral("instagram_business_account{id,username}")}}, *token);
        const MetaGraphService::Reply r = co_await asking;
        if (!r.ok()) co_return callableResult(R::refused(QStringLiteral("meta_instagram_discover_failed"), metaErrorOf(r, secrets)).toMap());
        const Value account = r.json.value(QStringLiteral("instagram_business_account"));
        const QString accountId = account.isMap() ? metaText(account.toMap(), QStringLiteral("id")) : QString();
        // A page without a linked account answers with success but lacks this object. It gets its
        // own message, because the cure is to link an account, not to try again.
        if (accountId.isEmpty()) co_return callableResult(R::refused(QStringLiteral("meta_instagram_no_account")).toMap());
        const QString username = metaText(account.toMap(), QStringLiteral("username"));
        Map fields{{ScK::instagramBusinessAccountId, accountId}, {ScK::updatedAt, docdb::FieldValue::serverTimestamp()}};
        // The user name is optional: without it the account is still stored, and the id stands in
        // for the name in the message below.
        if (!username.isEmpty()) fields.insert(ScK::instagramUsername, username);
        // Both branches store the same account fields in one write. The first adds the new page
        // token to them; the second leaves the cached token alone.
        if (*token != tokens.page) {
            auto caching = metaCachePageToken(ctx, shop.id, *token, fields);
            co_await caching;
        } else {
            auto writing = metaSettingsDoc(ctx, shop.id).set(fields, docdb::SetOptions{true, std::nullopt});
            co_await writing;
        }
        R ok;
        ok.ok = true;
        ok.messageKey = QStringLiteral("meta_instagram_connected");
        if (!username.isEmpty()) ok.username = username;
        ok.accountId = accountId;
        ok.params.insert(QStringLiteral("account"), username.isEmpty() ? accountId : username);
        co_return callableResult(ok.toMap());
    } catch (const std::exception& e) {
        co_return callableResult(
            R::refused(QStringLiteral("meta_instagram_discover_failed"), MetaGraphService::scrubbed(QString::fromUtf8(e.what()), secrets)).toMap());
    }
}

// Checks that the stored Instagram account still answers. It reads only: neither a new page token
// nor a changed user name is saved.
QCoro::Task<ApiAnswer> metaInstagramTest(std::shared_ptr<BackendContext> ctx, Caller caller, Map request) {
    QCoro::Task<MetaShop> checking = metaShopFor(ctx, caller, metaText(request, McbK::boutiqueId));
    const MetaShop shop = co_await checking;
    if (shop.refusal) co_return *shop.refusal;
    using R = InstagramConnectionResult;
    std::optional<MetaGraphService> graph = metaGraph(ctx);
    if (!graph) co_return metaNotConfigured();
    auto reading = metaSettingsOf(ctx, shop.id);
    const Map settings = co_await reading;
    const QString pageId = metaText(settings, ScK::facebookPageId);
    const QString accountId = metaText(settings, ScK::instagramBusinessAccountId);
    if (!metaUsableId(pageId) || !metaUsableId(accountId)) co_return callableResult(R::refused(QStringLiteral("meta_instagram_not_connected")).toMap());
    const MetaTokens tokens = metaTokensOf(settings);
    auto resolving = metaPageToken(*graph, pageId, tokens);
    const std::optional<QString> token = co_await resolving;
    if (!token) co_return callableResult(R::refused(QStringLiteral("meta_instagram_page_token_failed")).toMap());
    auto asking = graph->get(accountId, {{QStringLiteral("fields"), QStringLiteral("username")}}, *token);
    const MetaGraphService::Reply r = co_await asking;
    // The failure shares its message key with metaInstagramDiscover, and the scrubbed error text
    // carries the difference.
    if (!r.ok())
        co_return callableResult(R::refused(QStringLiteral("meta_instagram_discover_failed"), metaErrorOf(r, tokens.all() << *token)).toMap());
    R ok;
    ok.ok = true;
    ok.messageKey = QStringLiteral("meta_instagram_connected");
    const QString answered = metaText(r.json, QStringLiteral("username"));
    const QString stored = metaText(settings, ScK::instagramUsername);
    // The name just received wins over the stored one, which may be out of date. If both are empty
    // the field stays unset instead of holding an empty text.
    if (!answered.isEmpty() || !stored.isEmpty()) ok.username = answered.isEmpty() ? stored : answered;
    ok.accountId = accountId;
    co_return callableResult(ok.toMap());
}

// Publishes one picture in two posts: the first creates a media container from the image address
// and caption, the second publishes that container by its id. The second must not be sent without
// the id from the first.
QCoro::Task<ApiAnswer> metaInstagramPublish(std::shared_ptr<BackendContext> ctx, Caller caller, Map request) {
    QCoro::Task<MetaShop> checking = metaShopFor(ctx, caller, metaText(request, McbK::boutiqueId));
    const MetaShop shop = co_await checking;
    if (shop.refusal) co_return *shop.refusal;
    using R = InstagramPublishResult;
    const QString imageUrl = metaText(request, McbK::imageUrl);
    // Meta fetches the picture itself, so it needs a web address: "http" also lets "https"
    // through, while a local path is refused. An address with "default.jpg" anywhere in it is
    // refused too. This comes before any database or network step.
    if (!imageUrl.startsWith(QLatin1String("http")) || imageUrl.contains(QLatin1String("default.jpg")))
        co_return callableResult(R::refused(QStringLiteral("meta_instagram_image_required")).toMap());
    std::optional<MetaGraphService> graph = metaGraph(ctx);
    if (!graph) co_return metaNotConfigured();
    auto reading = metaSettingsOf(ctx, shop.id);
    const Map settings = co_await reading;
    const QString pageId = metaText(settings, ScK::facebookPageId);
    const QString accountId = metaText(settings, ScK::instagramBusinessAccountId);
    if (!metaUsableId(pageId) || !metaUsableId(accountId)) co_return callableResult(R::refused(QStringLiteral("meta_instagram_not_connected")).toMap());
    const MetaTokens tokens = metaTokensOf(settings);
    QStringList secrets = tokens.all();
    try {
        auto resolving = metaPageToken(*graph, pageId, tokens);
        const std::optional<QString> token = co_await resolving;
        if (!token) co_return callableResult(R::refused(QStringLiteral("meta_instagram_page_token_failed")).toMap());
        secrets << *token;
        // Each post keeps its own failure text; an answer without an id has none.
        auto creating = graph->postJson(accountId + QStringLiteral("/media"),
                                        Map{{QStringLiteral("image_url"), imageUrl}, {QStringLiteral("caption"), metaText(request, McbK::caption)}},
                                        *token);
        const MetaGraphService::Reply container = co_await creating;
        const QString containerId = metaText(container.json, QStringLiteral("id"));
        // Failure is tested before the empty id: a failed reply usually has no id either, and
        // testing the id first would lose the error text.
        if (!container.ok()) co_return callableResult(R::refused(QStringLiteral("meta_instagram_publish_failed"), metaErrorOf(container, secrets)).toMap());
        if (containerId.isEmpty()) co_return callableResult(R::refused(QStringLiteral("meta_instagram_publish_failed")).toMap());
        auto publishing = graph->postJson(accountId + QStringLiteral("/media_publish"), Map{{QStringLiteral("creation_id"), containerId}}, *token);
        const MetaGraphService::Reply published = co_await publishing;
        const QString mediaId = metaText(published.json, QStringLiteral("id"));
        if (!published.ok()) co_return callableResult(R::refused(QStringLiteral("meta_instagram_publish_failed"), metaErrorOf(published, secrets)).toMap());
        // A reply with status 200 but no id is not reported as published, as there is no media id
        // to give back.
        if (mediaId.isEmpty()) co_return callableResult(R::refused(QStringLiteral("meta_instagram_publish_failed")).toMap());
        R ok;
        ok.ok = true;
        ok.messageKey = QStringLiteral("meta_instagram_published");
        ok.mediaId = mediaId;
        co_return callableResult(ok.toMap());
    } catch (const std::exception& e) {
        co_return callableResult(
            R::refused(QStringLiteral("meta_instagram_publish_failed"), MetaGraphService::scrubbed(QString::fromUtf8(e.what()), secrets)).toMap());
    }
}

// Fetches the page's details and its latest five posts and hands the reply back unread. Only the
// checks before the request give a refusal here; what the Graph API answers is left for the device
// to judge.
QCoro::Task<ApiAnswer> metaFetchPageInfo(std::shared_ptr<BackendContext> ctx, Caller caller, Map request) {
    QCoro::Task<MetaShop> checking = metaShopFor(ctx, caller, metaText(request, McbK::boutiqueId));
    const MetaShop shop = co_await checking;
    if (shop.refusal) co_return *shop.refusal;
    std::optional<MetaGraphService> graph = metaGraph(ctx);
    if (!graph) co_return metaNotConfigured();
    auto reading = metaSettingsOf(ctx, shop.id);
    const Map settings = co_await reading;
    const MetaTokens tokens = metaTokensOf(settings);
    // These answers are plain maps with a flag and a message key. The keys are fixed ASCII
    // literals, so Latin-1 conversion is enough.
    const auto refused = [](const char* key) { return callableResult(Map{{McbK::ok, false}, {McbK::messageKey, QString::fromLatin1(key)}}); };
    if (!metaFacebookConnected(settings, tokens))
        co_return refused("meta_facebook_page_info_connect_required");
    const QString pageId = metaText(request, McbK::pageId);
    if (!metaUsableId(pageId)) co_return refused("meta_facebook_page_info_connect_required");
    auto resolving = metaPageToken(*graph, pageId, tokens);
    const std::optional<QString> token = co_await resolving;
    if (!token || token->isEmpty()) co_return refused("social_facebook_carousel_page_token_failed");
    // Built once, on the first call, and shared by later ones. The Graph API takes the fields as
    // one comma-separated text, in which the posts entry carries its own limit and field list.
    static const QString fields = QStringList{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("about"), QStringLiteral("category"),
                                              QStringLiteral("link"), QStringLiteral("website"), QStringLiteral("username"),
                                              QStringLiteral("fan_count"), QStringLiteral("followers_count"),
                                              QStringLiteral("picture.type(large)"),
                                              QStringLiteral("posts.limit(5){id,message,created_time,permalink_url,full_picture}")}
                                      .join(QLatin1Char(','));
    auto asking = graph->get(pageId, {{QStringLiteral("fields"), fields}}, *token);
    const MetaGraphService::Reply r = co_await asking;
    // The body goes back as Facebook wrote it, but for any token it might echo.
    const QString body = MetaGraphService::scrubbed(QString::fromUtf8(r.body), tokens.all() << *token);
    // The status travels with the body even when the request failed: 200 with the page's data,
    // another code with Meta's error, or 0 when no reply came. The device has to look at it before
    // reading the body.
    co_return callableResult(Map{{McbK::status, r.status}, {McbK::body, body}});
}

// Maps a callable's name to its handler. None means that the name is not one of these, which
// differs from a handler that refuses. A QCoro task starts running when it is created, so calling
// this already begins the work, and the returned task must be awaited for its answer.
std::optional<QCoro::Task<ApiAnswer>> metaCallable(const QString& name, std::shared_ptr<BackendContext> ctx, Caller caller, Map request) {
    if (name == McbK::startOAuth) return startMetaFacebookOAuth(ctx, caller, request);
    if (name == McbK::finalizeOAuth) return finalizeMetaFacebookOAuth(ctx, caller, request);
    if (name == ScK::clearConnectionCallable) return clearMetaFacebookConnection(ctx, caller, request);
    if (name == McbK::testPageAccess) return metaTestPageAccess(ctx, caller, request);
    if (name == McbK::publishCarousel) return metaPublishCarousel(ctx, caller, request);
    if (name == McbK::instagramDiscover) return metaInstagramDiscover(ctx, caller, request);
    if (name == McbK::instagramTest) return metaInstagramTest(ctx, caller, request);
    if (name == McbK::instagramPublish) return metaInstagramPublish(ctx, caller, request);
    if (name == McbK::fetchPageInfo) return metaFetchPageInfo(ctx, caller, request);
    return std::nullopt;
}

}  // namespace backend
