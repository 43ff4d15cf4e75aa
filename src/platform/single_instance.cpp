#include "platform/single_instance.h"

#include "docdb/owner_only_files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace platform {
namespace {
const QByteArray kActivate = QByteArrayLiteral("activate\n");

// Socket names are short (a Unix socket path has ~100 bytes), so the folder is hashed.
QString serverNameFor(const QString& folder) {
    const QByteArray key = QDir(folder).absolutePath().toUtf8();
    return QStringLiteral("dorvik-") +
           QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
}
}  // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent), folder_(dataFolder), serverName_(serverNameFor(dataFolder)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockFilePath() const { return QDir(folder_).filePath(QStringLiteral("dorvik.lock")); }

bool SingleInstance::acquire() {
    if (lock_ && lock_->isLocked()) return true;
    if (!docdb::owner_only::makeFolder(folder_)) return false;
    lock_ = std::make_unique<QLockFile>(lockFilePath());
    // Never stale by age: a till runs for days. A lock whose process is gone is stale anyway.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) return false;
    docdb::owner_only::narrowFile(lockFilePath());

    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket left by a crashed run is nobody's.
    QLocalServer::removeServer(serverName_);
    if (!server_->listen(serverName_)) {
        // The till still runs alone (the lock holds); only the bring-forward request is lost.
        qWarning("single instance: cannot listen on %s: %s", qPrintable(serverName_),
                 qPrintable(server_->errorString()));
        return true;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // Only the one fixed request is understood; anything else is dropped.
                if (socket->readAll().startsWith(kActivate.trimmed())) emit activationRequested();
                socket->disconnectFromServer();
            });
        }
    });
    return true;
}

bool SingleInstance::notifyRunning(int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(kActivate);
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    socket.disconnectFromServer();
    return true;
}

}  // namespace platform
