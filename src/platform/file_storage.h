#pragma once

#include "errors/error.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <map>
#include <memory>

namespace platform {

// Every failure of the file storage, so that callers can tell a storage failure from others.
// Codes: "invalid-argument" (a path refused), "not-found", "failed-precondition" (no URL for
// that object), "unavailable" (the files could not be read or written).
class StorageError : public dorvik::Error {
public:
    StorageError(QString code, QString detail)
        : dorvik::Error(std::move(code), dorvik::kUnknownErrorKey, std::move(detail), QStringLiteral("storage")) {}
};
bool isStorageError(const std::exception_ptr& error);

using StorageCustomMetadata = std::map<QString, QString>;

struct StorageMetadata {
    QString path;
    QString contentType;
    qint64 size = 0;
    QDateTime updated;
    StorageCustomMetadata custom;
};

// Files kept by path ("images/produits/<id>.jpg"). A shared deployment replaces the embedded
// implementation behind this seam.
class FileStorage {
public:
    virtual ~FileStorage() = default;

    // An existing object is replaced whole: the new one is written aside, then renamed over it.
    virtual QCoro::Task<void> putBytes(QString path, QByteArray bytes, QString contentType,
                                       StorageCustomMetadata custom = {}) = 0;
    virtual QCoro::Task<void> putFile(QString path, QString localFile, QString contentType,
                                      StorageCustomMetadata custom = {}) = 0;
    // Deleting an object that is not there fails with "not-found".
    virtual QCoro::Task<void> remove(QString path) = 0;
    virtual QCoro::Task<StorageMetadata> metadata(QString path) = 0;
    // The public base + path + "?token=" + the object's token. Objects under "digital/" are
    // goods sold to buyers and never get one.
    virtual QCoro::Task<QString> downloadUrl(QString path) = 0;
    // Whether url is one of this storage's download addresses (it starts with the public base);
    // such an address is read through readDownloadUrl, never over the network.
    virtual bool ownsUrl(const QString& /*url*/) const { return false; }
    // The bytes behind one of its download addresses; "not-found" for a wrong token, an object
    // that is not there or under "digital/".
    virtual QCoro::Task<QByteArray> readDownloadUrl(QString url);
};

// Relative, segments of ASCII letters, digits, ".", "_" and "-", none empty, "." or "..".
bool isValidStoragePath(const QString& path);
inline const QString kPrivateStoragePrefix = QStringLiteral("digital/");

// Objects as files under <folder>/objects, each with its description (content type, custom
// metadata, token) under <folder>/meta.
class EmbeddedFileStorage : public FileStorage {
public:
    EmbeddedFileStorage(QString folder, QString publicBase);

    QCoro::Task<void> putBytes(QString path, QByteArray bytes, QString contentType,
                               StorageCustomMetadata custom = {}) override;
    QCoro::Task<void> putFile(QString path, QString localFile, QString contentType,
                              StorageCustomMetadata custom = {}) override;
    QCoro::Task<void> remove(QString path) override;
    QCoro::Task<StorageMetadata> metadata(QString path) override;
    QCoro::Task<QString> downloadUrl(QString path) override;
    bool ownsUrl(const QString& url) const override;
    QCoro::Task<QByteArray> readDownloadUrl(QString url) override;

    // Where an object's bytes are, for the image views of this machine.
    QString localPath(const QString& path) const;

private:
    void write(const QString& path, const QByteArray& bytes, const QString& contentType,
               const StorageCustomMetadata& custom);
    QString metaPath(const QString& path) const;

    QString folder_;
    QString publicBase_;
};

}  // namespace platform
