/*
 * Sends one HTTP request through Qt's access manager and turns the outcome into an HttpResponse.
 * Two watchers, one for time and one for size, may abort the running request; each sets a shared
 * flag first, so that the code after the wait can tell its own abort from a network failure.
 * Whatever status arrives, 404 and 500 included, counts as a reply.
 */
#include "platform/http_client.h"

#include "clock/clock.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace platform {

QByteArray HttpResponse::header(const QByteArray& name) const {
    // The first match wins when a header is repeated, and an absent header looks the same as an
    // empty one.
    for (const auto& [k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
    return {};
}

NetworkHttpClient::NetworkHttpClient(Clock& clock) : clock_(clock), nam_(std::make_unique<QNetworkAccessManager>()) {}
NetworkHttpClient::~NetworkHttpClient() = default;

QCoro::Task<HttpResponse> NetworkHttpClient::send(HttpRequest request) {
    HttpResponse out;
    if (!request.url.isValid() || request.url.isRelative()) {
        out.error = HttpError::invalidRequest;
        out.errorText = QStringLiteral("unusable address: %1").arg(request.url.toString());
        co_return out;
    }
    QNetworkRequest req(request.url);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // A redirect from https down to http is refused and comes back below as InsecureRedirectError.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (request.maxRedirects >= 0) req.setMaximumRedirectsAllowed(request.maxRedirects);
    for (const auto& [name, value] : request.headers) req.setRawHeader(name, value);

    QNetworkReply* raw = nullptr;
    // A body set on a GET or HEAD request is not sent.
    if (request.method == "GET") raw = nam_->get(req);
    else if (request.method == "HEAD") raw = nam_->head(req);
    else if (request.body.isEmpty()) raw = nam_->sendCustomRequest(req, request.method);
    else raw = nam_->sendCustomRequest(req, request.method, request.body);
    QPointer<QNetworkReply> reply(raw);
    if (request.onProgress) QObject::connect(raw, &QNetworkReply::downloadProgress, raw, request.onProgress);
    auto tooLarge = std::make_shared<bool>(false);
    if (request.maxBodyBytes > 0) {
        const qint64 limit = request.maxBodyBytes;
        QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [reply, tooLarge, limit](qint64 received, qint64 total) {
            // total is the announced size, so with a limit of 1000 a reply announcing 5000 is
            // stopped at the first signal, even with 100 bytes received. An unknown size is -1 and
            // never trips the test.
            if (received > limit || total > limit) {
                *tooLarge = true;
                if (reply) reply->abort();
            }
        });
    }

    auto timedOut = std::make_shared<bool>(false);
    // The flag is set before abort, because abort can finish the reply at once and resume the
    // waiting code.
    auto timer = clock_.singleShot(request.timeoutMs, [reply, timedOut] {
        *timedOut = true;
        if (reply) reply->abort();
    });
    co_await raw;
    timer.reset();
    // The reply may have been destroyed during the wait, for example with its access manager; raw
    // would then dangle, while the QPointer is null.
    if (!reply) {
        out.error = HttpError::network;
        out.errorText = QStringLiteral("the request was dropped");
        co_return out;
    }
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The order matters: an aborted reply may already have a status, and a refused redirect has
    // its 3xx one, so both must be caught before the status is taken as success. reply->error()
    // alone can't decide, since Qt sets it for a 404 as well.
    if (*timedOut) {
        out.error = HttpError::timeout;
        out.errorText = QStringLiteral("no reply within %1 ms").arg(request.timeoutMs);
    } else if (*tooLarge) {
        out.error = HttpError::network;
        out.errorText = QStringLiteral("reply larger than %1 bytes").arg(request.maxBodyBytes);
    } else if (reply->error() == QNetworkReply::TooManyRedirectsError || reply->error() == QNetworkReply::InsecureRedirectError) {
        out.error = HttpError::network;
        out.errorText = reply->errorString();
    } else if (!status.isValid()) {
        out.error = HttpError::network;
        out.errorText = reply->errorString();
    } else {
        out.status = status.toInt();
        out.headers = reply->rawHeaderPairs();
        out.body = reply->readAll();
    }
    co_return out;
}

}  // namespace platform
