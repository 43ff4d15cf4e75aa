/*
 * Assembles the services one test runs on and takes them apart again. The constructor opens the
 * in-memory engine and the local store, makes this world the current one, then has bindSession
 * build the roles and session services over those members. resetAuth and useDatabase end in
 * bindSession too, because those services are built over the very pieces being replaced. The
 * destructor detaches the session before its services go and hands the static accessors back to
 * the world outside.
 */
#include "support/test_world.h"

#include "docdb/local_client.h"
#include "foundation/country_detector.h"
#include "platform/local_auth_admin.h"
#include "roles/role_permission_service.h"
#include "session/local_session.h"
#include "session/session_listeners.h"
#include "session/session_services.h"
#include "session/sign_in_domain.h"
#include "support/faulty_client.h"
#include "support/local_auth_for_tests.h"
#include "support/test_util.h"

#include <QDir>

#include <stdexcept>

#include <gtest/gtest.h>
#include <sodium.h>

namespace {
// The innermost world; the outer ones are chained behind it through previous_. Worlds must end in
// the reverse order of their making, as each destructor puts its own previous_ here.
TestWorld* g_current = nullptr;
}

TestWorld::TestWorld() : TestWorld(Options{}) {}

TestWorld* TestWorld::alive() { return g_current; }

TestWorld& TestWorld::current() {
    if (!g_current) throw std::logic_error("no test world alive");
    return *g_current;
}

platform::HttpClient& TestWorld::http() {
    if (!http_) http_ = std::make_unique<platform::NetworkHttpClient>(servicesClock());
    return *http_;
}

CountryDetector& TestWorld::country() {
    if (!country_) country_ = std::make_unique<CountryDetector>(http(), servicesClock(), CountryDetector::servicesOf(settings_));
    return *country_;
}

TestWorld::TestWorld(Options options) : clock(options.start) {
    // ADD_FAILURE records the problem and carries on, since the fatal assertions return from a
    // function and cannot be used in a constructor.
    if (!dir_.isValid()) ADD_FAILURE() << "no temporary folder for the test world";
    settings_.load();
    // The displays' shared files stay in the test's folder, never the user's.
    settings_.set(platform::Setting::sharedFolder, sharedFolder());
    local = docdb::LocalClient::openInMemory(options.installClock ? static_cast<platform::Clock&>(clock) : systemClock);
    // The faulty client wraps the engine, so db_ meets the planned failures while local still
    // reaches the same data directly.
    if (options.faulty) faulty = std::make_shared<docdb::FaultyClient>(
        local, options.installClock ? static_cast<platform::Clock&>(clock) : systemClock);
    db_ = docdb::Database(faulty ? std::shared_ptr<docdb::Client>(faulty) : local);
    // The application creates the store's folder before opening it.
    QDir().mkpath(folder() + QStringLiteral("/kv"));
    kv_.open(folder() + QStringLiteral("/kv"));
    previous_ = g_current;
    g_current = this;
    // Set before bindSession, which dereferences it for the roles, the accounts and the HTTP
    // client.
    sessionClock_ = options.installClock ? static_cast<platform::Clock*>(&clock) : &systemClock;
    listeners_ = std::make_unique<SessionListeners>();
    bindSession();
}

void TestWorld::resetAuth() {
    // What followed the old services stops with them, as at a restart.
    listeners_->cancelAll();
    LocalSession::dropListeners();
    // The session lets go of both pointers before their objects are destroyed.
    session_.setRoles(nullptr);
    session_.setServices(nullptr);
    sessionServices_.reset();
    roles_.reset();
    // With auth_ empty, ownAuth() inside bindSession makes another service over the same folder.
    auth_.reset();
    bindSession();
}

platform::AuthService& TestWorld::ownAuth() {
    if (!auth_) auth_ = localAuthIn(folder(), *sessionClock_);
    return *auth_;
}

const SessionServices& TestWorld::sessionServices() const { return *sessionServices_; }

void TestWorld::bindSession() {
    // The services are built over *roles_, so they go before the next line replaces that object.
    sessionServices_.reset();
    roles_ = std::make_unique<RolePermissionService>(db_, kv_, *sessionClock_, guard_, ownAuth());
    sessionServices_ = std::make_unique<SessionServices>(
        SessionServices{db_, kv_, ownAuth(), *sessionClock_, settings_, *roles_, *listeners_, guard_, http()});
    SignInDomain::prime(kv_, settings_);
    session_.setRoles(roles_.get());
    session_.setServices(sessionServices_.get());
}

TestWorld::~TestWorld() {
    // Run first, while the services, listeners and store a reset may touch are all still there.
    for (auto it = resets_.rbegin(); it != resets_.rend(); ++it) (*it)();
    listeners_->cancelAll();
    LocalSession::dropListeners();
    session_.setRoles(nullptr);
    session_.setServices(nullptr);
    sessionServices_.reset();
    roles_.reset();
    listeners_.reset();
    reach->release();
    g_current = previous_;
    // A world made inside another (a second device) gives the sign-in domain back to it.
    if (previous_) SignInDomain::prime(previous_->kv_, previous_->settings_);
    kv_.close();
}

void TestWorld::useDatabase(std::shared_ptr<docdb::Client> client) {
    db_ = docdb::Database(std::move(client));
    bindSession();  // the session's records and roles read the new database
}

std::shared_ptr<platform::LocalAuthAdmin> TestWorld::makeAdmin() {
    platform::LocalAuthAdmin::Options o;
    o.folder = folder();
    o.opsLimit = crypto_pwhash_argon2id_OPSLIMIT_MIN;  // the tests make many hashes
    o.memLimit = crypto_pwhash_argon2id_MEMLIMIT_MIN;
    return std::make_shared<platform::LocalAuthAdmin>(o, clock);
}

QString TestWorld::signUp(const QString& email, const QString& password) {
    return await(ownAuth().createAccount(email, password)).uid;
}

void TestWorld::setSetting(const QString& key, const QString& value) {
    settings_.set(key, value);
    // As at a start with that setting: the sign-in domain is taken from it.
    if (key == platform::Setting::signInEmailDomain) SignInDomain::prime(kv_, settings_);
}

// Goes through setSetting so that the first call also primes the sign-in domain; the other keys
// are only stored.
void TestWorld::useEmbeddedSettings(const QString& domain) {
    setSetting(platform::Setting::signInEmailDomain, domain);
    setSetting(platform::Setting::apiBaseUrl, QString());
    setSetting(platform::Setting::authIdTokenKey, QString());
    setSetting(platform::Setting::smsApiBaseUrl, QString());
    setSetting(platform::Setting::smsServiceId, QString());
    setSetting(platform::Setting::smsSecretToken, QString());
}
