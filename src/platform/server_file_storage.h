#pragma once

#include "docdb/value.h"
#include "platform/file_storage.h"

#include <QUrl>

#include <functional>

namespace platform {

class HttpClient;

// The shared server's file storage ("/db/files/..." of dorvik-server), behind the same seam as
// the embedded one: a device's pictures and files go where every till of the business reads
// them. Each call carries the signed-in user's id token; the server holds each object to its
// enterprise. Failures are StorageErrors with the server's code ("permission-denied",
// "not-found", "invalid-argument", ...), or "unavailable" when it cannot be reached.
class ServerFileStorage : public FileStorage {
public:
    using IdToken = std::function<QCoro::Task<QString>()>;
    static constexpr int kPutTimeoutMs = 120'000;

    // server: the root the API hangs from ("http://host:8480/"); http outlives the storage.
    ServerFileStorage(QUrl server, IdToken idToken, HttpClient& http);

    QCoro::Task<void> putBytes(QString path, QByteArray bytes, QString contentType,
                               StorageCustomMetadata custom = {}) override;
    QCoro::Task<void> putFile(QString path, QString localFile, QString contentType,
                              StorageCustomMetadata custom = {}) override;
    QCoro::Task<void> remove(QString path) override;
    QCoro::Task<StorageMetadata> metadata(QString path) override;
    QCoro::Task<QString> downloadUrl(QString path) override;

private:
    QCoro::Task<docdb::Map> call(QString op, docdb::Map body, int timeoutMs);

    QUrl server_;
    IdToken idToken_;
    HttpClient& http_;
};

}  // namespace platform
