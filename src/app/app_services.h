#pragma once

#include "clock/clock.h"
#include "docdb/database.h"
#include "foundation/write_guard_service.h"
#include "platform/deployment_settings.h"
#include "platform/key_value_store.h"
#include "printing/printer_devices.h"
#include "session/session_user_source.h"
#include "app/window_host.h"
#include "ui/file_dialog_file_picker.h"
#include "ui/toast_layer.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class BoutiqueFcmService;
class BoutiqueNotificationService;
class ApiCallableFunctions;
class AppWiring;
class CallableFunctions;
class CommandesMigration;
class CountryDetector;
class ProduitImageLoader;
class RolePermissionService;
class SessionListeners;
namespace docdb {
class LocalClient;
}  // namespace docdb
struct SessionServices;
namespace platform {
class AuthService;
class FileStorage;
class HttpClient;
class Reachability;
}  // namespace platform

// The process-wide services of the point of sale, made once by the entry point and kept until
// the process ends: the clock, the deployment's settings, the local store, the HTTP client, the
// connectivity guard, the toasts and the signed-in user; start() opens the document database in
// the data folder, the file storage, the authentication service and, when the deployment names
// no back end, the embedded one on a loopback port. With a server address the till is a device
// of that shared server: it signs in there and its database is the remote client over a cache
// file of the data folder. The wiring hands these to whoever needs them (makeAppContext).
class AppServices : public QObject {
    Q_OBJECT
public:
    // profile: the deployment profile read beneath the config file (none: the file alone).
    explicit AppServices(const QString& profile = QString());
    ~AppServices() override;

    // The data folder (QStandardPaths::AppDataLocation unless set before start(), e.g. by tests).
    QString dataFolder() const;
    // The folder a till opens when none was set (the operator's commands work on it too).
    static QString defaultDataFolder();
    void setDataFolder(const QString& folder) { folder_ = folder; }

    // Opens the database, starts the connectivity guard and the embedded back end. Throws
    // when the database or the back end cannot start.
    QCoro::Task<void> start();
    bool hasDatabase() const { return db_.has_value(); }
    // Country detection and the default printer (its stations in the store): started without
    // waiting, failures logged.
    void startBackgroundTasks();
    // Starts the role service for the session's enterprise, without waiting.
    void syncRolePermissions();

    platform::Clock& clock() { return clock_; }
    platform::DeploymentSettings& settings() { return settings_; }
    platform::KeyValueStore& store() { return store_; }
    platform::HttpClient& http() { return *http_; }
    WriteGuardService& guard() { return guard_; }
    ToastCenter& toasts() { return toasts_; }
    // Files, pictures and folders the person chooses, in the desktop's file dialog.
    FilePicker& picker() { return picker_; }
    // What gives the process's windows the theme and the toasts.
    WindowHost& windows() { return windows_; }
    const PrinterDevices& printers() const { return printers_; }
    const SessionUserSource& session() const { return session_; }
    SessionListeners& listeners() { return *listeners_; }
    CountryDetector& countryDetector();
    // After start().
    docdb::Database& db();
    // The accounts: the shared server's when the deployment names one, else the device's own
    // in the data folder; made when first asked (after the embedded back end started).
    platform::AuthService& auth();
    platform::FileStorage* files() const { return files_.get(); }
    // The shop's notifications and push registration, over the database and the account: after start().
    BoutiqueNotificationService& notifications();
    BoutiqueFcmService& push();
    // Product and shop pictures, kept in the cache folder; the file storage's addresses are
    // read once start() opened it.
    ProduitImageLoader& images();
    // The roles of the signed-in user's enterprise, over the database opened by start().
    RolePermissionService& roles();
    // What the local session acts through, over the database opened by start().
    const SessionServices& sessionServices();
    CommandesMigration& orderStats();
    // The back end's callables as the signed-in account.
    CallableFunctions& callable();

    platform::Reachability* reachability() const { return reachability_.get(); }
    void setReachability(std::shared_ptr<platform::Reachability> r) { reachability_ = std::move(r); }
    // The embedded back end's address, empty when the deployment names one.
    QString embeddedBackendUrl() const { return embeddedUrl_; }

    // The window's routes' objects, kept to the end of the services (they replace any kept before).
    AppWiring& keepWiring(std::unique_ptr<AppWiring> wiring);

    // Stops what start() started; the next start makes the account service again, as a restart.
    void stopForTests();
    // The process's services are never destroyed: at exit the database file is left as a clean
    // stop leaves it (LocalClient::closeForExit).
    void closeStoreForExit();

private:
    void startEmbeddedBackend();
    void useSharedServer(const QString& folder, const QString& apiBase);
    void bindSession();
    void unbindSession();
    QCoro::Task<QString> sessionIdToken();

    platform::SystemClock clock_;
    platform::DeploymentSettings settings_;
    platform::KeyValueStore store_{clock_};
    std::unique_ptr<platform::HttpClient> http_;
    WriteGuardService guard_{clock_};
    ToastCenter toasts_{clock_};
    WindowHost windows_{toasts_};
    FileDialogFilePicker picker_;
    PrinterDevices printers_;
    LocalSessionUserSource session_{store_};
    std::unique_ptr<CountryDetector> country_;
    std::optional<docdb::Database> db_;
    std::shared_ptr<docdb::LocalClient> file_;  // under db_: the file itself, or the shared server's cache
    std::shared_ptr<platform::AuthService> auth_;
    std::shared_ptr<platform::FileStorage> files_;
    std::shared_ptr<platform::Reachability> reachability_;
    std::unique_ptr<ProduitImageLoader> images_;
    // Over db_, which outlives them.
    std::unique_ptr<BoutiqueNotificationService> notifications_;
    std::unique_ptr<BoutiqueFcmService> push_;
    std::unique_ptr<SessionListeners> listeners_;
    std::unique_ptr<RolePermissionService> roles_;
    std::unique_ptr<SessionServices> sessionServices_;
    std::unique_ptr<CommandesMigration> orderStats_;
    std::unique_ptr<ApiCallableFunctions> callable_;
    std::shared_ptr<QObject> backend_;
    QString embeddedUrl_;
    QString folder_;
    bool started_ = false;
    // Last: its objects use the services above.
    std::unique_ptr<AppWiring> wiring_;
};
