#pragma once

#include "clock/clock.h"
#include "docdb/database.h"
#include "foundation/write_guard_service.h"
#include "platform/auth_service.h"
#include "platform/deployment_settings.h"
#include "platform/key_value_store.h"
#include "platform/reachability.h"
#include "printing/printer_devices.h"
#include "platform/http_client.h"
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
class CountryDetector;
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
        // The fake clock times the world's engine and session; false: they run on the system
        // clock.
        bool installClock = true;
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
    // The local store of the innermost world alive (the test's own unless it made a second).
    static platform::KeyValueStore& kv() { return current().kv_; }
    // The innermost world's accounts, in its folder; made when first asked.
    static platform::AuthService& auth() { return current().ownAuth(); }
    platform::DeploymentSettings& settings() { return settings_; }
    // The clock the world's services run on: the fake one unless it is not installed.
    platform::Clock& servicesClock() { return *sessionClock_; }
    // The network itself, on the services' clock, made when first asked.
    platform::HttpClient& http();
    // The country detection of the phone fields, on the world's settings (none names a
    // service, so the locale decides at once).
    CountryDetector& country();
    // The innermost world alive; fails the test when there is none.
    static TestWorld& current();
    // The innermost world alive, none outside every world.
    static TestWorld* alive();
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
    // What the local session and its records act through, over the world's pieces.
    const SessionServices& sessionServices() const;
    SessionListeners& listeners() { return *listeners_; }
    // A fresh account service, as at a restart; the session is bound to it again.
    void resetAuth();

    // A reset that a later area needs when the world goes; the last added runs first.
    void atEnd(std::function<void()> reset) { resets_.push_back(std::move(reset)); }

    platform::FakeClock clock;
    platform::SystemClock systemClock;  // the world's time when the fake clock is not installed
    std::shared_ptr<docdb::LocalClient> local;    // the engine under the database
    std::shared_ptr<docdb::FaultyClient> faulty;  // in between, when Options::faulty
    std::shared_ptr<platform::FakeReachability> reach = std::make_shared<platform::FakeReachability>();

private:
    QTemporaryDir dir_;
    TestWorld* previous_ = nullptr;
    platform::DeploymentSettings settings_;
    std::unique_ptr<platform::NetworkHttpClient> http_;
    std::unique_ptr<CountryDetector> country_;
    std::shared_ptr<platform::AuthService> auth_;
    platform::KeyValueStore kv_{clock};
    WriteGuardService guard_{clock};
    docdb::Database db_{nullptr};
    std::unique_ptr<PrinterDevices> printers_;
    std::vector<std::function<void()>> resets_;
    platform::Clock* sessionClock_ = nullptr;
    void bindSession();
    platform::AuthService& ownAuth();
    std::unique_ptr<RolePermissionService> roles_;
    std::unique_ptr<SessionListeners> listeners_;
    std::unique_ptr<SessionServices> sessionServices_;
    LocalSessionUserSource session_{kv_};
};
