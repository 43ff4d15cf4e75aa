#pragma once

#include "docdb/types.h"

#include <QCoro/QCoroTask>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace platform {
class Clock;
}

// How the device reaches the shared server's document API ("/db/..."), behind a seam so that
// tests can lose requests and answers on purpose.
namespace docdb::remote {

class Transport {
public:
    virtual ~Transport() = default;
    // POSTs body to "/db/<op>" and returns the answer. The server's refusals throw its code
    // and message; no answer within timeoutMs (the id token's wait counted in), or none at
    // all, throws "unavailable".
    virtual QCoro::Task<Map> call(QString op, Map body, int timeoutMs) = 0;
    // The address of the live feed on the given port.
    virtual QUrl feedUrl(quint16 port) const = 0;
    // The signed-in user's id token, sent with every request and to the feed; asked afresh
    // each time (the sign-in service renews it when it runs out).
    virtual QCoro::Task<QString> idToken() = 0;
};

// Over HTTP to the server's address ("http://host:port/", the root the API paths hang from).
// A token that cannot be had fails the request "unauthenticated" (or "unavailable" when the
// sign-in service cannot reach its server), which the client retries later.
class HttpTransport : public Transport {
public:
    using TokenSource = std::function<QCoro::Task<QString>()>;
    // clock times each request's limit and outlives the transport.
    HttpTransport(QUrl server, TokenSource idToken, platform::Clock& clock);
    // A token known at once (tests, tools).
    HttpTransport(QUrl server, std::function<QString()> idToken, platform::Clock& clock);
    ~HttpTransport() override;
    QCoro::Task<Map> call(QString op, Map body, int timeoutMs) override;
    QUrl feedUrl(quint16 port) const override;
    QCoro::Task<QString> idToken() override;

private:
    QUrl server_;
    TokenSource idToken_;
    platform::Clock& clock_;
    std::unique_ptr<QNetworkAccessManager> network_;
};

// Codes of failures worth sending again later: the network, the server's load or restart,
// an expired token. Every other code is the server's answer to the batch itself.
bool isTransient(const QString& code);

}  // namespace docdb::remote
