/*
 * Calls a named server function by posting the request under "data" to "callable/<name>" and
 * unwrapping "result" from the reply. A failure the server describes becomes a CallableError,
 * while an HTTP failure without such a description becomes a CallableTransportError.
 */
#include "session/callable_functions.h"

#include "session/api_service.h"

namespace {

QString callableTextOf(const docdb::Value& v) { return v.isString() ? v.toString() : QString(); }

// The error a reply names, if it names one.
std::optional<CallableError> errorOf(const docdb::Value& body) {
    // Only a map under "error" counts; any other kind is read as no error.
    if (!body.isMap() || !body.toMap().value(QStringLiteral("error")).isMap()) return std::nullopt;
    const docdb::Map e = body.toMap().value(QStringLiteral("error")).toMap();
    QString code = callableTextOf(e.value(QStringLiteral("code")));
    if (code.isEmpty()) code = QStringLiteral("internal");
    return CallableError(code, callableTextOf(e.value(QStringLiteral("message"))), e.value(QStringLiteral("details")));
}

}  // namespace

// The base class is built first and takes a copy of the message, which leaves the original free to
// be moved into message_.
CallableError::CallableError(QString code, QString message, docdb::Value details)
    : dorvik::Error(std::move(code), dorvik::kUnknownErrorKey, message), message_(std::move(message)),
      details_(std::move(details)) {}

CallableTransportError::CallableTransportError(QString message)
    : dorvik::Error(QStringLiteral("callable-transport"), dorvik::kUnknownErrorKey, std::move(message)) {}

QCoro::Task<docdb::Map> ApiCallableFunctions::call(QString name, docdb::Map request) {
    // Stays empty when no token source is set.
    QString token;
    if (token_) {
        auto tokenTask = token_();
        token = co_await tokenTask;
    }
    ApiService api(*http_);
    ApiReply reply;
    std::optional<CallableError> answered;
    QString transport;
    try {
        auto post = api.post(QStringLiteral("callable/") + name, docdb::Map{{QStringLiteral("data"), request}}, token);
        reply = co_await post;
    } catch (const ApiHttpFailure& f) {
        if (f.reply()) answered = errorOf(f.reply()->body);
        if (!answered) transport = QString::fromUtf8(f.what());
    }
    if (answered) throw *answered;
    if (!transport.isEmpty()) throw CallableTransportError(transport);
    // A reply that arrived without an HTTP failure can still name an error.
    if (auto e = errorOf(reply.body)) throw *e;
    const docdb::Value result = reply.body.isMap() ? reply.body.toMap().value(QStringLiteral("result")) : docdb::Value();
    // A missing or non-map result gives an empty map, so callers cannot tell it from an empty
    // answer.
    co_return result.isMap() ? result.toMap() : docdb::Map{};
}
