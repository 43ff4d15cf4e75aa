#include "platform/auth_session_file.h"

#include "platform/auth_service.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>

namespace platform {

QString authSessionFile(const QString& folder, const QString& stem, const QString& instanceName) {
    if (instanceName == AuthService::defaultName) return QDir(folder).filePath(stem + QStringLiteral(".json"));
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    const QString tag = plain.match(instanceName).hasMatch()
        ? instanceName
        : QString::fromLatin1(QCryptographicHash::hash(instanceName.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
    return QDir(folder).filePath(stem + QLatin1Char('_') + tag + QStringLiteral(".json"));
}

}  // namespace platform
