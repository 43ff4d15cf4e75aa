#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>

namespace platform {
class KeyValueStore;
class Reachability;
}

// The process-wide services of the point of sale, opened once at start-up: the document
// database in the data folder, the connectivity guard, the authentication service and, when
// the deployment names no back end, the embedded one on a loopback port. With a server
// address the till is a device of that shared server: it signs in there and its database is
// the remote client over a cache file of the data folder.
class AppServices : public QObject {
    Q_OBJECT
public:
    static AppServices& instance();

    // The data folder (QStandardPaths::AppDataLocation unless set, e.g. by tests).
    static QString dataFolder();
    static void setDataFolder(const QString& folder);

    // Opens the database, starts the connectivity guard and the embedded back end. Throws
    // when the database or the back end cannot start.
    QCoro::Task<void> start();
    // Country detection and the default printer (its stations in the store given): started
    // without waiting, failures logged.
    void startBackgroundTasks(platform::KeyValueStore& store);
    // Starts the role service for the session's enterprise, without waiting.
    static void syncRolePermissions();

    platform::Reachability* reachability() const { return reachability_.get(); }
    void setReachability(std::shared_ptr<platform::Reachability> r) { reachability_ = std::move(r); }
    // The embedded back end's address, empty when the deployment names one.
    QString embeddedBackendUrl() const { return embeddedUrl_; }

    void stopForTests();

    // Makes the application's HTTP client the process-wide one (platform::httpClient()).
    static void installHttpClient();

private:
    AppServices() = default;
    void startEmbeddedBackend();
    static void useSharedServer(const QString& folder, const QString& apiBase);
    std::shared_ptr<platform::Reachability> reachability_;
    std::shared_ptr<QObject> backend_;
    QString embeddedUrl_;
    bool started_ = false;
};
