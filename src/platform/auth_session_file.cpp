/*
 * Stores a signed-in user and a service's extra fields as one compact JSON object, under a path
 * that authSessionFile derives, and reads both back by the shared uid and email keys.
 */
#include "platform/auth_session_file.h"

#include "docdb/owner_only_files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>

namespace platform {

namespace {
const QString kUid = QStringLiteral("uid");
const QString kEmail = QStringLiteral("email");
}  // namespace

QString authSessionFile(const QString& folder, const QString& stem, const QString& instanceName) {
    if (instanceName == AuthService::defaultName) return QDir(folder).filePath(stem + QStringLiteral(".json"));
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    // With the stem "s", the name "desk-2" gives s_desk-2.json, while "a/b" gives s_ followed by
    // the first 32 hex digits of its SHA-256.
    const QString tag = plain.match(instanceName).hasMatch()
        ? instanceName
        : QString::fromLatin1(QCryptographicHash::hash(instanceName.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
    return QDir(folder).filePath(stem + QLatin1Char('_') + tag + QStringLiteral(".json"));
}

void writeAuthSession(const QString& path, const std::optional<AuthUser>& user, QJsonObject fields) {
    if (!user) {
        QFile::remove(path);
        return;
    }
    // Set last, so uid and email replace entries of those names in the caller's fields.
    fields.insert(kUid, user->uid);
    fields.insert(kEmail, user->email);
    docdb::owner_only::replaceFile(path, QJsonDocument(fields).toJson(QJsonDocument::Compact));
}

std::optional<std::pair<AuthUser, QJsonObject>> readAuthSession(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
    const QString uid = o.value(kUid).toString();
    // Broken JSON ends here too: it parses to an empty object, whose uid is empty.
    if (uid.isEmpty()) return std::nullopt;
    return std::pair{AuthUser{uid, o.value(kEmail).toString()}, o};
}

}  // namespace platform
