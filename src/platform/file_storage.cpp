/*
 * Keeps each object as two files under one folder: its bytes under objects/ and a small JSON
 * description with content type, custom metadata and token under meta/. putBytes and putFile both
 * end in write, which stores the bytes first and the description second. The reading and deleting
 * calls find both files again from the path alone, so no index is held in memory, and each checks
 * the path before touching the disk. An address made by downloadUrl is read back by
 * readDownloadUrl until the next write of that object changes its token.
 */
#include "platform/file_storage.h"

#include "docdb/owner_only_files.h"
#include "platform/deployment_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

namespace platform {

namespace {
// Dots are allowed inside a segment, so "." and ".." have to be refused by name: "a/../../x"
// joined to objects/ would land beside that folder, not in it.
bool validSegment(const QString& s) {
    if (s.isEmpty() || s == QLatin1String(".") || s == QLatin1String("..")) return false;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        // Comparing with ASCII ranges keeps out accented letters, which QChar::isLetter would
        // accept. "?" and "%" are out too, so a path can stand in an address unescaped and
        // readDownloadUrl can cut at the first "?".
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.' ||
                        u == '_' || u == '-';
        if (!ok) return false;
    }
    return true;
}

void checkPath(const QString& path) {
    if (!isValidStoragePath(path)) throw StorageError(dorvik::Code::InvalidArgument, QStringLiteral("refused path"));
}

QString newToken() {
    // Eight 32-bit words from the system's generator make 256 random bits, written as 64 hex
    // digits that need no escaping in an address.
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof(words)).toHex());
}

// Owner-only like the rest of the data folder (shops' files, buyers' goods), and written aside,
// then renamed over the old one.
void saveWhole(const QString& file, const QByteArray& bytes) {
    // A path may be nested: "images/a/b.jpg" needs images/a under objects/ and again under meta/
    // before either file can be written.
    if (!docdb::owner_only::makeFolder(QFileInfo(file).absolutePath()))
        throw StorageError(dorvik::Code::Unavailable, QStringLiteral("cannot make the folder of an object"));
    if (!docdb::owner_only::replaceFile(file, bytes))
        throw StorageError(dorvik::Code::Unavailable, QStringLiteral("cannot write an object"));
}
}  // namespace

bool isStorageError(const std::exception_ptr& error) {
    // Rethrowing a null pointer is undefined behaviour, so "no error" is answered before the type
    // is found by rethrowing.
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const StorageError&) {
        return true;
    } catch (...) {
        return false;
    }
}


bool isValidStoragePath(const QString& path) {
    if (path.isEmpty() || path.contains(QLatin1Char('\\'))) return false;
    // split keeps empty parts, so "a//b" and "a/" are refused as well.
    const QStringList segments = path.split(QLatin1Char('/'));
    for (const QString& s : segments)
        if (!validSegment(s)) return false;  // a leading "/" gives an empty first segment
    return true;
}

EmbeddedFileStorage::EmbeddedFileStorage(QString folder, QString publicBase)
    : folder_(std::move(folder)), publicBase_(std::move(publicBase)) {}

QString EmbeddedFileStorage::localPath(const QString& path) const { return folder_ + QStringLiteral("/objects/") + path; }
// The suffix is added to the whole name: "a.jpg" and "a.png" get "a.jpg.json" and "a.png.json" and
// don't share a description.
QString EmbeddedFileStorage::metaPath(const QString& path) const {
    return folder_ + QStringLiteral("/meta/") + path + QStringLiteral(".json");
}

void EmbeddedFileStorage::write(const QString& path, const QByteArray& bytes, const QString& contentType,
                                const StorageCustomMetadata& custom) {
    checkPath(path);
    QJsonObject customJson;
    for (const auto& [k, v] : custom) customJson.insert(k, v);
    // Every write gets a fresh token, so a picture cached under its former address is not shown
    // for the new one.
    const QJsonObject meta{{QStringLiteral("content_type"), contentType},
                           {QStringLiteral("custom"), customJson},
                           {QStringLiteral("token"), newToken()}};
    // Bytes go first: if this save fails, the earlier description and its token stay as they were.
    // If only the second fails for a path that had no description, the object exists but
    // downloadUrl answers "no token".
    saveWhole(localPath(path), bytes);
    saveWhole(metaPath(path), QJsonDocument(meta).toJson(QJsonDocument::Compact));
}

QCoro::Task<void> EmbeddedFileStorage::putBytes(QString path, QByteArray bytes, QString contentType,
                                                StorageCustomMetadata custom) {
    write(path, bytes, contentType, custom);
    co_return;
}

QCoro::Task<void> EmbeddedFileStorage::putFile(QString path, QString localFile, QString contentType,
                                               StorageCustomMetadata custom) {
    // Checked before the local file is opened, so a bad path is reported as such even when that
    // file is missing too.
    checkPath(path);
    QFile in(localFile);
    if (!in.open(QIODevice::ReadOnly)) throw StorageError(dorvik::Code::NotFound, QStringLiteral("cannot read the file to put"));
    write(path, in.readAll(), contentType, custom);
    co_return;
}

QCoro::Task<void> EmbeddedFileStorage::remove(QString path) {
    checkPath(path);
    // isFile also turns away a path that names a folder, such as "images" when "images/a.jpg"
    // exists.
    if (!QFileInfo(localPath(path)).isFile()) throw StorageError(dorvik::Code::NotFound, QStringLiteral("no such object"));
    if (!QFile::remove(localPath(path))) throw StorageError(dorvik::Code::Unavailable, QStringLiteral("cannot delete"));
    // The result is ignored because the object already counts as gone: the other calls look for
    // the bytes, and a later write replaces a description left behind.
    QFile::remove(metaPath(path));
    co_return;
}

QCoro::Task<StorageMetadata> EmbeddedFileStorage::metadata(QString path) {
    checkPath(path);
    const QFileInfo info(localPath(path));
    if (!info.isFile()) throw StorageError(dorvik::Code::NotFound, QStringLiteral("no such object"));
    QFile metaFile(metaPath(path));
    QJsonObject meta;
    // A missing or unparsable description gives an empty object here, so content type and custom
    // metadata come out empty while size and time, taken from the bytes' file, still hold.
    if (metaFile.open(QIODevice::ReadOnly)) meta = QJsonDocument::fromJson(metaFile.readAll()).object();
    StorageMetadata out;
    out.path = path;
    out.contentType = meta.value(QStringLiteral("content_type")).toString();
    out.size = info.size();
    out.updated = info.lastModified();
    const QJsonObject custom = meta.value(QStringLiteral("custom")).toObject();
    for (auto it = custom.begin(); it != custom.end(); ++it) out.custom[it.key()] = it.value().toString();
    co_return out;
}

QCoro::Task<QByteArray> FileStorage::readDownloadUrl(QString /*url*/) {
    throw StorageError(dorvik::Code::FailedPrecondition, QStringLiteral("this storage serves no addresses"));
    // Never reached, but it makes this body a coroutine: without it the error would leave at the
    // call itself and not through the task.
    co_return {};
}

bool EmbeddedFileStorage::ownsUrl(const QString& url) const {
    // Every string starts with an empty one, so without the first test a storage with no public
    // base would claim all addresses.
    return !publicBase_.isEmpty() && url.startsWith(publicBase_);
}

QCoro::Task<QByteArray> EmbeddedFileStorage::readDownloadUrl(QString url) {
    if (!ownsUrl(url)) throw StorageError(dorvik::Code::InvalidArgument, QStringLiteral("not an address of this storage"));
    QString rest = url.mid(publicBase_.size());
    // The base may be set with or without its final "/"; downloadUrl adds a missing one, and it is
    // taken off here.
    if (rest.startsWith(QLatin1Char('/'))) rest.remove(0, 1);
    // "images/a.jpg?token=ab" splits into the path "images/a.jpg" and the query "token=ab", which
    // leaves "ab" as the given token. Anything after it, such as "&x=1", would count as part of
    // the token and fail the comparison.
    const qsizetype q = rest.indexOf(QLatin1Char('?'));
    const QString path = q < 0 ? rest : rest.left(q);
    const QString query = q < 0 ? QString() : rest.mid(q + 1);
    const QString prefix = QStringLiteral("token=");
    const QString given = query.startsWith(prefix) ? query.mid(prefix.size()) : QString();
    if (!isValidStoragePath(path) || path.startsWith(kPrivateStoragePrefix))
        throw StorageError(dorvik::Code::NotFound, QStringLiteral("no such object"));
    QFile metaFile(metaPath(path));
    QFile object(localPath(path));
    if (!metaFile.open(QIODevice::ReadOnly) || !object.open(QIODevice::ReadOnly))
        throw StorageError(dorvik::Code::NotFound, QStringLiteral("no such object"));
    // A description without a token reads as an empty string, which an address without a token
    // would equal; hence the isEmpty test before the comparison.
    const QString token = QJsonDocument::fromJson(metaFile.readAll()).object().value(QStringLiteral("token")).toString();
    // A former token names a former version of the object, which is gone.
    if (token.isEmpty() || given != token) throw StorageError(dorvik::Code::NotFound, QStringLiteral("no such object"));
    co_return object.readAll();
}

QCoro::Task<QString> EmbeddedFileStorage::downloadUrl(QString path) {
    checkPath(path);
    if (path.startsWith(kPrivateStoragePrefix))
        throw StorageError(dorvik::Code::FailedPrecondition, QStringLiteral("private objects have no address"));
    if (publicBase_.isEmpty()) throw StorageError(dorvik::Code::FailedPrecondition, QStringLiteral("no public base set"));
    if (!QFileInfo(localPath(path)).isFile()) throw StorageError(dorvik::Code::NotFound, QStringLiteral("no such object"));
    QFile metaFile(metaPath(path));
    // The bytes exist at this point, so a description that can't be read is "unavailable" and not
    // "not-found".
    if (!metaFile.open(QIODevice::ReadOnly)) throw StorageError(dorvik::Code::Unavailable, QStringLiteral("no token"));
    const QString token = QJsonDocument::fromJson(metaFile.readAll()).object().value(QStringLiteral("token")).toString();
    if (token.isEmpty()) throw StorageError(dorvik::Code::Unavailable, QStringLiteral("no token"));
    QString base = publicBase_;
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    co_return base + path + QStringLiteral("?token=") + token;
}

}  // namespace platform
