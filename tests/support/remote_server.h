#pragma once

#include "backend/access_rules.h"
#include "backend/backend_server.h"
#include "clock/clock.h"
#include "docdb/local_client.h"
#include "docdb/pg_engine.h"
#include "docdb/remote/remote_client.h"
#include "platform/auth_service.h"
#include "platform/deployment_settings.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>
#include <optional>

namespace platform {
class ServerStateDb;
}
#include <vector>

// A shared server inside the test process: a PostgreSQL store in a fresh schema of the test
// cluster, the back end with its document API (on workers with their own stores, as the
// server runs it) and live feed on loopback, one signed-in user
// of enterprise "E1", and devices (remote clients) of that user over it.
class RemoteTestServer {
public:
    // Lets every collection through, for the database's own tests over the API (their
    // collections are not the application's). The access rules have their own tests.
    static std::shared_ptr<const backend::access::Policy> openPolicy();

    // policy null: the rule table. workers: the threads of device requests, each with a store
    // of its own opened now (0: on store, inline), so that declarations made on store later
    // reach none of them.
    // settings: the store's schema (a fresh one of the test cluster when not given).
    // signInDomain: the server's own (empty: the deployment setting, as the devices read it).
    // deployment: the deployment's settings the server reads, which outlive it (none: its own,
    // as loaded); the devices' own when a test starts a till beside it.
    // clock: the server's and its devices' time, which outlives it (none: the services' clock of
    // the test world alive, else the system clock).
    explicit RemoteTestServer(std::shared_ptr<const backend::access::Policy> policy = nullptr, int workers = 3,
                              std::optional<docdb::store::PgSettings> settings = std::nullopt,
                              QString signInDomain = QString(), const platform::DeploymentSettings* deployment = nullptr,
                              platform::Clock* clock = nullptr);
    ~RemoteTestServer();

    // Quick heartbeats and retries.
    static docdb::remote::RemoteClient::Options fastOptions();

    // A device with its cache in memory, or in the given store (a file, to restart it).
    std::shared_ptr<docdb::remote::RemoteClient> device(std::shared_ptr<docdb::LocalClient> cache = nullptr,
                                                       docdb::remote::RemoteClient::Options options = fastOptions());
    // A device once its live feed is up, as a till that is online.
    std::shared_ptr<docdb::remote::RemoteClient> connectedDevice();
    // The transport a device would get, for tests that wrap it.
    std::shared_ptr<docdb::remote::Transport> transport() const;

    // Runs the event loop until every device is idle and has applied the server's change log,
    // then lets queued listener calls run. False when that did not happen within maxMs.
    bool settle(int maxMs = 10'000);

    // Stops and starts listening (on the same ports), as a server that goes away and back.
    void stop();
    void restart();

    // Another signed-in user, of that enterprise: his id token (for requests sent by hand).
    QString tokenOfNewUser(const QString& email, const QString& entrepriseId);

    // The time of the server and of its devices' caches.
    platform::Clock& clock() const;
    std::shared_ptr<docdb::LocalClient> store;
    QStringList console;  // the back end's console: the verification codes, without an SMS account
    QString token;
    QString uid;
    QUrl root;

    // Where the store lives, for a second server process's store over the same documents.
    const docdb::store::PgSettings& settings() const { return settings_; }

    // The server of the running test, for fixtures whose helpers are static.
    static RemoteTestServer* current();

private:
    void startServer();
    platform::AuthUser addUser(const QString& email, const QString& entrepriseId);
    docdb::store::PgSettings settings_;
    platform::DeploymentSettings ownDeployment_;
    const platform::DeploymentSettings* deployment_;
    std::shared_ptr<platform::ServerStateDb> sharedState_;  // the accounts and keys of the server
    platform::SystemClock systemClock_;
    platform::Clock* clock_;
    int workers_ = 0;
    QString signInDomain_;
    QTemporaryDir dir_;
    platform::AuthUser user_;
    std::shared_ptr<const backend::access::Policy> policy_;
    std::unique_ptr<backend::BackendServer> server_;
    quint16 port_ = 0;
    quint16 feedPort_ = 0;
    std::vector<std::weak_ptr<docdb::remote::RemoteClient>> devices_;
};
