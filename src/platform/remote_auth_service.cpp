/*
 * Keeps one signed-in user per instance name, backed by a remote server that is asked through JSON
 * posts. Signing in or creating an account stores the user, a refresh token and a short-lived id
 * token; user and refresh token also go to a session file that the constructor reads back.
 * idToken() serves the kept token or renews it with the refresh token, letting concurrent callers
 * share one renewal. Refusals arrive as AuthError and outages as a plain Unavailable error, and
 * that difference decides whether a failed renewal ends the session.
 */
#include "platform/remote_auth_service.h"

#include "clock/clock.h"
#include "docdb/owner_only_files.h"
#include "platform/auth_session_file.h"
#include "platform/http_client.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <coroutine>

namespace platform {

namespace {
// An id token is renewed this long before it runs out, so that a request never carries a
// token that expires on its way.
constexpr qint64 kRenewBeforeMs = 5 * 60 * 1000;
constexpr int kTimeoutMs = 20'000;

QString remoteSessionFileFor(const QString& folder, const QString& name) {
    return authSessionFile(folder, QStringLiteral("auth_remote_session"), name);
}

// Built outside the coroutines: gcc 12 mishandles such temporaries inside their bodies.
QJsonObject credentials(const QString& email, const QString& password) {
    // The email is normalized before it is sent; the password goes exactly as typed.
    return QJsonObject{{QStringLiteral("email"), normalizedEmail(email)}, {QStringLiteral("password"), password}};
}
QJsonObject withPassword(QJsonObject body, const QString& password) {
    body.insert(QStringLiteral("password"), password);
    return body;
}

// The server's answer, or its refusal as an AuthError; no answer at all is "unavailable".
QCoro::Task<QJsonObject> postJson(HttpClient* http, QUrl url, QJsonObject body) {
    // The url and body are taken by value, so they live in the coroutine frame and no caller has
    // to keep them alive during the wait.
    HttpRequest req;
    req.method = "POST";
    req.url = std::move(url);
    req.timeoutMs = kTimeoutMs;
    req.headers.emplace_back("Content-Type", "application/json");
    req.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    auto sending = http->send(std::move(req));
    const HttpResponse res = co_await sending;
    if (!res.replied())
        throw dorvik::Error(dorvik::Code::Unavailable, dorvik::kUnknownErrorKey,
                            QStringLiteral("The sign-in server cannot be reached: %1").arg(res.errorText));
    // A body that is not a JSON object gives an empty object here: with a 2xx status the caller
    // sees missing fields, otherwise the empty code below makes it Unavailable.
    const QJsonObject answer = QJsonDocument::fromJson(res.body).object();
    if (res.status >= 200 && res.status <= 299) co_return answer;
    const QString code = answer.value(QStringLiteral("error")).toString();
    // A 5xx is an outage even when its body names an error, so trouble on the server is not
    // mistaken for a verdict on the session. A 401 with an error code becomes an AuthError; a 502
    // with an HTML page becomes Unavailable.
    if (res.status >= 500 || code.isEmpty())
        throw dorvik::Error(dorvik::Code::Unavailable, dorvik::kUnknownErrorKey,
                            QStringLiteral("The sign-in server answered %1").arg(res.status));
    throw AuthError(code, answer.value(QStringLiteral("message")).toString());
}

// One renewal of the id token at a time: requests that need a token meanwhile wait for it
// instead of each posting their own.
struct Renewal {
    // Set once the renewal has ended, well or badly; token is meaningful only when error is empty.
    bool done = false;
    QString token;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;
    void finish() {
        // Set before the waiters are resumed, so an awaiter that comes later does not suspend and
        // is not left in a list nobody walks again.
        done = true;
        // Each waiter resumes from the event loop rather than inside this call, so the renewing
        // coroutine gets through its own clean-up first. The thread therefore needs a running
        // event loop.
        for (auto h : std::exchange(waiters, {})) QTimer::singleShot(0, [h] { h.resume(); });
    }
};
struct RenewalAwaiter {
    // Shared ownership keeps the result readable after the service has dropped its own pointer to
    // the renewal.
    std::shared_ptr<Renewal> renewal;
    bool await_ready() const { return renewal->done; }
    void await_suspend(std::coroutine_handle<> h) { renewal->waiters.push_back(h); }
    void await_resume() const {}
};
}  // namespace

struct RemoteAuthService::Impl {
    RemoteAuthService* owner = nullptr;
    Options options;
    std::optional<AuthUser> current;
    QString refreshToken;
    QString idToken;
    qint64 idTokenExpiresMs = 0;
    qint64 lastLoginMs = -1;  // not kept: a restart asks for the password again
    // Set while a token request is under way; idToken() joins it instead of posting another.
    std::shared_ptr<Renewal> renewing;

    HttpClient* client = nullptr;
    HttpClient* http() const { return client; }
    qint64 nowMs() const { return owner->clock().nowMs(); }
    QUrl urlOf(const QString& route) const {
        // The base works with or without its final slash: both "…/api" and "…/api/" give
        // "…/api/auth/token" for the route "token".
        QString base = options.apiBase;
        if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
        return QUrl(base + QStringLiteral("auth/") + route);
    }

    // The id token is not written, so the first idToken() after a restart has to reach the server.
    void save() {
        writeAuthSession(remoteSessionFileFor(options.folder, options.name), current,
                         QJsonObject{{QStringLiteral("refresh_token"), refreshToken}});
    }
    void load() {
        const auto stored = readAuthSession(remoteSessionFileFor(options.folder, options.name));
        if (!stored) return;
        const QString token = stored->second.value(QStringLiteral("refresh_token")).toString();
        // A stored user without a refresh token could not obtain id tokens, so the service starts
        // signed out instead.
        if (token.isEmpty()) return;
        current = stored->first;
        refreshToken = token;
    }
    void keepTokens(const QJsonObject& answer) {
        idToken = answer.value(QStringLiteral("id_token")).toString();
        // expires_in is in seconds: 3600 puts the expiry 3,600,000 ms from now, and with the
        // five-minute margin idToken() reuses the token for 55 minutes.
        idTokenExpiresMs = nowMs() + qint64(answer.value(QStringLiteral("expires_in")).toDouble()) * 1000;
        const QString refresh = answer.value(QStringLiteral("refresh_token")).toString();
        // An answer without a refresh token leaves the earlier one in force. Nothing is written to
        // disk here; callers that need the new one kept call save() afterwards.
        if (!refresh.isEmpty()) refreshToken = refresh;
    }
    AuthUser become(const QJsonObject& answer) {
        const AuthUser user{answer.value(QStringLiteral("uid")).toString(), answer.value(QStringLiteral("email")).toString()};
        // Checked before any member changes, so an answer without an account leaves the previous
        // session as it was.
        if (user.uid.isEmpty()) throw AuthError(AuthCode::Internal, QStringLiteral("the server named no account"));
        const bool changed = current != user;
        current = user;
        keepTokens(answer);
        lastLoginMs = nowMs();
        save();
        // Emitted last, when user, tokens and file already agree, since listeners may query the
        // service at once. Signing in again as the same user emits nothing.
        if (changed) emit owner->authStateChanged();
        return user;
    }
    void forget() {
        // With nobody signed in there is nothing to clear, so a repeated sign-out neither writes
        // the file nor emits again.
        if (!current) return;
        current.reset();
        refreshToken.clear();
        idToken.clear();
        idTokenExpiresMs = 0;
        lastLoginMs = -1;
        save();
        emit owner->authStateChanged();
    }
    void requireRecentLogin() const {
        // A negative time means no password was given since the start, even if a session was
        // loaded. With the default 300 seconds, a login 300,000 ms old still passes and one
        // 300,001 ms old is refused.
        if (lastLoginMs < 0 || nowMs() - lastLoginMs > qint64(options.recentLoginSeconds) * 1000)
            throw AuthError(AuthCode::RequiresRecentLogin);
    }
    QJsonObject withRefresh() const { return QJsonObject{{QStringLiteral("refresh_token"), refreshToken}}; }
    // The server no longer knows this session: it is over here too.
    static bool endsSession(const AuthError& e) {
        // Only these codes end the session. Other refusals, and an unreachable server, leave the
        // user signed in, which lets a device work offline.
        const QString c = e.code();
        return c == QLatin1String(AuthCode::UserNotFound) || c == QLatin1String(AuthCode::SessionRevoked) ||
               c == QLatin1String(AuthCode::InvalidIdToken) || c == QLatin1String(AuthCode::IdTokenExpired);
    }
};

RemoteAuthService::RemoteAuthService(Options options, HttpClient& http, Clock& clock)
    : AuthService(clock), d(std::make_unique<Impl>()) {
    d->owner = this;
    d->client = &http;
    d->options = std::move(options);
    // The folder has to exist before the session file in it is read now or written later.
    docdb::owner_only::makeFolder(d->options.folder);
    d->load();
}

RemoteAuthService::~RemoteAuthService() = default;

QString RemoteAuthService::sessionFilePath() const { return remoteSessionFileFor(d->options.folder, d->options.name); }
QString RemoteAuthService::name() const { return d->options.name; }
std::optional<AuthUser> RemoteAuthService::currentUser() const { return d->current; }

QCoro::Task<AuthUser> RemoteAuthService::signIn(QString email, QString password) {
    const QJsonObject body = credentials(email, password);
    auto task = postJson(d->http(), d->urlOf(QStringLiteral("sign-in")), body);
    const QJsonObject answer = co_await task;
    const AuthUser user = d->become(answer);
    co_return user;
}

QCoro::Task<AuthUser> RemoteAuthService::createAccount(QString email, QString password) {
    const QJsonObject body = credentials(email, password);
    auto task = postJson(d->http(), d->urlOf(QStringLiteral("sign-up")), body);
    const QJsonObject answer = co_await task;
    // A new account is signed in straight away, by the same path as signIn(), and counts as a
    // recent login.
    const AuthUser user = d->become(answer);
    co_return user;
}

QCoro::Task<void> RemoteAuthService::signOut() {
    // Purely local: no request is posted, so signing out works offline too.
    d->forget();
    co_return;
}

QCoro::Task<void> RemoteAuthService::reauthenticate(QString password) {
    if (!d->current) throw AuthError(AuthCode::NoCurrentUser);
    if (password.isEmpty()) throw AuthError(AuthCode::InvalidCredential);
    // A full sign-in with the kept email. Its success renews lastLoginMs, which is what
    // updatePassword() and deleteAccount() check.
    auto again = signIn(d->current->email, password);
    co_await again;
}

QCoro::Task<void> RemoteAuthService::updatePassword(QString newPassword) {
    if (!d->current) throw AuthError(AuthCode::NoCurrentUser);
    // Checked before the request, so a stale login fails without reaching the server.
    d->requireRecentLogin();
    const QJsonObject body = withPassword(d->withRefresh(), newPassword);
    auto task = postJson(d->http(), d->urlOf(QStringLiteral("password")), body);
    const QJsonObject answer = co_await task;
    // The change ended every earlier session, this one's too: it goes on with the new tokens.
    if (answer.contains(QStringLiteral("refresh_token"))) {
        d->keepTokens(answer);
        // Written at once, because a restart would otherwise load the refresh token of the session
        // that was just ended.
        d->save();
    }
}

QCoro::Task<void> RemoteAuthService::deleteAccount() {
    if (!d->current) throw AuthError(AuthCode::NoCurrentUser);
    d->requireRecentLogin();
    const QJsonObject body = d->withRefresh();
    auto task = postJson(d->http(), d->urlOf(QStringLiteral("delete")), body);
    co_await task;
    // Reached only when the server accepted the deletion; a refusal or outage throws above and the
    // session stays.
    d->forget();
}

QCoro::Task<QString> RemoteAuthService::idToken() {
    if (!d->current) throw AuthError(AuthCode::NoCurrentUser);
    // A copy: co_return of a member would move the kept token out of it.
    const QString cached = d->idToken;
    if (!cached.isEmpty() && d->nowMs() < d->idTokenExpiresMs - kRenewBeforeMs) co_return cached;
    // Only one caller gets past this block at a time: no suspension lies between reading renewing
    // and setting it below.
    const std::shared_ptr<Renewal> running = d->renewing;
    if (running) {
        RenewalAwaiter wait{running};  // named: gcc 12 destroys a temporary awaiter twice
        co_await wait;
        // A failed renewal fails every caller that waited for it with the same error; none of them
        // retries by itself.
        if (running->error) std::rethrow_exception(running->error);
        const QString renewed = running->token;
        co_return renewed;
    }
    auto renewal = std::make_shared<Renewal>();
    d->renewing = renewal;
    // Remembered because the user may sign out, or another sign in, while the request is awaited.
    const QString uid = d->current->uid;
    QJsonObject answer;
    try {
        const QJsonObject body = d->withRefresh();
        auto task = postJson(d->http(), d->urlOf(QStringLiteral("token")), body);
        answer = co_await task;
        // Tokens that belong to the earlier user must not be stored under the present one, so this
        // answer is dropped and the callers get NoCurrentUser.
        if (!d->current || d->current->uid != uid) throw AuthError(AuthCode::NoCurrentUser);
        d->keepTokens(answer);
        renewal->token = d->idToken;
    } catch (...) {
        renewal->error = std::current_exception();
    }
    // Cleared before the waiters are woken, so one that asks again starts a new renewal instead of
    // joining a finished one.
    if (d->renewing == renewal) d->renewing.reset();
    renewal->finish();
    if (renewal->error) {
        try {
            // Rethrown only to learn its type: an AuthError may end the session, anything else is
            // ignored here. The caller gets the original error below in both cases.
            std::rethrow_exception(renewal->error);
        } catch (const AuthError& e) {
            // Only if nobody signed in again meanwhile.
            if (Impl::endsSession(e) && d->current && d->current->uid == uid) d->forget();
        } catch (...) {
        }
        std::rethrow_exception(renewal->error);
    }
    const QString token = renewal->token;
    co_return token;
}

QCoro::Task<AuthUser> RemoteAuthService::verifyIdToken(QString) {
    throw AuthError(AuthCode::Internal, QStringLiteral("id tokens are checked by the server"));
    // Not reached, but its co_return makes this function a coroutine, so the error arrives when
    // the task is awaited rather than at the call.
    co_return AuthUser();
}

}  // namespace platform
