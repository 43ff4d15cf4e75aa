/*
 * Answers the requests that sign a user in, make an account, renew an id token, change a password
 * or delete an account. Each public handler starts a coroutine and hands it to guarded, which
 * turns a thrown AuthError into an error answer. Sign-in and sign-up first ask the shared
 * AccountLimits, reached only through its own thread, before the account service sees the
 * password. The other three work from a refresh token, which sessionOf turns into the stored
 * account and its generation. Changing a password and deleting an account also need that refresh
 * token to be recent.
 */
#include "backend/backend_handlers.h"

#include "clock/clock.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPromise>

#include <exception>
#include <type_traits>

namespace backend {

namespace {
using Purpose = VerificationCodes::Purpose;

// How long after a sign-in a password change or an account deletion is allowed, as on a device.
constexpr qint64 kRecentLoginSecs = 300;

// Only a token that no longer stands for a session gives 401; other codes, a wrong password or an
// account that is gone among them, give 400. The code itself goes out unchanged.
ApiAnswer authFailure(const platform::AuthError& e) {
    const QString code = e.code();
    const bool unknownToken = code == QLatin1String(platform::AuthCode::InvalidIdToken) ||
                              code == QLatin1String(platform::AuthCode::IdTokenExpired) ||
                              code == QLatin1String(platform::AuthCode::SessionRevoked);
    return errorAnswer(unknownToken ? 401 : 400, code);
}

ApiAnswer tooMany(int retryAfterSecs) {
    // The message speaks in minutes rounded up, so 61 seconds read as 2 and 60 as 1, while
    // retry_after keeps the exact seconds.
    ApiAnswer a = errorAnswer(429, QString::fromLatin1(platform::AuthCode::TooManyRequests),
                              BackendText::tooManySignIns.arg((retryAfterSecs + 59) / 60));
    a.body.insert(QStringLiteral("retry_after"), docdb::Value(qint64(retryAfterSecs)));
    return a;
}

// A session's tokens in the account's present generation: the id token for requests, the
// refresh token the device keeps.
ApiAnswer sessionAnswer(const BackendContext& ctx, const platform::AuthUser& user, qint64 generation) {
    ApiAnswer a;
    a.body.insert(QStringLiteral("uid"), docdb::Value(user.uid));
    a.body.insert(QStringLiteral("email"), docdb::Value(user.email));
    a.body.insert(QStringLiteral("id_token"), docdb::Value(ctx.tokens().sign(user, generation)));
    // Tells the lifetime of the id token only, not of the refresh token.
    a.body.insert(QStringLiteral("expires_in"), docdb::Value(qint64(platform::IdTokenSigner::lifetimeSeconds)));
    a.body.insert(QStringLiteral("refresh_token"), docdb::Value(ctx.tokens().signRefresh(user, generation)));
    return a;
}

struct Credentials {
    QString email;
    QString password;
    // The whole body is kept because checkPhoneProof reads further fields from it.
    docdb::Map body;
    // When set, the fields above may be empty or half filled, so callers look at it first.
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
    c.body = std::move(parsed.map);
    return c;
}

// The account a refresh token stands for, still there and in the token's generation.
struct Session {
    platform::AuthUser user;
    qint64 signedInAtSecs = 0;
    qint64 generation = 0;
};
Session sessionOf(const BackendContext& ctx, const docdb::Map& body) {
    const docdb::Value token = body.value(QStringLiteral("refresh_token"));
    if (!token.isString()) throw platform::AuthError(platform::AuthCode::InvalidIdToken);
    Session s;
    platform::IdTokenSigner::Claims claims;
    // The token is verified before its uid is used for a lookup, and the claims it yields are then
    // held against the account's current generation.
    s.user = ctx.tokens().verifyRefresh(token.toString(), &claims);
    const auto account = ctx.auth->byUid(s.user.uid);
    if (!account) throw platform::AuthError(platform::AuthCode::UserNotFound);
    if (!ctx.auth->isCurrent(s.user.uid, claims)) throw platform::AuthError(platform::AuthCode::SessionRevoked);
    // The stored account replaces the user read from the token, so whatever is signed or deleted
    // next goes by the account as it stands now.
    s.user = *account;
    // The refresh token's issue time counts as the time of sign-in. Renewing an id token hands out
    // no new refresh token, so it cannot push this time forward.
    s.signedInAtSecs = claims.issuedAtSecs;
    // A token that carries no generation counts as generation 0.
    s.generation = claims.generation.value_or(0);
    return s;
}

void requireRecent(const BackendContext& ctx, const Session& s) {
    // Both sides are whole seconds and the limit itself still passes: signed in at 1000, a request
    // at 1300 is allowed and one at 1301 is refused.
    if (ctx.clock().nowMs() / 1000 - s.signedInAtSecs > kRecentLoginSecs)
        throw platform::AuthError(platform::AuthCode::RequiresRecentLogin);
}

// A phone account ("<number>@<sign-in domain>") is made only with the proof that its number
// was verified, as registration does: else anyone could take a number before its holder.
std::optional<ApiAnswer> checkPhoneProof(BackendContext& ctx, const Credentials& c) {
    const QString domain = ctx.signInDomain();
    const QString email = platform::normalizedEmail(c.email);
    // Without a sign-in domain, or for an e-mail outside it, no proof is asked and sign-up goes
    // on; nullopt means the same at the end.
    if (domain.isEmpty() || !email.endsWith(QLatin1Char('@') + domain.toLower())) return std::nullopt;
    std::optional<ApiAnswer> error;
    const auto token = textField(c.body, QStringLiteral("verification_token"), &error);
    const auto phone = textField(c.body, QStringLiteral("phone_number"), &error);
    const ApiAnswer unproven = errorAnswer(401, QStringLiteral("invalid_verification_token"), BackendText::phoneUnproven);
    // The number must give the very e-mail being registered, or a proof for one number could open
    // the account of another. Missing fields get this same answer, whatever textField put in
    // error.
    if (!token || !phone || ctx.signInEmail(*phone) != email) return unproven;
    // What would refuse the account anyway is said before the token is spent.
    if (c.password.toUcs4().size() < platform::AuthService::passwordMinLength)
        throw platform::AuthError(platform::AuthCode::WeakPassword);
    if (ctx.auth->byEmail(email)) throw platform::AuthError(platform::AuthCode::EmailAlreadyInUse);
    // Comes last because it uses the token up: a sign-up refused by the checks above can be tried
    // again with the same one.
    if (!ctx.codes.consumeToken(*token, *phone, Purpose::Register)) return unproven;
    return std::nullopt;
}

// work(limits) on the limits' thread, its value or its error given back to the awaiting
// coroutine on its own thread.
template <typename F>
QCoro::Task<std::invoke_result_t<F, AccountLimits&>> onLimitsThread(BackendContext& ctx, F work) {
    using R = std::invoke_result_t<F, AccountLimits&>;
    // Carries either the value or the exception across threads as plain data; the optional spares
    // R a default constructor.
    struct Outcome {
        std::optional<R> value;
        std::exception_ptr error;
    };
    // QPromise cannot be copied, so it is shared: the lambda stays copyable and the promise lives
    // until the work has finished.
    auto promise = std::make_shared<QPromise<Outcome>>();
    QFuture<Outcome> future = promise->future();
    promise->start();
    // A bare pointer is enough because the awaiting coroutines hold the context by shared_ptr
    // until the result is back.
    AccountLimits* limits = &ctx.accountLimits;
    ctx.accountLimitsThread.start([promise, limits, work = std::move(work)]() mutable {
        Outcome o;
        try {
            o.value.emplace(work(*limits));
        } catch (...) {
            o.error = std::current_exception();
        }
        // The result must be in before finish, since the co_await below takes it as soon as the
        // future is finished.
        promise->addResult(std::move(o));
        promise->finish();
    });
    Outcome done = co_await future;
    if (done.error) std::rethrow_exception(done.error);
    co_return std::move(*done.value);
}

// An unknown account counts like a wrong password, so trying out e-mails uses up the same budgets.
// Other errors leave the counts alone.
bool countsAsGuess(const platform::AuthError& e) {
    return e.code() == QLatin1String(platform::AuthCode::WrongPassword) ||
           e.code() == QLatin1String(platform::AuthCode::UserNotFound);
}

// The work of each endpoint; AuthErrors become answers in guarded().
QCoro::Task<ApiAnswer> signIn(std::shared_ptr<BackendContext> ctx, ApiRequest req) {
    const Credentials c = credentialsOf(req);
    if (c.error) co_return *c.error;
    // Copies, because the lambdas below run on another thread.
    const QString email = c.email, peer = req.peer;
    QCoro::Task<std::optional<int>> allowing =
        onLimitsThread(*ctx, [email, peer](AccountLimits& l) { return l.allowSignIn(email, peer); });
    // A value is the seconds to wait, nullopt a go-ahead. The password is not looked at during a
    // wait, so even the right one is refused.
    if (const auto wait = co_await allowing) co_return tooMany(*wait);
    platform::AuthUser user;
    std::exception_ptr guess;  // no co_await in a handler: counted after it
    try {
        QCoro::Task<platform::AuthUser> checking = ctx->auth->checkPasswordOffThread(c.email, c.password);
        user = co_await checking;
    } catch (const platform::AuthError& e) {
        if (!countsAsGuess(e)) throw;
        guess = std::current_exception();
    }
    if (guess) {
        // Counted before the answer goes, as the next try must find it.
        QCoro::Task<bool> counting = onLimitsThread(*ctx, [email, peer](AccountLimits& l) {
            // Five failures are free: the sixth brings a wait of one second for this account and
            // address, the seventh two seconds.
            l.recordFailure(email, peer);
            // The value means nothing; onLimitsThread keeps the result in an optional, which
            // cannot hold void.
            return true;
        });
        co_await counting;
        // Leaves for guarded, which answers with the original code.
        std::rethrow_exception(guess);
    }
    QCoro::Task<bool> clearing = onLimitsThread(*ctx, [email, peer](AccountLimits& l) {
        // Ends the back-off of this account and address only; the counts per account and per
        // address stay.
        l.recordSuccess(email, peer);
        return true;
    });
    co_await clearing;
    co_return sessionAnswer(*ctx, user, ctx->auth->sessionGeneration(user.uid));
}

QCoro::Task<ApiAnswer> signUp(std::shared_ptr<BackendContext> ctx, ApiRequest req) {
    const Credentials c = credentialsOf(req);
    if (c.error) co_return *c.error;
    const QString peer = req.peer;
    // An allowed try is counted at once, so a sign-up refused further down, for a missing proof or
    // a taken e-mail, still uses up one of the address's budget.
    QCoro::Task<std::optional<int>> allowing = onLimitsThread(*ctx, [peer](AccountLimits& l) { return l.allowSignUp(peer); });
    if (const auto wait = co_await allowing) co_return tooMany(*wait);
    if (auto refused = checkPhoneProof(*ctx, c)) co_return *refused;
    QCoro::Task<platform::AuthUser> making = ctx->auth->createAccountOffThread(c.email, c.password);
    const platform::AuthUser made = co_await making;
    co_return sessionAnswer(*ctx, made, ctx->auth->sessionGeneration(made.uid));
}

QCoro::Task<ApiAnswer> token(std::shared_ptr<BackendContext> ctx, ApiRequest req) {
    ParsedBody parsed = parseBody(req.body);
    if (parsed.error) co_return *parsed.error;
    const Session s = sessionOf(*ctx, parsed.map);
    ApiAnswer a;
    // Signed in the session's own generation, so the new id token ends together with the refresh
    // token it came from.
    a.body.insert(QStringLiteral("id_token"), docdb::Value(ctx->tokens().sign(s.user, s.generation)));
    a.body.insert(QStringLiteral("expires_in"), docdb::Value(qint64(platform::IdTokenSigner::lifetimeSeconds)));
    co_return a;
}

// Every earlier session ends; the device that changed it goes on with the tokens answered.
QCoro::Task<ApiAnswer> setPassword(std::shared_ptr<BackendContext> ctx, ApiRequest req) {
    ParsedBody parsed = parseBody(req.body);
    if (parsed.error) co_return *parsed.error;
    std::optional<ApiAnswer> error;
    const auto password = textField(parsed.map, QStringLiteral("password"), &error);
    if (error) co_return *error;
    const Session s = sessionOf(*ctx, parsed.map);
    requireRecent(*ctx, s);
    QCoro::Task<qint64> setting = ctx->auth->setPasswordOffThread(s.user.uid, *password);
    // The answer needs the generation this change returns; s.generation belongs to the sessions it
    // has just ended.
    const qint64 generation = co_await setting;
    co_return sessionAnswer(*ctx, s.user, generation);
}

QCoro::Task<ApiAnswer> deleteAccount(std::shared_ptr<BackendContext> ctx, ApiRequest req) {
    ParsedBody parsed = parseBody(req.body);
    if (parsed.error) co_return *parsed.error;
    const Session s = sessionOf(*ctx, parsed.map);
    requireRecent(*ctx, s);
    // The e-mail comes from the stored account, not from the request, so a caller can delete only
    // the account its token stands for.
    ctx->auth->deleteByEmail(s.user.email);
    co_return ApiAnswer();
}

QCoro::Task<ApiAnswer> guarded(QCoro::Task<ApiAnswer> work) {
    ApiAnswer a;
    try {
        // Whatever the coroutine threw, even before its first suspension, comes out here. Errors
        // other than AuthError pass on to the caller.
        a = co_await work;
    } catch (const platform::AuthError& e) {
        a = authFailure(e);
    }
    co_return a;
}
}  // namespace

QCoro::Task<ApiAnswer> handleAuthSignIn(std::shared_ptr<BackendContext> ctx, ApiRequest req) {
    // Context and request are moved into the coroutine's own parameters, which keeps both alive
    // while it is suspended.
    return guarded(signIn(std::move(ctx), std::move(req)));
}
QCoro::Task<ApiAnswer> handleAuthSignUp(std::shared_ptr<BackendContext> ctx, ApiRequest req) {
    return guarded(signUp(std::move(ctx), std::move(req)));
}
QCoro::Task<ApiAnswer> handleAuthToken(std::shared_ptr<BackendContext> ctx, ApiRequest req) {
    return guarded(token(std::move(ctx), std::move(req)));
}
QCoro::Task<ApiAnswer> handleAuthPassword(std::shared_ptr<BackendContext> ctx, ApiRequest req) {
    return guarded(setPassword(std::move(ctx), std::move(req)));
}
QCoro::Task<ApiAnswer> handleAuthDelete(std::shared_ptr<BackendContext> ctx, ApiRequest req) {
    return guarded(deleteAccount(std::move(ctx), std::move(req)));
}

}  // namespace backend
