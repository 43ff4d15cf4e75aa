/*
 * Fetches an outside address through successive gates: the address is checked before a request is
 * made, the request carries the limits, and the reply is checked before its body is handed out. A
 * refused address, a standard exception or an unusable reply ends as an empty result, so the
 * caller is not told which it was.
 */
#include "foundation/web_fetch.h"

#include "platform/http_client.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcWebFetch, "dorvik.foundation.web_fetch")
}

namespace WebFetch {

bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

QCoro::Task<std::optional<QByteArray>> get(platform::HttpClient& http, QString address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!isWebAddress(url)) co_return std::nullopt;
    platform::HttpRequest request;
    request.url = url;
    request.timeoutMs = kTimeoutMs;
    request.maxBodyBytes = kMaxBytes;
    request.maxRedirects = kMaxRedirects;
    platform::HttpResponse response;
    try {
        auto sending = http.send(std::move(request));
        response = co_await sending;
    } catch (const std::exception& e) {
        qCWarning(lcWebFetch) << "fetch failed:" << e.what();
        co_return std::nullopt;
    }
    if (!response.replied() || response.status != 200) {
        qCInfo(lcWebFetch) << "not fetched, status" << response.status << response.errorText;
        co_return std::nullopt;
    }
    // The size is tested here too, so the bound does not rest on the client alone.
    if (response.body.isEmpty() || response.body.size() > kMaxBytes) co_return std::nullopt;
    co_return response.body;
}

}  // namespace WebFetch
