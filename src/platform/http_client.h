#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <utility>

class QNetworkAccessManager;

namespace platform {

class Clock;

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

struct HttpRequest {
    static constexpr int kDefaultTimeoutMs = 30000;

    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    QByteArray body;  // sent only when not empty
    // The whole exchange, on the client's clock; when it runs out the request is abandoned.
    int timeoutMs = kDefaultTimeoutMs;
    // Above this many body bytes the request is abandoned as a network failure (0: no limit).
    qint64 maxBodyBytes = 0;
    // Redirects followed at most; a further one fails the exchange as a network failure
    // (-1: the toolkit's own limit).
    int maxRedirects = -1;
    // Told what has arrived of the reply's body; total is -1 while the size is unknown.
    std::function<void(qint64 received, qint64 total)> onProgress;
};

enum class HttpError {
    none,            // a reply came (whatever its status)
    invalidRequest,  // the address cannot be used; nothing was sent
    timeout,         // the time limit ran out first
    network,         // no reply: refused, unreachable, closed early
};

struct HttpResponse {
    int status = 0;  // 0 when no reply came
    HttpHeaders headers;
    QByteArray body;
    HttpError error = HttpError::none;
    QString errorText;

    bool replied() const { return error == HttpError::none; }
    QByteArray header(const QByteArray& name) const;
};

// Every outside HTTP service is reached through here, so that tests can script the other side.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Never throws for a failed exchange: the response says what went wrong.
    virtual QCoro::Task<HttpResponse> send(HttpRequest request) = 0;
};

// The network itself, through one access manager. Lives on the thread that uses it; time limits
// run on clock, which outlives it.
class NetworkHttpClient : public HttpClient {
public:
    explicit NetworkHttpClient(Clock& clock);
    ~NetworkHttpClient() override;
    QCoro::Task<HttpResponse> send(HttpRequest request) override;

private:
    Clock& clock_;
    std::unique_ptr<QNetworkAccessManager> nam_;
};

}  // namespace platform
