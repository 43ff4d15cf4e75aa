#pragma once

#include "docdb/value.h"
#include "errors/error.h"
#include "platform/http_client.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

// An error answered by a callable function: its code ("not-found", "permission-denied", ...),
// its message and its details, reaching the caller unchanged.
class CallableError : public dorvik::Error {
public:
    CallableError(QString code, QString message, docdb::Value details = {});
    const QString& message() const { return message_; }
    const docdb::Value& details() const { return details_; }

private:
    QString message_;
    docdb::Value details_;
};

// A failure of the call itself, with a plain message: no reply, or a reply without an error.
class CallableTransportError : public dorvik::Error {
public:
    explicit CallableTransportError(QString message);
    const QString& message() const { return detail(); }
};

// The back end's callable functions: a name and a request map in, the answer's data out (an
// empty map when the data is not a map). The application makes one over its HTTP client; tests
// hand a fake.
class CallableFunctions {
public:
    virtual ~CallableFunctions() = default;
    virtual QCoro::Task<docdb::Map> call(QString name, docdb::Map request) = 0;
};

// POSTs {"data": request} to "callable/<name>" with the caller's id token; reads
// {"result": ...} or {"error": {"code", "message", "details"}}.
class ApiCallableFunctions : public CallableFunctions {
public:
    // The caller's id token, asked at each call (the application's: the signed-in account's).
    using TokenSource = std::function<QCoro::Task<QString>()>;
    ApiCallableFunctions(platform::HttpClient& http, TokenSource token)
        : http_(&http), token_(std::move(token)) {}
    QCoro::Task<docdb::Map> call(QString name, docdb::Map request) override;

private:
    platform::HttpClient* http_;
    TokenSource token_;
};
