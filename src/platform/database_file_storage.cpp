/*
 * Keeps stored objects as rows of the server_files table, bytes and metadata together, one row per
 * path. putBytes and putFile both end in write, which replaces the whole row and its token.
 * downloadUrl builds an address from the public base, the path and the current token;
 * readDownloadUrl takes it apart and serves the bytes only while that token still matches.
 * importFolder fills the same table from an on-disk layout. The tasks contain no co_await, so
 * their database work runs without suspending.
 */
#include "platform/database_file_storage.h"

#include "clock/clock.h"
#include "platform/server_state_db.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

namespace platform {

using docdb::store::SqlEngine;

namespace {
void checkObjectPath(const QString& path) {
    if (!isValidStoragePath(path)) throw StorageError(dorvik::Code::InvalidArgument, QStringLiteral("refused path"));
}

QString freshObjectToken() {
    // Eight 32-bit words from the system generator make 256 bits, written as 64 hex digits, which
    // need no escaping in an address.
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof(words)).toHex());
}

QString customAsJson(const StorageCustomMetadata& custom) {
    QJsonObject o;
    for (const auto& [k, v] : custom) o.insert(k, v);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

StorageError noStoredObject() { return StorageError(dorvik::Code::NotFound, QStringLiteral("no such object")); }

// A database that can't be reached is the storage's "unavailable", as an unreadable disk is.
template <typename F>
auto unavailableOnDbError(F&& work) {
    try {
        return std::forward<F>(work)();
    } catch (const docdb::Error& e) {
        throw StorageError(dorvik::Code::Unavailable, e.message());
    }
}

// One row of server_files without its bytes; custom is JSON text and updated is milliseconds since
// the epoch. metadata() fills the fields by position, so their order must follow its SELECT.
struct StoredFile {
    QString contentType, custom, token;
    qint64 size = 0, updated = 0;
};
}  // namespace

DatabaseFileStorage::DatabaseFileStorage(std::shared_ptr<ServerStateDb> db, QString publicBase, Clock& clock)
    : db_(std::move(db)), publicBase_(std::move(publicBase)), clock_(clock) {}

void DatabaseFileStorage::write(const QString& path, const QByteArray& bytes, const QString& contentType,
                                const StorageCustomMetadata& custom) {
    checkObjectPath(path);
    unavailableOnDbError([&] {
        // One statement sets all the columns, so bytes, type and token change together, and custom
        // metadata is replaced, not merged.
        db_->with([&](SqlEngine& e) {
            // Every write gets a fresh token, so a picture cached under its former address is not
            // shown for the new one.
            auto st = e.prepare(QStringLiteral("INSERT INTO server_files(path, bytes, content_type, custom, token, updated)"
                                               " VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT(path) DO UPDATE SET"
                                               " bytes = excluded.bytes, content_type = excluded.content_type,"
                                               " custom = excluded.custom, token = excluded.token, updated = excluded.updated"));
            st->bind(1, path);
            st->bindBlob(2, bytes);
            st->bind(3, contentType);
            st->bind(4, customAsJson(custom));
            st->bind(5, freshObjectToken());
            st->bind(6, clock_.nowMs());
            st->step();
        });
    });
}

QCoro::Task<void> DatabaseFileStorage::putBytes(QString path, QByteArray bytes, QString contentType, StorageCustomMetadata custom) {
    write(path, bytes, contentType, custom);
    co_return;
}

QCoro::Task<void> DatabaseFileStorage::putFile(QString path, QString localFile, QString contentType, StorageCustomMetadata custom) {
    // write checks the path as well; checking here refuses a bad one before the local file is
    // opened and read whole into memory.
    checkObjectPath(path);
    QFile in(localFile);
    if (!in.open(QIODevice::ReadOnly)) throw StorageError(dorvik::Code::NotFound, QStringLiteral("cannot read the file to put"));
    write(path, in.readAll(), contentType, custom);
    co_return;
}

QCoro::Task<void> DatabaseFileStorage::remove(QString path) {
    checkObjectPath(path);
    const bool removed = unavailableOnDbError([&] {
        return db_->with([&](SqlEngine& e) {
            auto st = e.prepare(QStringLiteral("DELETE FROM server_files WHERE path = ?1"));
            st->bind(1, path);
            st->step();
            // The upsert in write needs path to be unique, so the count is 0 or 1. It is read
            // right after the delete, inside the same with() call, because it tells of the latest
            // statement.
            return e.changedRows() == 1;
        });
    });
    if (!removed) throw noStoredObject();
    co_return;
}

QCoro::Task<StorageMetadata> DatabaseFileStorage::metadata(QString path) {
    checkObjectPath(path);
    const std::optional<StoredFile> row = unavailableOnDbError([&] {
        return db_->with([&](SqlEngine& e) -> std::optional<StoredFile> {
            // octet_length lets the database measure the object, so its bytes aren't fetched; the
            // cast makes the result a 64-bit integer.
            auto st = e.prepare(QStringLiteral("SELECT content_type, custom, token, octet_length(bytes)::BIGINT, updated"
                                               " FROM server_files WHERE path = ?1"));
            st->bind(1, path);
            if (!st->step()) return std::nullopt;
            return StoredFile{st->text(0), st->text(1), st->text(2), st->integer(3), st->integer(4)};
        });
    });
    if (!row) throw noStoredObject();
    StorageMetadata out;
    out.path = path;
    out.contentType = row->contentType;
    out.size = row->size;
    out.updated = QDateTime::fromMSecsSinceEpoch(row->updated);
    const QJsonObject custom = QJsonDocument::fromJson(row->custom.toUtf8()).object();
    // A value that is no string, as imported JSON may hold, comes out as an empty string.
    for (auto it = custom.begin(); it != custom.end(); ++it) out.custom[it.key()] = it.value().toString();
    co_return out;
}

// Without the isEmpty test an empty base would claim every address, since any string starts with
// the empty one.
bool DatabaseFileStorage::ownsUrl(const QString& url) const { return !publicBase_.isEmpty() && url.startsWith(publicBase_); }

QCoro::Task<QByteArray> DatabaseFileStorage::readDownloadUrl(QString url) {
    if (!ownsUrl(url)) throw StorageError(dorvik::Code::InvalidArgument, QStringLiteral("not an address of this storage"));
    // Undoes downloadUrl: what follows the base, say "/a/b.png?token=12ab", loses its slash and
    // splits into the path "a/b.png" and the token "12ab". token= must come first in the query,
    // and all that follows it counts as the token, so an added parameter makes it mismatch.
    QString rest = url.mid(publicBase_.size());
    if (rest.startsWith(QLatin1Char('/'))) rest.remove(0, 1);
    const qsizetype q = rest.indexOf(QLatin1Char('?'));
    const QString path = q < 0 ? rest : rest.left(q);
    const QString query = q < 0 ? QString() : rest.mid(q + 1);
    const QString prefix = QStringLiteral("token=");
    const QString given = query.startsWith(prefix) ? query.mid(prefix.size()) : QString();
    // A private path, a missing token and a wrong one all get the answer of an absent object, so
    // the reply doesn't tell them apart.
    if (!isValidStoragePath(path) || path.startsWith(kPrivateStoragePrefix) || given.isEmpty()) throw noStoredObject();
    // A former token names a former version of the object, which is gone.
    const std::optional<QByteArray> bytes = unavailableOnDbError([&] {
        return db_->with([&](SqlEngine& e) -> std::optional<QByteArray> {
            auto st = e.prepare(QStringLiteral("SELECT bytes FROM server_files WHERE path = ?1 AND token = ?2"));
            st->bind(1, path);
            st->bind(2, given);
            if (!st->step()) return std::nullopt;
            return st->blob(0);
        });
    });
    if (!bytes) throw noStoredObject();
    co_return *bytes;
}

QCoro::Task<QString> DatabaseFileStorage::downloadUrl(QString path) {
    checkObjectPath(path);
    if (path.startsWith(kPrivateStoragePrefix))
        throw StorageError(dorvik::Code::FailedPrecondition, QStringLiteral("private objects have no address"));
    if (publicBase_.isEmpty()) throw StorageError(dorvik::Code::FailedPrecondition, QStringLiteral("no public base set"));
    const QString token = unavailableOnDbError([&] {
        return db_->with([&](SqlEngine& e) {
            auto st = e.prepare(QStringLiteral("SELECT token FROM server_files WHERE path = ?1"));
            st->bind(1, path);
            return st->step() ? st->text(0) : QString();
        });
    });
    // Empty stands for a missing row here, as write and importFolder both store a non-empty token.
    if (token.isEmpty()) throw noStoredObject();
    QString base = publicBase_;
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    co_return base + path + QStringLiteral("?token=") + token;
}

void DatabaseFileStorage::importFolder(const QString& folder) {
    const QString objects = folder + QStringLiteral("/objects");
    if (!QFileInfo(objects).isDir()) return;
    db_->inTransaction([&](SqlEngine& e) {
        // Leaves only the lambda: when this import was recorded before, the rename below is still
        // tried, which finishes a run whose rename failed.
        if (!ServerStateDb::firstImport(e, QStringLiteral("files ") + QFileInfo(folder).absoluteFilePath(), clock_.nowMs())) return;
        auto put = e.prepare(QStringLiteral("INSERT INTO server_files(path, bytes, content_type, custom, token, updated)"
                                            " VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT DO NOTHING"));
        QDirIterator it(objects, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString path = QDir(objects).relativeFilePath(file);
            if (!isValidStoragePath(path)) continue;
            QFile object(file);
            // Throws rather than skips: the folder is renamed after the loop, so a skipped object
            // would drop out of the storage. The throw also keeps that rename from running.
            if (!object.open(QIODevice::ReadOnly)) throw StorageError(dorvik::Code::Unavailable, QStringLiteral("cannot read an object to move"));
            // The object "a/b.png" has its metadata in meta/a/b.png.json. Without that file, or
            // with broken JSON in it, the type is empty, custom is {} and the token is new.
            QFile metaFile(folder + QStringLiteral("/meta/") + path + QStringLiteral(".json"));
            QJsonObject meta;
            if (metaFile.open(QIODevice::ReadOnly)) meta = QJsonDocument::fromJson(metaFile.readAll()).object();
            // The object's token is kept: the addresses already handed out go on working.
            QString token = meta.value(QStringLiteral("token")).toString();
            if (token.isEmpty()) token = freshObjectToken();
            // The statement is prepared once and run per file, so it is reset before new values
            // are bound. DO NOTHING leaves a path already in the table with its own bytes and
            // token.
            put->reset();
            put->bind(1, path);
            put->bindBlob(2, object.readAll());
            put->bind(3, meta.value(QStringLiteral("content_type")).toString());
            put->bind(4, QString::fromUtf8(QJsonDocument(meta.value(QStringLiteral("custom")).toObject()).toJson(QJsonDocument::Compact)));
            put->bind(5, token);
            put->bind(6, QFileInfo(file).lastModified().toMSecsSinceEpoch());
            put->step();
        }
    });
    const QString aside = folder + QStringLiteral(".imported");
    if (QFileInfo::exists(aside) || !QDir().rename(folder, aside)) qWarning("files: the moved files folder could not be renamed");
}

}  // namespace platform
