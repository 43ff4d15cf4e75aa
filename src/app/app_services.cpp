/*
 * Builds and owns the long-lived services of the till and joins them in an order that matters.
 * start() opens the document store first, either a client of a shared server or a local file, then
 * the file storage, the connectivity guard and the embedded back end, and last the services that
 * need all of these. The session objects are bound to the open database by bindSession() and
 * released in reverse by unbindSession(). Some services, such as the account service, the picture
 * loader and the callables, are made on first request; the getters of the others throw until
 * start() has made them.
 */
#include "app/app_services.h"

#include "backend/backend_server.h"
#include "clock/clock.h"
#include "docdb/database.h"
#include "app/app_routes.h"
#include "app_indexes/application_indexes.h"
#include "catalogue/produit_image_loader.h"
#include "catalogue/produit_pictures.h"
#include "docdb/local_client.h"
#include "docdb/owner_only_files.h"
#include "docdb/remote/remote_client.h"
#include "foundation/offline_safe.h"
#include "foundation/server_guard.h"
#include "foundation/country_detector.h"
#include "foundation/phone_number.h"
#include "foundation/record_fields.h"
#include "foundation/write_guard_service.h"
#include "notifications/boutique_fcm_service.h"
#include "notifications/boutique_notification_service.h"
#include "order_management/commandes_migration.h"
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
#include "roles/role_permission_service.h"
#include "session/api_service.h"
#include "session/callable_functions.h"
#include "session/boutique_keys.h"
#include "session/local_session.h"
#include "session/session_listeners.h"
#include "session/session_services.h"
#include "session/sign_in_domain.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QHostAddress>
#include <QNetworkInformation>
#include <QStandardPaths>

namespace {
// The till printer is connected before the first receipt; a Bluetooth one takes a while.
QCoro::Task<void> connectDefaultPrinterIfNeeded(const PrinterDevices& printers, platform::KeyValueStore& store) {
    // A coroutine that keeps references to both arguments across its wait, so the printers and the
    // store must outlive it. The stations are migrated before the connection reads them.
    const PrinterConfigStore stations(store);
    stations.ensureMigrated();
    auto connecting = PrinterIo::connectDefaultPrinter(printers, stations);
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

// Asked at start, so that a till pointed at a server names its accounts, and hides their
// addresses on paper, by that server's domain even before anyone signs in.
QCoro::Task<void> learnSignInDomain(const SessionServices& session) { co_await SignInDomain::ensure(session); }

// Handles its own failure, which is why startBackgroundTasks() starts it without a failure
// handler.
QCoro::Task<void> detectCountry(CountryDetector& detector) {
    try {
        co_await detector.getCountryManual();
    } catch (const std::exception& e) {
        qWarning() << "start-up: country detection failed, the default stays:" << e.what();
    }
}
}  // namespace

// http_ is made from clock_, which works because clock_ is declared before it in the class. The
// listeners exist from construction on, since listeners() dereferences them without a check, even
// before start().
AppServices::AppServices(const QString& profile)
    : http_(std::make_unique<platform::NetworkHttpClient>(clock_)), listeners_(std::make_unique<SessionListeners>()) {
    // The profile has to be known before load(), which reads it beneath the config file.
    settings_.setProfile(profile);
    settings_.load();
    // Writes made just before the process quits still reach the file.
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, &store_, &platform::KeyValueStore::flush);
}

// The wiring goes first because its objects use the services. The session is then unbound by hand,
// so that session_ holds no pointers to the roles and services while the members are being
// destroyed.
AppServices::~AppServices() {
    wiring_.reset();
    unbindSession();
}

// The wiring must not be null. The returned reference holds until the next keepWiring(),
// stopForTests() or the destructor.
AppWiring& AppServices::keepWiring(std::unique_ptr<AppWiring> wiring) {
    wiring_ = std::move(wiring);
    return *wiring_;
}

// The token source of the server's file storage, the document transport and the callables. It asks
// auth() on each call, so a request made after the account service was replaced gets its token
// from the new one.
QCoro::Task<QString> AppServices::sessionIdToken() {
    auto task = auth().idToken();
    const QString token = co_await task;
    co_return token;
}

// Made on first use and kept; the preference below is a callback, so it reads the session as it
// stands when the detector asks, not as it was at creation.
CountryDetector& AppServices::countryDetector() {
    if (!country_) {
        country_ = std::make_unique<CountryDetector>(*http_, clock_, CountryDetector::servicesOf(settings_));
        // With no location service answering, a till's forms take its shop's country (from the
        // shop's phone, else the signed-in user's) rather than the language's.
        country_->setPreferred([this]() -> std::optional<QString> {
            try {
                // The detector can be asked before the store is open or anyone has signed in; it
                // then gets no preference.
                if (!store_.isOpen()) return std::nullopt;
                const auto user = LocalSession::sessionUser(store_);
                if (!user) return std::nullopt;
                const QString shopPhone = records::textForm(user->boutique.value(BoutiqueKeys::telephone)).value_or(QString());
                // The shop's number is tried first. One without a leading "+" is passed over, as
                // no region is given to read it by: with a shop phone "06 12..." and a user phone
                // "+33 6...", the user's decides.
                for (const QString& phone : {shopPhone, user->telephone.value_or(QString())})
                    if (phone.trimmed().startsWith(QLatin1Char('+')))
                        if (const QString region = PhoneNumbers::regionOf(phone, QString()); !region.isEmpty()) return region;
            } catch (const std::exception& e) {
                // An unreadable session costs the preference alone: the detector gets no answer
                // here instead of an exception.
                qWarning() << "country: the session's shop could not be read:" << e.what();
            }
            return std::nullopt;
        });
    }
    return *country_;
}

docdb::Database& AppServices::db() {
    if (!db_) throw docdb::Error(docdb::Code::FailedPrecondition, QStringLiteral("The database has not been opened"));
    return *db_;
}

// The kind of account service and its folder are settled on the first call and stay until
// stopForTests() drops it; a later change of the address setting has no effect on it. start()
// first asks for it after startEmbeddedBackend().
platform::AuthService& AppServices::auth() {
    if (auth_) return *auth_;
    const QString apiBase = settings_.value(platform::Setting::apiBaseUrl);
    if (!apiBase.isEmpty()) {
        platform::RemoteAuthService::Options o;
        o.folder = dataFolder();
        o.apiBase = apiBase;
        auth_ = std::make_shared<platform::RemoteAuthService>(o, *http_, clock_);
    } else {
        platform::LocalAuthService::Options o;
        o.folder = dataFolder();
        auth_ = std::make_shared<platform::LocalAuthService>(o, clock_);
    }
    return *auth_;
}

BoutiqueNotificationService& AppServices::notifications() {
    if (!notifications_) throw docdb::Error(docdb::Code::FailedPrecondition, QStringLiteral("The services have not been started"));
    return *notifications_;
}

BoutiqueFcmService& AppServices::push() {
    if (!push_) throw docdb::Error(docdb::Code::FailedPrecondition, QStringLiteral("The services have not been started"));
    return *push_;
}

// May be called before start(), when files_ is still null; start() then gives the loader its
// addresses again, now with the storage open.
ProduitImageLoader& AppServices::images() {
    if (!images_)
        images_ = std::make_unique<ProduitImageLoader>(*http_, ProduitImageLoader::defaultDiskFolder(),
                                                       ProduitPictures::PictureAddresses::of(settings_, files_.get()));
    return *images_;
}

const SessionServices& AppServices::sessionServices() {
    if (!sessionServices_) throw docdb::Error(docdb::Code::FailedPrecondition, QStringLiteral("The database has not been opened"));
    return *sessionServices_;
}

RolePermissionService& AppServices::roles() {
    if (!roles_) throw docdb::Error(docdb::Code::FailedPrecondition, QStringLiteral("The database has not been opened"));
    return *roles_;
}

// Needs no open database. The token is fetched through the lambda, so the object stays usable
// across stopForTests() and a new start.
CallableFunctions& AppServices::callable() {
    if (!callable_) callable_ = std::make_unique<ApiCallableFunctions>(*http_, [this] { return sessionIdToken(); });
    return *callable_;
}

CommandesMigration& AppServices::orderStats() {
    if (!orderStats_) throw docdb::Error(docdb::Code::FailedPrecondition, QStringLiteral("The database has not been opened"));
    return *orderStats_;
}

// The local session acts through these from the moment the database is open.
void AppServices::bindSession() {
    // The roles come first because SessionServices is built from *roles_, and the order statistics
    // come last because they take session_, which has its roles and services by then. Needs db_ to
    // be open.
    roles_ = std::make_unique<RolePermissionService>(*db_, store_, clock_, guard_, auth());
    sessionServices_ = std::make_unique<SessionServices>(
        SessionServices{*db_, store_, auth(), clock_, settings_, *roles_, *listeners_, guard_, *http_});
    SignInDomain::prime(store_, settings_);
    session_.setRoles(roles_.get());
    session_.setServices(sessionServices_.get());
    orderStats_ = std::make_unique<CommandesMigration>(CommandesMigration::Sources{*db_, store_, session_, clock_, guard_});
}

// sessionServices_ doubles as the sign that a session is bound, so a second call, such as the
// destructor's after stopForTests(), does nothing.
void AppServices::unbindSession() {
    if (!sessionServices_) return;
    // Listeners are stopped while the services still exist; then session_ lets go of its pointers,
    // and after that the objects are destroyed, in the reverse of the order bindSession() made
    // them.
    listeners_->cancelAll();
    LocalSession::dropListeners();
    session_.setRoles(nullptr);
    session_.setServices(nullptr);
    orderStats_.reset();
    sessionServices_.reset();
    roles_.reset();
}

QString AppServices::dataFolder() const {
    if (!folder_.isEmpty()) return folder_;
    return defaultDataFolder();
}

QString AppServices::defaultDataFolder() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }

// Does nothing when the deployment names a server. Otherwise db_ and files_ must be ready, as the
// back end works on the same database client and the same storage as the till. A bad setting or a
// failed listen throws, and start() passes that on.
void AppServices::startEmbeddedBackend() {
    if (!settings_.value(platform::Setting::apiBaseUrl).isEmpty()) return;
    backend::BackendDeps deps;
    deps.dataFolder = dataFolder();
    deps.db = db().client();
    deps.clock = &clock_;
    deps.settings = &settings_;
    deps.pictures = files_;
    deps.http = http_.get();
    deps.smsSettings = backend::SmsSettings::from(settings_);
    auto server = std::make_shared<backend::BackendServer>(std::move(deps));
    const platform::DeploymentSettings& settings = settings_;
    const QString listen = settings.value(platform::Setting::embeddedBackendListen).trimmed();
    // An empty setting means loopback. A text that is not an IP address, such as "localhost",
    // gives a null address and is refused below, since QHostAddress looks up no names.
    const QHostAddress address = listen.isEmpty() ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(listen);
    bool portOk = false;
    // An empty or negative text fails the parse. 70000 parses, so the upper bound is checked too:
    // the cast to quint16 below would turn it into 4464.
    const uint port = settings.value(platform::Setting::embeddedBackendPort).toUInt(&portOk);
    if (address.isNull() || !portOk || port > 65535)
        throw std::runtime_error("the embedded back end's listen address or port is not valid: " + listen.toStdString());
    if (server->listen(address, quint16(port)) == 0)
        throw std::runtime_error("the embedded back end cannot listen on " + address.toString().toStdString());
    // The address and the issuer are published once the server listens, so a failure above leaves
    // neither pointing at a server that is gone.
    embeddedUrl_ = server->apiBaseUrl();
    ApiService::setBaseUrl(embeddedUrl_);
    platform::LocalAuthService::setEmbeddedIssuer(server->tokenIssuer());
    // Held as a plain QObject; the shared pointer still destroys it as the BackendServer it was
    // made as.
    backend_ = server;
}

// Fills files_ and db_ for a till of a shared server. Whichever is already there is kept, so a
// start() repeated after a failure reuses what the first one opened.
void AppServices::useSharedServer(const QString& folder, const QString& apiBase) {
    // Called when a request needs a token, not here: the account service does not exist yet at
    // this point of start().
    auto token = [this] { return sessionIdToken(); };
    // Pictures and digital goods live on the server too, so that every till sees the same files.
    if (!files_) files_ = std::make_shared<platform::ServerFileStorage>(serverRootOf(apiBase), token, *http_);
    if (db_) return;
    auto cache = openApplicationDatabase(QDir(folder).filePath(kSharedCacheFile), clock_);
    // Kept beside the client, which takes over the other pointer, because closeStoreForExit()
    // closes the file through it.
    file_ = cache;
    auto transport = std::make_shared<docdb::remote::HttpTransport>(
        serverRootOf(apiBase), docdb::remote::HttpTransport::TokenSource(token), clock_);
    auto client = docdb::remote::RemoteClient::create(std::move(cache), std::move(transport));
    followServer(*client, guard_);
    db_.emplace(std::move(client));
}

// started_ is set on the last line, so a call that throws can be repeated; the checks on db_,
// files_ and reachability_ then skip what is already made.
QCoro::Task<void> AppServices::start() {
    if (started_) co_return;
    const QString folder = dataFolder();
    docdb::owner_only::makeFolder(folder);
    const QString apiBase = settings_.value(platform::Setting::apiBaseUrl);
    // Comes before the check on db_: with a server address the database is already set there, and
    // the local application file is not opened.
    if (!apiBase.isEmpty()) {
        ApiService::setBaseUrl(apiBase);
        useSharedServer(folder, apiBase);
    }
    if (!db_) {
        auto local = openApplicationDatabase(QDir(folder).filePath(kApplicationDatabaseFile), clock_);
        file_ = local;
        db_.emplace(std::move(local));
    }
    if (!files_)
        files_ = std::make_shared<platform::EmbeddedFileStorage>(QDir(folder).filePath(QStringLiteral("storage")),
                                                                 settings_.value(platform::Setting::storagePublicBase));
    // One given through setReachability() is kept. Where the platform offers no reachability
    // backend, info stays null and the object is made without it.
    if (!reachability_) {
        QNetworkInformation* info = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)
                                        ? QNetworkInformation::instance()
                                        : nullptr;
        reachability_ = std::make_shared<platform::NetworkReachability>(*http_, clock_, settings_, info);
    }
    co_await guard_.init(reachability_);
    if (auto remote = std::dynamic_pointer_cast<docdb::remote::RemoteClient>(db_->client())) {
        // The network back: the outbox and the feed try again now, not at the end of their pause.
        std::weak_ptr<docdb::remote::RemoteClient> weak = remote;
        QObject::connect(reachability_.get(), &platform::Reachability::statusChanged, reachability_.get(),
                         [weak](platform::Reachability::Status status) {
                             auto client = weak.lock();
                             if (client && status == platform::Reachability::Status::connected) client->retryNow();
                         });
    }
    // After db_ and files_, which it hands to the server, and before the first call to auth()
    // below.
    startEmbeddedBackend();
    images().setAddresses(ProduitPictures::PictureAddresses::of(settings_, files_.get()));
    notifications_ = std::make_unique<BoutiqueNotificationService>(*db_, guard_, clock_, session_, store_);
    push_ = std::make_unique<BoutiqueFcmService>(*db_, guard_, clock_, session_, auth(), *notifications_);
    // After the embedded back end: the account service is made knowing its token issuer.
    bindSession();
    // Not awaited: start() finishes without the server's answer. Without a server address there is
    // nobody to ask.
    if (!apiBase.isEmpty()) runInBackground(learnSignInDomain(*sessionServices_));
    started_ = true;
}

// Both tasks work on members of this object after the call has returned, so the services must stay
// alive while they run.
void AppServices::startBackgroundTasks() {
    runInBackground(detectCountry(countryDetector()));
    runInBackground(connectDefaultPrinterIfNeeded(printers_, store_), logBackgroundFailure(QStringLiteral("start-up: printer connection")));
}

void AppServices::syncRolePermissions() {
    if (sessionServices_) LocalSession::syncRolePermissions(*sessionServices_);
}

// Does nothing when no database file was opened. The file is the local store or the shared
// server's cache, whichever start() chose.
void AppServices::closeStoreForExit() {
    if (file_) file_->closeForExit();
}

// Takes down the users before what they use: the wiring, then the push service before the
// notifications it was given, then the session, and the database after them. The issuer is cleared
// before its server goes. The reachability, the picture loader, the callables and the country
// detector are kept for the next start.
void AppServices::stopForTests() {
    wiring_.reset();
    platform::LocalAuthService::setEmbeddedIssuer(nullptr);
    backend_.reset();
    embeddedUrl_.clear();
    push_.reset();
    notifications_.reset();
    unbindSession();
    db_.reset();
    file_.reset();
    auth_.reset();
    files_.reset();
    started_ = false;
}
