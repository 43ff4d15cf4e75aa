#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <utility>

namespace backend {

struct HttpRequest {
    QByteArray method;
    QString path;   // the target without its query, as sent (percent-encoded)
    QString query;  // what follows the "?", as sent
    QHash<QByteArray, QByteArray> headers;  // names lower-cased
    QByteArray body;
    QString peer;  // the client's address
    QByteArray header(const QByteArray& lowerName) const { return headers.value(lowerName); }
};

struct HttpResponse {
    int status = 200;
    QByteArray body;
    QByteArray contentType = QByteArrayLiteral("application/json");
    QList<std::pair<QByteArray, QByteArray>> headers;
};

// The wire form of HTTP/1.1 messages, as the listener reads and writes them.
namespace http {

QByteArray serialize(const HttpResponse& r, bool close);
// {"error": code} with the status.
HttpResponse errorResponse(int status, const char* code);

enum class Chunks { Incomplete, Done, TooLarge, Bad };
// A whole chunked body at the start of raw, decoded; consumed counts the bytes it took,
// trailer included. Sizes over the limit are refused as soon as they are announced.
Chunks decodeChunked(const QByteArray& raw, qsizetype maxBody, QByteArray* body, qsizetype* consumed);

struct Head {
    QByteArray method, target, version;
    QHash<QByteArray, QByteArray> headers;  // names lower-cased
};
// The request line and the header fields; false when they are not well formed.
bool parseHead(const QByteArray& text, Head* head);

}  // namespace http

}  // namespace backend
