#pragma once

#include "platform/file_storage.h"

#include <memory>

namespace platform {

class Clock;
class ServerStateDb;

// The deployment's files in the shared store's database (table "server_files"), so that a
// file put through one server is read through any other; the same paths, tokens and download
// addresses as EmbeddedFileStorage. A server that still has a files folder of its own (as
// before they were shared) moves it in once, then renames it "<folder>.imported".
class DatabaseFileStorage : public FileStorage {
public:
    // Times of change come from clock, which outlives the storage.
    DatabaseFileStorage(std::shared_ptr<ServerStateDb> db, QString publicBase, Clock& clock);
    // The objects of an EmbeddedFileStorage folder, once; a path the table holds already wins.
    void importFolder(const QString& folder);

    QCoro::Task<void> putBytes(QString path, QByteArray bytes, QString contentType,
                               StorageCustomMetadata custom = {}) override;
    QCoro::Task<void> putFile(QString path, QString localFile, QString contentType,
                              StorageCustomMetadata custom = {}) override;
    QCoro::Task<void> remove(QString path) override;
    QCoro::Task<StorageMetadata> metadata(QString path) override;
    QCoro::Task<QString> downloadUrl(QString path) override;
    bool ownsUrl(const QString& url) const override;
    QCoro::Task<QByteArray> readDownloadUrl(QString url) override;

private:
    void write(const QString& path, const QByteArray& bytes, const QString& contentType, const StorageCustomMetadata& custom);

    std::shared_ptr<ServerStateDb> db_;
    QString publicBase_;
    Clock& clock_;
};

}  // namespace platform
