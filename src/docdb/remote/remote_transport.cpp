#include "docdb/remote/remote_transport.h"

#include "clock/clock.h"
#include "docdb/value_codec.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace docdb::remote {

bool isTransient(const QString& code) {
    static const QStringList codes{QStringLiteral("unavailable"), QStringLiteral("deadline-exceeded"),
                                   QStringLiteral("internal"),    QStringLiteral("unauthenticated"),
                                   QStringLiteral("resource-exhausted"), QStringLiteral("aborted"),
                                   QStringLiteral("cancelled")};
    return codes.contains(code);
}

namespace {
QCoro::Task<QString> ready(QString token) { co_return token; }
}  // namespace

HttpTransport::HttpTransport(QUrl server, TokenSource idToken)
    : server_(std::move(server)), idToken_(std::move(idToken)), network_(std::make_unique<QNetworkAccessManager>()) {
    if (!server_.path().endsWith(QLatin1Char('/'))) server_.setPath(server_.path() + QLatin1Char('/'));
}

HttpTransport::HttpTransport(QUrl server, std::function<QString()> idToken)
    : HttpTransport(std::move(server), TokenSource([idToken = std::move(idToken)] { return ready(idToken ? idToken() : QString()); })) {}

QCoro::Task<QString> HttpTransport::idToken() {
    if (!idToken_) co_return QString();
    QString token;
    try {
        auto task = idToken_();
        token = co_await task;
    } catch (const ::dorvik::Error& e) {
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
    auto tokenTask = idToken();
    const QString token = co_await tokenTask;
    if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    QNetworkReply* reply = network_->post(request, codec::encodeWire(Value(std::move(body))));
    QPointer<QNetworkReply> guard(reply);
    bool timedOut = false;
    auto deadline = platform::clock().singleShot(timeoutMs, [guard, &timedOut] {
        if (!guard) return;
        timedOut = true;
        guard->abort();
    });
    auto finished = qCoro(reply).waitForFinished();
    co_await finished;
    deadline.reset();
    const QByteArray bytes = reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString networkError = reply->errorString();
    reply->deleteLater();
    if (timedOut) throw Error(Code::Unavailable, QStringLiteral("The server did not answer within %1 ms").arg(timeoutMs));
    if (status == 0) throw Error(Code::Unavailable, QStringLiteral("The server cannot be reached: %1").arg(networkError));
    Value decoded;
    try {
        decoded = codec::decodeWire(bytes);
    } catch (const std::exception&) {
        decoded = Value();
    }
    if (status == 200 && decoded.isMap()) co_return decoded.toMap();
    if (decoded.isMap() && decoded.toMap().value(QStringLiteral("error")).isString()) {
        const Map m = decoded.toMap();
        throw Error(m.value(QStringLiteral("error")).toString(), m.value(QStringLiteral("message")).toString());
    }
    // A proxy's page or a server that is restarting: try again later.
    throw Error(Code::Unavailable, QStringLiteral("The server answered %1 without a document answer").arg(status));
}

}  // namespace docdb::remote
