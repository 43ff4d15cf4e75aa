/*
 * Runs a back end inside the test process over a PostgreSQL schema and hands out remote clients
 * that reach it on loopback. The constructor opens the store, starts the server and signs one
 * user's token; transport() signs that user's later tokens on request. device() notes a weak
 * reference to the client it makes, through which settle() and the destructor reach those still
 * alive. The store, the accounts and the port numbers stay when stop() ends the server, so
 * restart() brings the same documents back at the same address. transport(), device() and
 * tokenOfNewUser() need a running server, as they take its token issuer.
 */
#include "support/remote_server.h"

#include "clock/clock.h"
#include "platform/local_auth_admin.h"
#include "platform/deployment_settings.h"
#include "platform/id_token.h"
#include "platform/server_state_db.h"
#include "support/pg_test_cluster.h"
#include "support/test_world.h"
#include "test_util.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sodium.h>

namespace {
// The server built last. Destroying an older one leaves it as it is; destroying this one leaves
// null, not the one before.
RemoteTestServer* g_current = nullptr;

// The checks have empty bodies, and queries and fields come back as they were given, so nothing is
// refused, narrowed or hidden.
class OpenPolicy : public backend::access::Policy {
public:
    void checkRead(const backend::access::Caller&, const QString&, const std::optional<docdb::Map>&,
                   const backend::access::Reader&) const override {}
    void checkWrite(const backend::access::Caller&, const docdb::Write&, const std::optional<docdb::Map>&,
                    const std::optional<docdb::Map>&, const backend::access::Reader&) const override {}
    void checkBatch(const backend::access::Caller&, const std::vector<docdb::ChangedDocument>&,
                    const backend::access::Reader&, const platform::Clock&) const override {}
    docdb::QuerySpec scopedQuery(const backend::access::Caller&, docdb::QuerySpec q, const backend::access::Reader&,
                                 const std::function<QStringList()>&) const override {
        return q;
    }
    docdb::Map visibleFields(const QString&, docdb::Map data) const override { return data; }
    // The test collections name no enterprise: every device follows the shared log.
    QString enterpriseOf(const QString&, const std::optional<docdb::Map>&, const backend::access::Reader&) const override {
        return QString();
    }
};
}  // namespace

std::shared_ptr<const backend::access::Policy> RemoteTestServer::openPolicy() { return std::make_shared<const OpenPolicy>(); }

RemoteTestServer* RemoteTestServer::current() { return g_current; }

docdb::remote::RemoteClient::Options RemoteTestServer::fastOptions() {
    docdb::remote::RemoteClient::Options o;
    o.serverReadWaitMs = 5'000;
    o.requestTimeoutMs = 10'000;
    o.heartbeatMs = 2'000;
    o.heartbeatTimeoutMs = 2'000;
    o.retryFirstMs = 20;
    o.retryMaxMs = 200;
    return o;
}

RemoteTestServer::RemoteTestServer(std::shared_ptr<const backend::access::Policy> policy, int workers,
                                   std::optional<docdb::store::PgSettings> settings, QString signInDomain,
                                   const platform::DeploymentSettings* deployment, platform::Clock* clock)
    : deployment_(deployment ? deployment : &ownDeployment_),
      clock_(clock ? clock : TestWorld::alive() ? &TestWorld::alive()->servicesClock() : &systemClock_), workers_(workers),
      signInDomain_(std::move(signInDomain)), policy_(std::move(policy)) {
    // deployment_ already holds the address of ownDeployment_, so it has to be loaded before
    // startServer() passes that pointer on.
    if (!deployment) ownDeployment_.load();
    settings_ = settings ? *settings : testpg::freshSchema();
    store = docdb::LocalClient::openShared(settings_, *clock_);
    sharedState_ = std::make_shared<platform::ServerStateDb>(settings_);
    // Needs the store and the shared state opened above. The token below in turn needs this
    // server's issuer.
    startServer();
    user_ = addUser(QStringLiteral("till@dorvik.test"), QStringLiteral("E1"));
    uid = user_.uid;
    // Signed once, on the clock as it stands now; a test that moves the clock far may need a fresh
    // one, as transport() signs.
    token = server_->tokenIssuer()->sign(user_);
    // Set last, so a constructor that throws leaves current() as it was.
    g_current = this;
}

// Creates the account in the state shared with the server, then writes the user's document, whose
// "entreprise.id" ties the user to the enterprise. It touches neither user_ nor token.
platform::AuthUser RemoteTestServer::addUser(const QString& email, const QString& entrepriseId) {
    platform::LocalAuthAdmin::Options o;
    o.shared = sharedState_;
    // The least Argon2id cost libsodium accepts, which keeps account creation quick.
    o.opsLimit = crypto_pwhash_argon2id_OPSLIMIT_MIN;
    o.memLimit = crypto_pwhash_argon2id_MEMLIMIT_MIN;
    platform::LocalAuthAdmin admin(o, clock());
    const platform::AuthUser user = admin.createAccount(email, QStringLiteral("secret-1"));
    docdb::Map entreprise;
    entreprise.insert(QStringLiteral("id"), entrepriseId);
    docdb::Map doc;
    doc.insert(QStringLiteral("nom"), QStringLiteral("Caissier"));
    doc.insert(QStringLiteral("entreprise"), entreprise);
    // Written straight to the store, not through the API, so no access policy judges it. Waiting
    // here puts the document in place before a token for the user is handed out.
    await(store->commit({docdb::Write{docdb::Write::Kind::Set, QStringLiteral("utilisateurs/") + user.uid, doc, {}}}, QString()));
    return user;
}

// user_ stays the first user, so devices made afterwards still act for that one.
QString RemoteTestServer::tokenOfNewUser(const QString& email, const QString& entrepriseId) {
    return server_->tokenIssuer()->sign(addUser(email, entrepriseId));
}

platform::Clock& RemoteTestServer::clock() const { return *clock_; }

RemoteTestServer::~RemoteTestServer() {
    if (g_current == this) g_current = nullptr;
    for (auto& w : devices_)
        if (auto d = w.lock()) {
            // Held but not awaited, since a destructor cannot be a coroutine.
            auto off = d->disableNetwork();
            (void)off;
        }
    server_.reset();
    // Queued deletions of sockets run before the store goes.
    settlePosted();
}

// Used by the constructor and by restart(); what it passes on comes from members that outlast a
// single server.
void RemoteTestServer::startServer() {
    backend::BackendDeps deps;
    deps.clock = clock_;
    deps.dataFolder = dir_.path();
    deps.sharedState = sharedState_;
    deps.settings = deployment_;
    deps.signInDomain = signInDomain_;
    deps.db = store;
    deps.writeNotifications = false;
    deps.documentFeed = true;
    // 0 on the first start; afterwards the port the previous server reported, so that devices find
    // the feed where it was.
    deps.feedPort = feedPort_;
    deps.access = policy_;
    deps.console = [this](const QString& line) { console << line; };
    deps.storeWorkers = workers_;
    const docdb::store::PgSettings settings = settings_;
    platform::Clock* clock = &this->clock();
    // Opens a further store over the same schema. It captures copies of the settings and of the
    // clock's address, so the clock has to outlive the server.
    deps.openWorkerStore = [settings, clock] {
        return docdb::LocalClient::openShared(settings, *clock, docdb::LocalClient::OthersCommits::Ignored);
    };
    server_ = std::make_unique<backend::BackendServer>(deps);
    // The port obtained is kept and asked for again after stop(), which keeps root valid for
    // devices made earlier.
    port_ = server_->listen(QHostAddress::LocalHost, port_);
    if (!port_) throw std::runtime_error("the test server cannot listen");
    feedPort_ = server_->feedPort();
    root = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port_));
}

// store stays open, so a test can go on committing while devices find no server.
void RemoteTestServer::stop() {
    server_.reset();
    settlePosted();
}

void RemoteTestServer::restart() {
    startServer();
}

std::shared_ptr<docdb::remote::Transport> RemoteTestServer::transport() const {
    // Signed afresh on the clock of the moment, as a signed-in device refreshes its token:
    // tests move the clock about.
    auto issuer = server_->tokenIssuer();
    // The lambda holds copies, not this. A transport made before a restart goes on using the
    // issuer it took here.
    const platform::AuthUser user = user_;
    return std::make_shared<docdb::remote::HttpTransport>(root, [issuer, user] { return issuer->sign(user); }, clock());
}

std::shared_ptr<docdb::remote::RemoteClient> RemoteTestServer::device(std::shared_ptr<docdb::LocalClient> cache,
                                                                      docdb::remote::RemoteClient::Options options) {
    // On the server's clock, so a test that moves the time moves it for both sides.
    if (!cache) cache = docdb::LocalClient::openInMemory(clock());
    auto d = docdb::remote::RemoteClient::create(std::move(cache), transport(), options);
    // Weak, so that this list does not keep a device alive after the test drops it.
    devices_.push_back(d);
    return d;
}

std::shared_ptr<docdb::remote::RemoteClient> RemoteTestServer::connectedDevice() {
    auto d = device();
    QElapsedTimer bound;
    bound.start();
    while (!d->isReachable() && bound.elapsed() < 10'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Asked again because the loop above also ends when its 10 s run out.
    if (!d->isReachable()) throw std::runtime_error("the device did not reach the test server's feed");
    return d;
}

bool RemoteTestServer::settle(int maxMs) {
    QElapsedTimer bound;
    bound.start();
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        bool done = true;
        // Read afresh in each round, since a device's own pending writes can lengthen the log
        // meanwhile.
        const qint64 last = store->lastSequence();
        for (auto& w : devices_) {
            auto d = w.lock();
            if (!d) continue;
            // With its network off, a device need only be idle. One with no feed position yet
            // counts as -1, so it is still behind a log at 0.
            if (!d->idle() || (d->networkEnabled() && d->feedSequence().value_or(-1) < last)) done = false;
        }
        if (done) break;
        // Tested after the devices, so one full round runs even when maxMs is 0.
        if (bound.elapsed() > maxMs) return false;
    }
    settlePosted();
    return true;
}
