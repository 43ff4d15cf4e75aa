#pragma once

#include "clock/clock.h"
#include "docdb/database.h"
#include "foundation/write_guard_service.h"
#include "platform/auth_service.h"
#include "platform/deployment_settings.h"
#include "platform/key_value_store.h"
#include "platform/reachability.h"
#include "printing/printer_devices.h"
#include "session/session_user_source.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

// Included by many tests: the engine and its fakes stay in test_world.cpp.
namespace docdb {
class FaultyClient;
class LocalClient;
}  // namespace docdb
namespace platform {
class LocalAuthAdmin;
}  // namespace platform
class RolePermissionService;
class SessionListeners;
struct SessionServices;

// One device for one test: a fake clock, a temporary data folder, an in-memory database, the
// local store, cheap authentication in that folder, the deployment's settings, the connectivity
// guard and a fake reachability, all owned by the world and handed out to what the test builds.
// Tests own one as a member and never repeat that set-up.
class TestWorld {
public:
    struct Options {
        QDateTime start = QDateTime(QDate(2026, 1, 15), QTime(10, 0));
        bool installClock = true;  // the fake clock also times the process's own services
        bool faulty = false;       // the database goes through a FaultyClient
    };

    TestWorld();
    explicit TestWorld(Options options);
    ~TestWorld();
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    QString folder() const { return dir_.path(); }
    // The folder of the files shared with the displays, named by the world's settings.
    QString sharedFolder() const { return dir_.path() + QStringLiteral("/shared"); }
    docdb::Database& db() { return db_; }
    // The world's database over another client from now on (a device of a shared server, a
    // client that fails on purpose); the in-memory engine stays in local.
    void useDatabase(std::shared_ptr<docdb::Client> client);
    static platform::KeyValueStore& kv() { return platform::KeyValueStore::instance(); }
    static platform::AuthService& auth() { return platform::AuthService::instance(); }
    platform::DeploymentSettings& settings() { return settings_; }
    WriteGuardService& guard() { return guard_; }
    // The system's printers (the real transports), made when first asked.
    const PrinterDevices& printers() {
        if (!printers_) printers_ = std::make_unique<PrinterDevices>();
        return *printers_;
    }

    // An account administrator over the world's accounts, with the same cheap hashes.
    std::shared_ptr<platform::LocalAuthAdmin> makeAdmin();
    // A new account, signed in on the world's authentication; its uid.
    QString signUp(const QString& email = QStringLiteral("224620000001@signin.test"),
                   const QString& password = QStringLiteral("secret-1"));

    // The embedded deployment's settings for the sign-in: e-mails in domain, no SMS account,
    // a random id-token key and the embedded back end.
    void useEmbeddedSettings(const QString& domain);
    void setSetting(const QString& key, const QString& value);

    // The session's services over the world's pieces, bound for the world's life: the roles of
    // the signed-in user's enterprise and the session's listeners.
    RolePermissionService& roles() { return *roles_; }
    // Whoever the world's store holds signed in, with the world's roles.
    const LocalSessionUserSource& session() const { return session_; }
    SessionListeners& listeners() { return *listeners_; }
    // A fresh account service, as at a restart; the session is bound to it again.
    void resetAuth();

    // A reset that a later area needs when the world goes; the last added runs first.
    void atEnd(std::function<void()> reset) { resets_.push_back(std::move(reset)); }

    platform::FakeClock clock;
    std::shared_ptr<docdb::LocalClient> local;    // the engine under the database
    std::shared_ptr<docdb::FaultyClient> faulty;  // in between, when Options::faulty
    std::shared_ptr<platform::FakeReachability> reach = std::make_shared<platform::FakeReachability>();

private:
    QTemporaryDir dir_;
    platform::DeploymentSettings settings_;
    platform::KeyValueStore kv_{clock};
    WriteGuardService guard_{clock};
    docdb::Database db_{nullptr};
    std::unique_ptr<PrinterDevices> printers_;
    bool clockInstalled_ = false;
    std::vector<std::function<void()>> resets_;
    platform::Clock* sessionClock_ = nullptr;
    const SessionServices* outer_ = nullptr;
    void bindSession();
    std::unique_ptr<RolePermissionService> roles_;
    std::unique_ptr<SessionListeners> listeners_;
    std::unique_ptr<SessionServices> sessionServices_;
    LocalSessionUserSource session_{kv_};
};
