#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

namespace platform {

// One running till per data folder: two processes on one folder would each keep their own copy
// of the local store and never see the other's writes. The first start holds a lock file in the
// folder and listens on a local socket; a later start asks it to come forward instead.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process now owns the folder. A lock left by a process that no longer runs
    // is taken over.
    bool acquire();
    // From a process that could not acquire: asks the running one to bring its window forward.
    // False when it did not answer (it may be hung or still starting).
    bool notifyRunning(int timeoutMs = 2000);

    QString lockFilePath() const;

signals:
    // Another start on the same folder asked for the window.
    void activationRequested();

private:
    QString folder_;
    QString serverName_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

}  // namespace platform
