#include "app/app_services.h"

#include "backend/backend_server.h"
#include "clock/clock.h"
#include "docdb/database.h"
#include "app_indexes/application_indexes.h"
#include "docdb/local_client.h"
#include "docdb/owner_only_files.h"
#include "docdb/remote/remote_client.h"
#include "foundation/offline_safe.h"
#include "foundation/country_detector.h"
#include "foundation/write_guard_service.h"
#include "platform/deployment_settings.h"
#include "platform/file_storage.h"
#include "platform/http_client.h"
#include "platform/key_value_store.h"
#include "platform/local_auth_service.h"
#include "platform/reachability.h"
#include "platform/remote_auth_service.h"
#include "platform/server_file_storage.h"
#include "printing/printer_config_store.h"
#include "printing/printer_io.h"
#include "session/api_service.h"
#include "session/local_session.h"
#include "session/sign_in_domain.h"

#include <QDebug>
#include <QDir>
#include <QHostAddress>
#include <QStandardPaths>

namespace {
QString& folderOverride() {
    static QString f;
    return f;
}

// The till printer is connected before the first receipt; a Bluetooth one takes a while.
QCoro::Task<void> connectDefaultPrinterIfNeeded(platform::KeyValueStore& store) {
    const PrinterConfigStore stations(store);
    stations.ensureMigrated();
    auto connecting = PrinterIo::connectDefaultPrinter(stations);
    co_await connecting;
}

// A till of a shared deployment keeps the server's documents it has seen, and its unsent
// writes, here; the embedded store of the same folder is never taken for a cache.
const QString kSharedCacheFile = QStringLiteral("dorvik_shared_cache.sqlite");

// "http://host:port/api/" -> "http://host:port/": the document API hangs from the root.
QUrl serverRootOf(const QString& apiBase) {
    QUrl api(apiBase);
    if (!api.path().endsWith(QLatin1Char('/'))) api.setPath(api.path() + QLatin1Char('/'));
    return api.resolved(QUrl(QStringLiteral("..")));
}

QCoro::Task<QString> sessionIdToken() {
    auto task = platform::AuthService::instance().idToken();
    const QString token = co_await task;
    co_return token;
}

// Asked at start, so that a till pointed at a server names its accounts, and hides their
// addresses on paper, by that server's domain even before anyone signs in.
QCoro::Task<void> learnSignInDomain() { co_await SignInDomain::ensure(); }

QCoro::Task<void> detectCountry() {
    try {
        co_await CountryDetector::instance().getCountryManual();
    } catch (const std::exception& e) {
        qWarning() << "start-up: country detection failed, the default stays:" << e.what();
    }
}
}  // namespace

void AppServices::installHttpClient() {
    // One access manager for the whole application, kept to the end of the process (it must
    // not be torn down in a static destructor after the event loop).
    static platform::NetworkHttpClient* http = new platform::NetworkHttpClient;
    platform::setHttpClient(http);
}

AppServices& AppServices::instance() {
    static AppServices s;
    return s;
}

QString AppServices::dataFolder() {
    if (!folderOverride().isEmpty()) return folderOverride();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void AppServices::setDataFolder(const QString& folder) { folderOverride() = folder; }

void AppServices::startEmbeddedBackend() {
    if (!platform::DeploymentSettings::instance().value(platform::Setting::apiBaseUrl).isEmpty()) return;
    backend::BackendDeps deps;
    deps.dataFolder = dataFolder();
    deps.db = docdb::Database::instance().client();
    deps.clock = &platform::clock();
    deps.smsSettings = backend::SmsSettings::from(platform::DeploymentSettings::instance());
    auto server = std::make_shared<backend::BackendServer>(std::move(deps));
    const platform::DeploymentSettings& settings = platform::DeploymentSettings::instance();
    const QString listen = settings.value(platform::Setting::embeddedBackendListen).trimmed();
    const QHostAddress address = listen.isEmpty() ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(listen);
    bool portOk = false;
    const uint port = settings.value(platform::Setting::embeddedBackendPort).toUInt(&portOk);
    if (address.isNull() || !portOk || port > 65535)
        throw std::runtime_error("the embedded back end's listen address or port is not valid: " + listen.toStdString());
    if (server->listen(address, quint16(port)) == 0)
        throw std::runtime_error("the embedded back end cannot listen on " + address.toString().toStdString());
    embeddedUrl_ = server->apiBaseUrl();
    ApiService::setBaseUrl(embeddedUrl_);
    platform::LocalAuthService::setEmbeddedIssuer(server->tokenIssuer());
    backend_ = server;
}

void AppServices::useSharedServer(const QString& folder, const QString& apiBase) {
    platform::AuthService::setFactory([folder, apiBase](const QString& name) {
        platform::RemoteAuthService::Options o;
        o.folder = folder;
        o.name = name;
        o.apiBase = apiBase;
        return std::make_shared<platform::RemoteAuthService>(o);
    });
    // Pictures and digital goods live on the server too, so that every till sees the same files.
    if (!platform::FileStorage::hasInstance())
        platform::FileStorage::setInstance(std::make_shared<platform::ServerFileStorage>(serverRootOf(apiBase), &sessionIdToken));
    if (docdb::Database::hasInstance()) return;
    auto cache = openApplicationDatabase(QDir(folder).filePath(kSharedCacheFile));
    auto transport = std::make_shared<docdb::remote::HttpTransport>(serverRootOf(apiBase),
                                                                     docdb::remote::HttpTransport::TokenSource(&sessionIdToken));
    auto client = docdb::remote::RemoteClient::create(std::move(cache), std::move(transport));
    // The live link back means the server answers again: writes wait for it once more.
    client->onReachability([](bool up) {
        if (up) WriteGuardService::I().reportServerAnswered();
    });
    // The network may be up while the server is not: the indicator hears of waiting writes here.
    client->onWritesWaiting([](bool waiting) { WriteGuardService::I().setWritesWaitingForServer(waiting); });
    WriteGuardService::I().setWritesWaitingForServer(client->writesWaiting());
    docdb::Database::setInstance(std::move(client));
}

QCoro::Task<void> AppServices::start() {
    if (started_) co_return;
    const QString folder = dataFolder();
    docdb::owner_only::makeFolder(folder);
    const QString apiBase = platform::DeploymentSettings::instance().value(platform::Setting::apiBaseUrl);
    if (!apiBase.isEmpty()) useSharedServer(folder, apiBase);
    if (!docdb::Database::hasInstance())
        docdb::Database::setInstance(
            openApplicationDatabase(QDir(folder).filePath(kApplicationDatabaseFile)));
    if (!platform::FileStorage::hasInstance())
        platform::FileStorage::setInstance(std::make_shared<platform::EmbeddedFileStorage>(
            QDir(folder).filePath(QStringLiteral("storage")),
            platform::DeploymentSettings::instance().value(platform::Setting::storagePublicBase)));
    installHttpClient();
    if (!apiBase.isEmpty()) runInBackground(learnSignInDomain());
    if (!reachability_) reachability_ = std::make_shared<platform::NetworkReachability>(platform::httpClient());
    co_await WriteGuardService::I().init(reachability_);
    if (auto remote = std::dynamic_pointer_cast<docdb::remote::RemoteClient>(docdb::Database::instance().client())) {
        // The network back: the outbox and the feed try again now, not at the end of their pause.
        std::weak_ptr<docdb::remote::RemoteClient> weak = remote;
        QObject::connect(reachability_.get(), &platform::Reachability::statusChanged, reachability_.get(),
                         [weak](platform::Reachability::Status status) {
                             auto client = weak.lock();
                             if (client && status == platform::Reachability::Status::connected) client->retryNow();
                         });
    }
    startEmbeddedBackend();
    started_ = true;
}

void AppServices::startBackgroundTasks(platform::KeyValueStore& store) {
    runInBackground(detectCountry());
    runInBackground(connectDefaultPrinterIfNeeded(store), logBackgroundFailure(QStringLiteral("start-up: printer connection")));
}

void AppServices::syncRolePermissions() { LocalSession::syncRolePermissions(); }

void AppServices::stopForTests() {
    platform::LocalAuthService::setEmbeddedIssuer(nullptr);
    backend_.reset();
    embeddedUrl_.clear();
    started_ = false;
}
