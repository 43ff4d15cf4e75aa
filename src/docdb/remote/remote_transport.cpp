/*
 * Carries requests to the server as HTTP POSTs and turns each outcome into the answer's map or an
 * Error whose code isTransient() can sort into retry or final. A call passes through two waits
 * under one deadline, first for the id token and then for the reply. The deadline, the token fetch
 * and the call share one InFlight record, held by shared_ptr because the token fetch may outlive
 * the call. The live feed uses the same token source and server address.
 */
#include "docdb/remote/remote_transport.h"

#include "clock/clock.h"
#include "docdb/value_codec.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <coroutine>

namespace docdb::remote {

// "unauthenticated" belongs here because call() asks for a token anew each time, so a later try
// may carry a good one.
bool isTransient(const QString& code) {
    static const QStringList codes{QStringLiteral("unavailable"), QStringLiteral("deadline-exceeded"),
                                   QStringLiteral("internal"),    QStringLiteral("unauthenticated"),
                                   QStringLiteral("resource-exhausted"), QStringLiteral("aborted"),
                                   QStringLiteral("cancelled")};
    return codes.contains(code);
}

namespace {
// Wraps a token already at hand as a task, so both constructors end in the same TokenSource path.
QCoro::Task<QString> ready(QString token) { co_return token; }

// One request against its one deadline: the token it waits for first counts against it too.
// A token that comes too late is dropped here, its own request runs on (the sign-in service
// keeps what it brings).
struct InFlight {
    bool timedOut = false;
    bool tokenDone = false;
    QString token;
    std::exception_ptr tokenError;
    std::coroutine_handle<> waiter;
    QPointer<QNetworkReply> reply;
    void wake() {
        // The exchange empties waiter, so the token's arrival and the deadline cannot both resume
        // the call. Resuming from the event loop keeps the call from running inside the timer's
        // callback or fetchToken().
        if (waiter) QTimer::singleShot(0, [h = std::exchange(waiter, {})] { h.resume(); });
    }
};
struct TokenAwaiter {
    std::shared_ptr<InFlight> request;
    // No suspension when the token came at once; wake() found no waiter then, and nothing would
    // resume the call later.
    bool await_ready() const { return request->tokenDone || request->timedOut; }
    void await_suspend(std::coroutine_handle<> h) { request->waiter = h; }
    void await_resume() const {}
};
// Nobody awaits this task, so an exception is stored in the record for call() to rethrow.
QCoro::Task<void> fetchToken(std::shared_ptr<InFlight> request, QCoro::Task<QString> task) {
    try {
        QString token = co_await task;
        request->token = std::move(token);
    } catch (...) {
        request->tokenError = std::current_exception();
    }
    request->tokenDone = true;
    request->wake();
}
}  // namespace

HttpTransport::HttpTransport(QUrl server, TokenSource idToken, platform::Clock& clock)
    : server_(std::move(server)), idToken_(std::move(idToken)), clock_(clock),
      network_(std::make_unique<QNetworkAccessManager>()) {
    // Resolving a relative address replaces whatever follows the last slash: "/api/" with "db/get"
    // gives "/api/db/get", but "/api" would give "/db/get".
    if (!server_.path().endsWith(QLatin1Char('/'))) server_.setPath(server_.path() + QLatin1Char('/'));
}

HttpTransport::HttpTransport(QUrl server, std::function<QString()> idToken, platform::Clock& clock)
    : HttpTransport(std::move(server),
                    TokenSource([idToken = std::move(idToken)] { return ready(idToken ? idToken() : QString()); }), clock) {}

QCoro::Task<QString> HttpTransport::idToken() {
    // Without a source the token is empty, and call() then sends no Authorization header.
    if (!idToken_) co_return QString();
    QString token;
    try {
        auto task = idToken_();
        token = co_await task;
    } catch (const ::dorvik::Error& e) {
        // Keeps apart a sign-in service out of reach from a token refused; other failures become
        // "unauthenticated".
        if (e.code() == QLatin1String(Code::Unavailable)) throw Error(Code::Unavailable, e.detail());
        throw Error(QStringLiteral("unauthenticated"), QStringLiteral("No id token: [%1] %2").arg(e.code(), e.detail()));
    } catch (const std::exception& e) {
        throw Error(QStringLiteral("unauthenticated"), QStringLiteral("No id token: %1").arg(QString::fromUtf8(e.what())));
    }
    co_return token;
}

HttpTransport::~HttpTransport() = default;

QUrl HttpTransport::feedUrl(quint16 port) const {
    QUrl u = server_;
    u.setScheme(server_.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    u.setPort(port);
    u.setPath(QStringLiteral("/db/feed"));
    return u;
}

QCoro::Task<Map> HttpTransport::call(QString op, Map body, int timeoutMs) {
    QNetworkRequest request(server_.resolved(QUrl(QStringLiteral("db/") + op)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    auto state = std::make_shared<InFlight>();
    auto deadline = clock_.singleShot(timeoutMs, [state] {
        state->timedOut = true;
        // Once a reply exists, aborting it finishes the wait below; before that, the wait for the
        // token has to be woken.
        if (state->reply) state->reply->abort();
        else state->wake();
    });
    auto fetching = fetchToken(state, idToken());
    (void)fetching;
    TokenAwaiter tokenWait{state};  // named: gcc 12 destroys a temporary awaiter twice
    co_await tokenWait;
    // Asked before the token is looked at, as a wait ended by the deadline leaves neither token
    // nor error.
    if (state->timedOut) throw Error(Code::Unavailable, QStringLiteral("No id token within %1 ms").arg(timeoutMs));
    if (state->tokenError) std::rethrow_exception(state->tokenError);
    if (!state->token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + state->token.toUtf8());
    QNetworkReply* reply = network_->post(request, codec::encodeWire(Value(std::move(body))));
    // Lets the deadline reach the reply. Nothing suspends between the check above and here, so the
    // deadline cannot fire in between.
    state->reply = reply;
    auto finished = qCoro(reply).waitForFinished();
    co_await finished;
    deadline.reset();
    const bool timedOut = state->timedOut;
    // An aborted reply is closed: reading it only warns.
    const QByteArray bytes = reply->isOpen() ? reply->readAll() : QByteArray();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString networkError = reply->errorString();
    reply->deleteLater();
    // Comes before the status check, since an aborted request can also have status 0 and would be
    // reported as a server out of reach.
    if (timedOut) throw Error(Code::Unavailable, QStringLiteral("The server did not answer within %1 ms").arg(timeoutMs));
    if (status == 0) throw Error(Code::Unavailable, QStringLiteral("The server cannot be reached: %1").arg(networkError));
    Value decoded;
    try {
        decoded = codec::decodeWire(bytes);
    } catch (const std::exception&) {
        // An unreadable body becomes an empty value, which passes both checks below and ends in
        // the last throw.
        decoded = Value();
    }
    if (status == 200 && decoded.isMap()) co_return decoded.toMap();
    // The server's own code is passed on unchanged, so isTransient() judges what the server said
    // and not the HTTP status.
    if (decoded.isMap() && decoded.toMap().value(QStringLiteral("error")).isString()) {
        const Map m = decoded.toMap();
        throw Error(m.value(QStringLiteral("error")).toString(), m.value(QStringLiteral("message")).toString());
    }
    // A proxy's page or a server that is restarting: try again later.
    throw Error(Code::Unavailable, QStringLiteral("The server answered %1 without a document answer").arg(status));
}

}  // namespace docdb::remote
