#include "backend/backend_handlers.h"

#include "clock/clock.h"

namespace backend {

namespace {
// How long after a sign-in a password change or an account deletion is allowed, as on a device.
constexpr qint64 kRecentLoginSecs = 300;

ApiAnswer authFailure(const platform::AuthError& e) {
    const QString code = e.code();
    const bool unknownToken = code == QLatin1String(platform::AuthCode::InvalidIdToken) ||
                              code == QLatin1String(platform::AuthCode::IdTokenExpired) ||
                              code == QLatin1String(platform::AuthCode::SessionRevoked);
    return errorAnswer(unknownToken ? 401 : 400, code);
}

// A session's tokens: the id token for requests, the refresh token the device keeps.
ApiAnswer sessionAnswer(const BackendContext& ctx, const platform::AuthUser& user) {
    ApiAnswer a;
    a.body.insert(QStringLiteral("uid"), docdb::Value(user.uid));
    a.body.insert(QStringLiteral("email"), docdb::Value(user.email));
    a.body.insert(QStringLiteral("id_token"), docdb::Value(ctx.tokens().sign(user)));
    a.body.insert(QStringLiteral("expires_in"), docdb::Value(qint64(platform::IdTokenSigner::lifetimeSeconds)));
    a.body.insert(QStringLiteral("refresh_token"), docdb::Value(ctx.tokens().signRefresh(user)));
    return a;
}

struct Credentials {
    QString email;
    QString password;
    std::optional<ApiAnswer> error;
};
Credentials credentialsOf(const ApiRequest& req) {
    Credentials c;
    ParsedBody parsed = parseBody(req.body);
    if (parsed.error) {
        c.error = parsed.error;
        return c;
    }
    if (auto e = textField(parsed.map, QStringLiteral("email"), &c.error)) c.email = *e;
    if (auto p = textField(parsed.map, QStringLiteral("password"), &c.error)) c.password = *p;
    return c;
}

// The account a refresh token stands for, still there and not revoked since its sign-in.
struct Session {
    platform::AuthUser user;
    qint64 signedInAtSecs = 0;
};
Session sessionOf(const BackendContext& ctx, const docdb::Map& body) {
    const docdb::Value token = body.value(QStringLiteral("refresh_token"));
    if (!token.isString()) throw platform::AuthError(platform::AuthCode::InvalidIdToken);
    Session s;
    s.user = ctx.tokens().verifyRefresh(token.toString(), &s.signedInAtSecs);
    const auto account = ctx.auth->byUid(s.user.uid);
    if (!account) throw platform::AuthError(platform::AuthCode::UserNotFound);
    if (ctx.auth->isRevoked(s.user.uid, s.signedInAtSecs)) throw platform::AuthError(platform::AuthCode::SessionRevoked);
    s.user = *account;
    return s;
}

void requireRecent(const Session& s) {
    if (platform::clock().nowMs() / 1000 - s.signedInAtSecs > kRecentLoginSecs)
        throw platform::AuthError(platform::AuthCode::RequiresRecentLogin);
}


// The work is done in plain functions: gcc 12 mishandles temporaries in coroutine bodies.
ApiAnswer signIn(const BackendContext& ctx, const ApiRequest& req) {
    const Credentials c = credentialsOf(req);
    if (c.error) return *c.error;
    return sessionAnswer(ctx, ctx.auth->checkPassword(c.email, c.password));
}

ApiAnswer signUp(const BackendContext& ctx, const ApiRequest& req) {
    const Credentials c = credentialsOf(req);
    if (c.error) return *c.error;
    return sessionAnswer(ctx, ctx.auth->createAccount(c.email, c.password));
}

ApiAnswer token(const BackendContext& ctx, const ApiRequest& req) {
    ParsedBody parsed = parseBody(req.body);
    if (parsed.error) return *parsed.error;
    const Session s = sessionOf(ctx, parsed.map);
    ApiAnswer a;
    a.body.insert(QStringLiteral("id_token"), docdb::Value(ctx.tokens().sign(s.user)));
    a.body.insert(QStringLiteral("expires_in"), docdb::Value(qint64(platform::IdTokenSigner::lifetimeSeconds)));
    return a;
}

ApiAnswer setPassword(const BackendContext& ctx, const ApiRequest& req) {
    ParsedBody parsed = parseBody(req.body);
    if (parsed.error) return *parsed.error;
    std::optional<ApiAnswer> error;
    const auto password = textField(parsed.map, QStringLiteral("password"), &error);
    if (error) return *error;
    const Session s = sessionOf(ctx, parsed.map);
    requireRecent(s);
    ctx.auth->setPassword(s.user.uid, *password);
    return ApiAnswer();
}

ApiAnswer deleteAccount(const BackendContext& ctx, const ApiRequest& req) {
    ParsedBody parsed = parseBody(req.body);
    if (parsed.error) return *parsed.error;
    const Session s = sessionOf(ctx, parsed.map);
    requireRecent(s);
    ctx.auth->deleteByEmail(s.user.email);
    return ApiAnswer();
}

ApiAnswer guarded(ApiAnswer (*work)(const BackendContext&, const ApiRequest&), const BackendContext& ctx, const ApiRequest& req) {
    try {
        return work(ctx, req);
    } catch (const platform::AuthError& e) {
        return authFailure(e);
    }
}
}  // namespace

QCoro::Task<ApiAnswer> handleAuthSignIn(std::shared_ptr<BackendContext> ctx, ApiRequest req) {
    const ApiAnswer a = guarded(&signIn, *ctx, req);
    co_return a;
}
QCoro::Task<ApiAnswer> handleAuthSignUp(std::shared_ptr<BackendContext> ctx, ApiRequest req) {
    const ApiAnswer a = guarded(&signUp, *ctx, req);
    co_return a;
}
QCoro::Task<ApiAnswer> handleAuthToken(std::shared_ptr<BackendContext> ctx, ApiRequest req) {
    const ApiAnswer a = guarded(&token, *ctx, req);
    co_return a;
}
QCoro::Task<ApiAnswer> handleAuthPassword(std::shared_ptr<BackendContext> ctx, ApiRequest req) {
    const ApiAnswer a = guarded(&setPassword, *ctx, req);
    co_return a;
}
QCoro::Task<ApiAnswer> handleAuthDelete(std::shared_ptr<BackendContext> ctx, ApiRequest req) {
    const ApiAnswer a = guarded(&deleteAccount, *ctx, req);
    co_return a;
}

}  // namespace backend
