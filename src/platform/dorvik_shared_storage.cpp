/*
 * Exchanges small UTF-8 text and JSON files with other programs through one shared folder. Writes
 * go through writeSync(), which fills a temporary file and renames it over the target, so a reader
 * finds either the old text or the new one. Reads go through read(), whose result decodeJson() can
 * turn into an object after checking its schema version. Problems with a file's content come back
 * from reads as a state, while failed writes throw.
 */
#include "platform/dorvik_shared_storage.h"

#include "docdb/json.h"
#include "errors/error.h"
#include "platform/deployment_settings.h"
#include "platform/safe_file_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>
#include <QStringDecoder>

#include <atomic>
#include <cstdio>

#ifndef DORVIK_BUNDLE_IDENTIFIER
#error "the build names the bundle identifier"
#endif

namespace platform {

namespace {
Q_LOGGING_CATEGORY(lcShared, "dorvik.platform.shared")

[[noreturn]] void fail(const char* code, const QString& detail) {
    throw dorvik::Error(QString::fromLatin1(code), dorvik::kUnknownErrorKey, detail);
}

// A file of a newer build is said once per file, not at every poll.
void logNewerOnce(const QString& name, qint64 version) {
    // The mutex guards the set across threads. Only the name is remembered, so a later, still
    // higher version of the same file is not logged again in this process.
    static QMutex mutex;
    static QSet<QString> told;
    QMutexLocker lock(&mutex);
    if (told.contains(name)) return;
    told.insert(name);
    qCWarning(lcShared) << "shared file" << name << "has schema version" << version << "newer than"
                        << DorvikSharedStorage::kSchemaVersion << "; not read";
}

// Temporary names start with "." so that readers and the watcher pass them by; the process id
// and a counter keep two writers, here or in another process, off each other's file.
QString temporaryPath(const QString& folder, const QString& name) {
    // The file sits in the target's own folder because a rename is atomic only within one file
    // system. For "orders.json" in process 4312, the first name is "/.orders.json.4312.1.tmp"
    // under the folder.
    static std::atomic<quint64> counter{0};
    return folder + QStringLiteral("/.") + name + QLatin1Char('.') + QString::number(QCoreApplication::applicationPid()) +
           QLatin1Char('.') + QString::number(++counter) + QStringLiteral(".tmp");
}
}  // namespace

DorvikSharedStorage::DorvikSharedStorage(QString folder) : folder_(std::move(folder)) {}

DorvikSharedStorage DorvikSharedStorage::fromSettings(const DeploymentSettings& settings) {
    // Trimmed so that a setting of blanks counts as empty and selects the platform's folder.
    return DorvikSharedStorage(settings.value(Setting::sharedFolder).trimmed());
}

QString DorvikSharedStorage::bundleIdentifier() { return QStringLiteral(DORVIK_BUNDLE_IDENTIFIER); }

// Worked out anew at each call. A configured folder is returned as it is; without one HOME must be
// set, or this throws, which reaches the callers of both read() and writeSync().
QString DorvikSharedStorage::sharedDirectory() const {
    if (!folder_.isEmpty()) return folder_;
    const QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty()) fail(dorvik::Code::FailedPrecondition, QStringLiteral("HOME not set"));
#ifdef Q_OS_MACOS
    return home + QStringLiteral("/Library/Application Support/") + bundleIdentifier();
#else
    // A relative XDG_DATA_HOME is invalid by its own rules and is passed over.
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // With HOME=/home/till and XDG_DATA_HOME unset or "data", the base is /home/till/.local/share;
    // with "/srv/data" it is that folder.
    if (data.isEmpty() || !QDir::isAbsolutePath(data)) data = home + QStringLiteral("/.local/share");
    return data + QLatin1Char('/') + bundleIdentifier();
#endif
}

// Keeps a file that is not there apart from one that is there but can't be used, so callers can
// treat the first as normal. A name that safeFile() turns down also reads as missing.
SharedFileRead DorvikSharedStorage::read(const QString& name) const {
    const std::optional<QString> path = safeFile(sharedDirectory() + QLatin1Char('/') + name);
    if (!path) return {};
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (!file.exists()) return {};
        // First written between the failed open and the look: it is there now.
        if (!file.open(QIODevice::ReadOnly)) return {SharedFileRead::State::unreadable, {}};
    }
    // Asks for one byte more than allowed: with a limit of 1000, getting 1001 bytes proves the
    // file too long without loading the rest.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > kMaxFileBytes) return {SharedFileRead::State::unreadable, {}};
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // The decoder knows of bad bytes only once the text has been converted, so this check has to
    // follow it. Such a file is refused whole and not passed on with replacement characters.
    if (utf8.hasError()) return {SharedFileRead::State::unreadable, {}};
    return {SharedFileRead::State::text, std::move(text)};
}

// Replaces the whole file or throws, leaving the earlier one in place on failure.
void DorvikSharedStorage::writeSync(const QString& name, const docdb::Value& value) const {
    // A string value is written as raw text, without JSON quotes or escapes; other values are
    // serialized as JSON.
    const QByteArray bytes = value.isString() ? value.toString().toUtf8() : docdb::json::write(value);
    const QString folder = sharedDirectory();
    const std::optional<QString> target = safeFile(folder + QLatin1Char('/') + name);
    // Checked before the folder is made, so a bad name leaves nothing behind. A blank name needs
    // its own test because the joined path would point at the folder itself.
    if (!target || name.trimmed().isEmpty()) fail(dorvik::Code::InvalidArgument, QStringLiteral("no shared file name"));
    if (!QDir().mkpath(folder)) fail(dorvik::Code::Unavailable, QStringLiteral("shared folder not made: ") + folder);
    const QString temporary = temporaryPath(folder, name.trimmed());
    QFile file(temporary);
    // NewOnly makes the open fail if the temporary name already exists, so another file is never
    // overwritten by accident.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        fail(dorvik::Code::Unavailable, QStringLiteral("shared file not written: ") + file.errorString());
    // The flush brings out errors of buffered data while the target is still untouched; a short
    // write counts as a failure too.
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    // No sync to disk: a snapshot lost to a power cut is rewritten by the next change, and the
    // rename alone keeps readers from a partial text.
    if (!written || file.error() != QFileDevice::NoError ||
        std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(*target).constData()) != 0) {
        const QString why = file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("rename failed");
        // Each failed attempt has its own temporary name, so without this they would pile up in
        // the folder.
        QFile::remove(temporary);
        fail(dorvik::Code::Unavailable, QStringLiteral("shared file not written: ") + why);
    }
}

// The body never suspends: the write blocks the calling thread, and an exception from it is
// delivered through the task.
QCoro::Task<void> DorvikSharedStorage::write(QString name, QString text) const {
    writeSync(name, docdb::Value(std::move(text)));
    co_return;
}

// Stamps this build's schema version over whatever version the object carried. The map is taken by
// value, so the caller's copy keeps its own.
void DorvikSharedStorage::writeJson(const QString& name, docdb::Map object) const {
    object.remove(schemaVersionKey);
    object.insert(schemaVersionKey, kSchemaVersion);
    writeSync(name, docdb::Value(std::move(object)));
}

SharedJsonRead DorvikSharedStorage::readJson(const QString& name) const { return decodeJson(read(name), name); }

// Sorts a finished read into states, from missing to a usable object. The text is kept for broken,
// non-object and newer files, but the map is filled only for an object this build may read.
SharedJsonRead DorvikSharedStorage::decodeJson(const SharedFileRead& read, const QString& name) {
    using S = SharedJsonRead::State;
    if (read.state == SharedFileRead::State::missing) return {};
    if (read.state == SharedFileRead::State::unreadable) return {S::unreadable, {}, {}};
    QString error;
    docdb::Value value = docdb::json::read(read.text.toUtf8(), &error);
    if (!error.isEmpty()) return {S::notJson, read.text, {}};
    if (!value.isMap()) return {S::notObject, read.text, {}};
    // An absent version is the first one.
    const docdb::Value version = value.toMap().value(schemaVersionKey);
    // If kSchemaVersion were 3, a file with 4 would be refused, while 3, 2 or no version would
    // pass.
    if (version.isInt() && version.toInt() > kSchemaVersion) {
        logNewerOnce(name, version.toInt());
        return {S::newer, read.text, {}};
    }
    return {S::object, read.text, value.toMap()};
}

}  // namespace platform
