#pragma once

#include "backend/account_limits.h"
#include "backend/connection_limits.h"
#include "backend/sms_gateway.h"
#include "docdb/client.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QSslConfiguration;

namespace docdb {
class LocalClient;
}

namespace platform {
class HttpClient;
class Clock;
class EmbeddedFileStorage;
class DeploymentSettings;
class FileStorage;
class IdTokenSigner;
class LocalAuthAdmin;
class ServerStateDb;
}

namespace backend {

class HostingRegistrar;

namespace access {
class Policy;
}
class DjomyPayoutExecutor;

struct BackendDeps {
    // The accounts file and id-token key of a server on its own; a shared server's logs and
    // caches only (its old files there are moved into sharedState once).
    QString dataFolder;
    // A server of a shared deployment, one of several behind a load balancer: the tables of the
    // shared store's database where the accounts, the id-token keys, the verification codes and
    // the counts of every limit are, so that each server sees what the others did. Null: the
    // data folder and this process's memory.
    std::shared_ptr<platform::ServerStateDb> sharedState;
    std::shared_ptr<docdb::Client> db;               // the user documents
    platform::Clock* clock = nullptr;                // the server's time, which write rules are judged at
    std::shared_ptr<platform::LocalAuthAdmin> auth;  // null: opened on sharedState, else dataFolder
    // Null: the system's SMS account of smsSettings; with none configured, codes are written
    // to the console (as local authentication emulators do) when codesToConsole says so.
    std::shared_ptr<SmsSender> sms;
    // The SMS API's address, which the shops' own accounts use too, and the system's account:
    // the wiring's SmsSettings::from of the deployment settings.
    SmsSettings smsSettings;
    std::function<void(const QString& line)> console;  // null: standard output
    // With no SMS account, whether a verification code goes to the console: how a developer
    // signs up on the embedded back end; the shared server's development setting. Without it
    // "send-code" refuses, so that no live code sits in a server's log.
    bool codesToConsole = true;
    bool writeNotifications = true;                    // a notification for each new order
    // The devices' live feed of documents (a WebSocket on its own port, 0: any free one),
    // started by the shared server.
    bool documentFeed = false;
    quint16 feedPort = 0;
    std::shared_ptr<const access::Policy> access;  // null: the rule table
    // The devices' file storage (shared server), made with backend::kServerFilesBase, where the
    // pictures of products the back end creates go too; null: none (pictures: `pictures` below).
    // Servers behind a load balancer share one: DatabaseFileStorage on sharedState.
    std::shared_ptr<platform::FileStorage> files;
    QString publicUrl;  // how devices reach the server, for download addresses; empty: their Host header
    // The API and the live feed over TLS only, with this certificate and key; none: plain (loopback).
    std::shared_ptr<const QSslConfiguration> tls;
    // What clients may make it hold (the shared server's from its deployment settings); the
    // API's body limit is the back end's own (kMaxBodyBytes).
    ConnectionLimits limits;
    // The shared server: device requests run on this many threads, each with the store
    // openWorkerStore gives (its own connection to db's database). 0: on db, inline.
    int storeWorkers = 0;
    std::function<std::shared_ptr<docdb::LocalClient>()> openWorkerStore;
    // Wrong passwords and sign-ups taken from one client address ("auth/..." of a shared server).
    AccountLimits::Budget accountLimits;
    // Who carries out the shops' recorded payouts; null: an operator (OperatorPayoutExecutor).
    std::shared_ptr<DjomyPayoutExecutor> payouts;
    // The domain of the sign-in e-mails built from phone numbers, which the devices learn from
    // "config"; empty: the deployment setting.
    QString signInDomain;
    // The deployment's settings (token key, AI service, mobile-money hosts), read at each use;
    // null: the server loads its own from the config file and the environment.
    const platform::DeploymentSettings* settings = nullptr;
    // Where the pictures the back end makes go when it keeps no devices' files (the till's own
    // storage); null with no files: none.
    std::shared_ptr<platform::FileStorage> pictures;    // What the back end sends outside requests on (the AI service, mobile money, pictures), which
    // outlives the server; null: its own network client on clock.
    platform::HttpClient* http = nullptr;
    // The web server told of the storefronts' custom domains; null: Caddy's admin API when the
    // settings name it (CaddyHostingRegistrar), else none ("hébergement non configuré").
    std::shared_ptr<HostingRegistrar> hosting;
};

// The embedded back end: the sign-in family's and the users page's API under "/api/", over
// HTTP on an address of the caller's choice (loopback for the embedded default).
class BackendServer : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxBodyBytes = 16 * 1024;

    // Throws std::runtime_error when the id-token key (setting or key file) is unusable.
    explicit BackendServer(BackendDeps deps, QObject* parent = nullptr);
    ~BackendServer() override;

    // The port listened on (the one asked, or a free one for 0); 0 when it can't listen.
    quint16 listen(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
    // "http://127.0.0.1:<port>/api/" once listening on loopback ("https" with TLS).
    QString apiBaseUrl() const;
    // The port of the devices' feed, 0 without one.
    quint16 feedPort() const;
    // Signs and checks the id tokens of this deployment; the in-process sign-in service asks it.
    std::shared_ptr<const platform::IdTokenSigner> tokenIssuer() const;

    // The certificate (with its chain) and private key of PEM files, for tls; throws
    // std::runtime_error naming what is wrong (unreadable, not PEM, an encrypted key).
    static QSslConfiguration loadTls(const QString& certificateFile, const QString& keyFile);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace backend
