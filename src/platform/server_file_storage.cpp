/*
 * Stores and looks up files on a shared server by posting one encoded map per operation and
 * decoding the map that comes back. The public methods build the request map and read the reply's
 * fields, while call() does the rest for them: token, address, encoding and the translation of
 * failures into StorageError. putFile() reads the local file and goes through putBytes(), so both
 * uploads share the same path check and time limit.
 */
#include "platform/server_file_storage.h"

#include "docdb/value_codec.h"
#include "platform/http_client.h"

#include <QFile>

namespace platform {

using docdb::Map;
using docdb::Value;

ServerFileStorage::ServerFileStorage(QUrl server, IdToken idToken, HttpClient& http)
    : server_(std::move(server)), idToken_(std::move(idToken)), http_(http) {
    // Resolving a relative address replaces whatever follows the last slash. Without this, a root
    // path of "/shop" would give "/db/files/put" instead of "/shop/db/files/put".
    if (!server_.path().endsWith(QLatin1Char('/'))) server_.setPath(server_.path() + QLatin1Char('/'));
}

QCoro::Task<Map> ServerFileStorage::call(QString op, Map body, int timeoutMs) {
    QString token;
    // The token is asked for on each call, so a renewed one is picked up. With no provider, or an
    // empty token, the request goes without an Authorization header.
    if (idToken_) {
        auto tokenTask = idToken_();
        token = co_await tokenTask;
    }
    HttpRequest request;
    request.method = "POST";
    request.url = server_.resolved(QUrl(QStringLiteral("db/files/") + op));
    request.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/octet-stream")});
    if (!token.isEmpty()) request.headers.append({QByteArrayLiteral("Authorization"), "Bearer " + token.toUtf8()});
    request.body = docdb::codec::encodeWire(Value(std::move(body)));
    request.timeoutMs = timeoutMs;
    HttpClient& http = http_;
    auto sendTask = http.send(std::move(request));
    const HttpResponse reply = co_await sendTask;
    if (!reply.replied())
        throw StorageError(dorvik::Code::Unavailable, QStringLiteral("The file server cannot be reached: %1").arg(reply.errorText));
    // Decided by the status alone, before the body is decoded, so the caller gets this message
    // whatever the reply contains.
    if (reply.status == 413) throw StorageError(dorvik::Code::InvalidArgument, QStringLiteral("The file is larger than the server takes"));
    Value decoded;
    // A body that cannot be decoded is not reported as such: decoded stays unset and the status is
    // reported at the end, as for a 502 with an HTML page.
    try {
        decoded = docdb::codec::decodeWire(reply.body);
    } catch (const std::exception&) {
    }
    // Success takes both status 200 and a map; a 200 with any other body falls through to an
    // error.
    if (reply.status == 200 && decoded.isMap()) co_return decoded.toMap();
    if (decoded.isMap() && decoded.toMap().value(QStringLiteral("error")).isString()) {
        const Map& m = decoded.toMap();
        // The server's own code is passed on unchanged, so callers can tell a missing file from a
        // refused one.
        throw StorageError(m.value(QStringLiteral("error")).toString(), m.value(QStringLiteral("message")).toString());
    }
    throw StorageError(dorvik::Code::Unavailable, QStringLiteral("The file server answered %1").arg(reply.status));
}

QCoro::Task<void> ServerFileStorage::putBytes(QString path, QByteArray bytes, QString contentType, StorageCustomMetadata custom) {
    // Refused before anything is sent, so a bad path costs no upload.
    if (!isValidStoragePath(path)) throw StorageError(dorvik::Code::InvalidArgument, QStringLiteral("refused path"));
    Map customMap;
    for (const auto& [k, v] : custom) customMap.insert(k, v);
    Map body{{QStringLiteral("path"), path},
             {QStringLiteral("content_type"), contentType},
             {QStringLiteral("custom"), Value(std::move(customMap))},
             {QStringLiteral("bytes"), Value(bytes)}};
    // Uploads get 120 seconds, since the file's bytes travel inside this one request; the other
    // operations use the client's default limit.
    auto task = call(QStringLiteral("put"), std::move(body), kPutTimeoutMs);
    co_await task;
}

QCoro::Task<void> ServerFileStorage::putFile(QString path, QString localFile, QString contentType, StorageCustomMetadata custom) {
    QFile in(localFile);
    // Any failure to open the file is reported as NotFound, a lack of read permission included.
    if (!in.open(QIODevice::ReadOnly)) throw StorageError(dorvik::Code::NotFound, QStringLiteral("cannot read the file to put"));
    // The whole file is held in memory, because it is sent as a single request body.
    const QByteArray bytes = in.readAll();
    auto task = putBytes(std::move(path), bytes, std::move(contentType), std::move(custom));
    co_await task;
}

QCoro::Task<void> ServerFileStorage::remove(QString path) {
    auto task = call(QStringLiteral("remove"), Map{{QStringLiteral("path"), path}}, HttpRequest::kDefaultTimeoutMs);
    co_await task;
}

QCoro::Task<StorageMetadata> ServerFileStorage::metadata(QString path) {
    auto task = call(QStringLiteral("metadata"), Map{{QStringLiteral("path"), path}}, HttpRequest::kDefaultTimeoutMs);
    const Map m = co_await task;
    StorageMetadata out;
    out.path = m.value(QStringLiteral("path")).toString();
    out.contentType = m.value(QStringLiteral("content_type")).toString();
    out.size = m.value(QStringLiteral("size")).toInt();
    out.updated = m.value(QStringLiteral("updated")).toDateTime();
    // Held in a named local so that it outlives the loop over its map.
    const Value custom = m.value(QStringLiteral("custom"));
    for (const auto& [k, v] : custom.toMap()) out.custom[k] = v.toString();
    co_return out;
}

QCoro::Task<QString> ServerFileStorage::downloadUrl(QString path) {
    auto task = call(QStringLiteral("url"), Map{{QStringLiteral("path"), path}}, HttpRequest::kDefaultTimeoutMs);
    const Map m = co_await task;
    const QString url = m.value(QStringLiteral("url")).toString();
    // A reply without an address is treated as a server failure, so callers do not receive an
    // empty string as a result.
    if (url.isEmpty()) throw StorageError(dorvik::Code::Unavailable, QStringLiteral("The file server gave no address"));
    co_return url;
}

}  // namespace platform
