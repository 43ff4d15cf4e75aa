/*
 * Assembles the HTTP API server: the constructor fills in the dependencies left unset, binds the
 * routes to their handlers and sets up the store workers, the live feed and the notification
 * writer, and listen() then opens the ports. A request of a simple route is copied into an
 * ApiRequest, awaited as a coroutine and answered as JSON. The handlers share one BackendContext,
 * which the routes and running coroutines hold by shared pointer. The constructor's order matters,
 * because later defaults are built from earlier ones.
 */
#include "backend/backend_server.h"

#include "backend/backend_handlers.h"
#include "backend/biometric_clock.h"
#include "backend/meta_handlers.h"
#include "backend/djomy_payout_executor.h"
#include "backend/document_api.h"
#include "backend/document_feed.h"
#include "backend/file_api.h"
#include "backend/caddy_hosting_registrar.h"
#include "backend/http_listener.h"
#include "backend/notification_writer.h"
#include "backend/store_workers.h"
#include "customer_display/customer_display_remote_keys.h"
#include "docdb/local_client.h"
#include "docdb/json.h"
#include "platform/deployment_settings.h"
#include "platform/http_client.h"
#include "platform/id_token.h"
#include "platform/server_state_db.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

#include <stdexcept>

namespace backend {

namespace {
// Whatever body limit the caller configured is replaced by the back end's own 16 KB; a route that
// needs more passes its own to Impl::add.
HttpListener::Limits listenerLimits(HttpListener::Limits l) {
    l.maxBodyBytes = BackendServer::kMaxBodyBytes;
    return l;
}

// Runs one handler and answers when it is done; if the client gave up meanwhile, the answer
// goes nowhere.
QCoro::Task<void> respond(Handler handler, std::shared_ptr<BackendContext> ctx, ApiRequest req, HttpListener::Respond reply,
                          QString route) {
    // The parameters are taken by value, so they live in the coroutine's frame: the context and
    // the reply callback stay valid while the handler is suspended.
    ApiAnswer answer;
    try {
        answer = co_await handler(ctx, std::move(req));
    } catch (const std::exception& e) {
        // Never the request itself: it may hold passwords.
        qWarning("backend: %s failed: %s", qPrintable(route), e.what());
        // The client gets this general code; the exception's text stays in the log.
        answer = errorAnswer(500, QStringLiteral("internal_error"));
    }
    HttpResponse out;
    out.status = answer.status;
    out.body = docdb::json::write(docdb::Value(answer.body));
    // A handler asks for the header by putting an integer "retry_after" in its body: 120 there
    // also gives "Retry-After: 120". A value of another kind adds no header.
    if (const docdb::Value* after = answer.body.find(QStringLiteral("retry_after")); after && after->isInt())
        out.headers.append({QByteArrayLiteral("Retry-After"), QByteArray::number(after->toInt())});
    reply(out);
}
}  // namespace

// Members are destroyed in reverse order: workers, feed, notifications, then the listener and the
// context. Keep a new member below whatever it uses.
struct BackendServer::Impl {
    Impl(const ConnectionLimits& limits, platform::Clock& clock)
        : ctx(std::make_shared<BackendContext>(clock)), http(listenerLimits(limits.http), clock) {}

    std::shared_ptr<BackendContext> ctx;
    HttpListener http;
    QHostAddress address;
    quint16 port = 0;
    std::unique_ptr<NotificationWriter> notifications;
    std::unique_ptr<DocumentFeed> feed;
    // Last, so gone first: its threads stop while the routes and stores their jobs use remain.
    std::unique_ptr<StoreWorkers> workers;

    void add(const QByteArray& method, const QString& route, Handler handler, qsizetype maxBodyBytes = 0) {
        const QString pattern = QStringLiteral("/api/") + route;
        // The route captures its own shared pointer to the context rather than this Impl.
        auto c = ctx;
        http.route(method, pattern, [c, handler, route, pattern](HttpRequest r, HttpListener::Respond reply) {
            ApiRequest req;
            req.body = std::move(r.body);
            req.authorization = r.header(QByteArrayLiteral("authorization"));
            // For the pattern "/api/user/<arg>" this is the part of the path in the place of
            // <arg>.
            req.pathArg = HttpListener::argumentOf(pattern, r.path);
            req.peer = r.peer;
            // The returned task is dropped on purpose: a QCoro task starts at once and runs to its
            // end without being awaited, and the answer leaves through the reply callback.
            respond(handler, c, std::move(req), std::move(reply), route);
        }, maxBodyBytes);
    }
};

// The limits and the clock are read here, before the body moves deps into the context. The clock
// is dereferenced, so it must not be null.
BackendServer::BackendServer(BackendDeps deps, QObject* parent) : QObject(parent), d(std::make_unique<Impl>(deps.limits, *deps.clock)) {
    BackendContext& c = *d->ctx;
    c.deps = std::move(deps);
    c.auth = c.deps.auth;
    if (!c.auth) {
        platform::LocalAuthAdmin::Options o;
        o.folder = c.deps.dataFolder;
        o.shared = c.deps.sharedState;
        c.auth = std::make_shared<platform::LocalAuthAdmin>(o, *c.deps.clock);
    }
    c.sms = c.deps.sms ? c.deps.sms : AccountSmsSender::fromSettings(c.deps.smsSettings);
    // The context built this member with a clock alone; it is replaced by one with the configured
    // budget. This must come before share() below, which would otherwise be called on the object
    // being replaced.
    c.accountLimits = AccountLimits(*c.deps.clock, c.deps.accountLimits);
    if (const auto& shared = c.deps.sharedState) {
        c.codes.share(shared);
        c.limits.share(shared);
        c.displayPairing.share(shared);
        c.smsLimits.share(shared);
        c.accountLimits.share(shared);
        c.smsCampaignLimits.share(shared);
    }
    if (!c.deps.payouts) c.deps.payouts = std::make_shared<OperatorPayoutExecutor>();
    // Settings and HTTP client are settled before the hosting registrar and the token signer:
    // settings() falls back to ownSettings, which would still be unloaded, and http() would
    // dereference a null ownHttp.
    if (!c.deps.settings) c.ownSettings.load();
    if (!c.deps.http) c.ownHttp = std::make_unique<platform::NetworkHttpClient>(*c.deps.clock);
    if (!c.deps.hosting) c.deps.hosting = CaddyHostingRegistrar::fromSettings(c.settings(), c.http());
    c.signer = std::make_shared<const platform::IdTokenSigner>(
        c.deps.sharedState ? platform::IdTokenSigner::shared(c.settings(), c.deps.sharedState, c.deps.dataFolder, *c.deps.clock)
                           : platform::IdTokenSigner::fromSettingsOrFolder(c.settings(), c.deps.dataFolder, *c.deps.clock));

    d->add("GET", QStringLiteral("config"), &handleConfig);
    d->add("POST", QStringLiteral("send-code"), &handleSendCode);
    d->add("POST", QStringLiteral("verify-code"), &handleVerifyCode);
    d->add("POST", QStringLiteral("user/reset-password"), &handleResetPassword);
    d->add("POST", QStringLiteral("user/register"), &handleRegister);
    d->add("POST", QStringLiteral("user/logout"), &handleLogout);
    d->add("POST", QStringLiteral("user/create"), &handleCreateUser);
    d->add("POST", QStringLiteral("user/register/records"), &handleRegisterRecords);
    d->add("DELETE", QStringLiteral("user/<arg>"), &handleDeleteUser);
    d->add("POST", QStringLiteral("sms/send"), &handleSmsSend);
    d->add("POST", QStringLiteral("sms/campaign"), &handleSmsCampaign);
    d->add("POST", QStringLiteral("mobile-money/create"), &handleMobileMoneyCreate);
    d->add("POST", QStringLiteral("mobile-money/status"), &handleMobileMoneyStatus);
    d->add("POST", QStringLiteral("callable/<arg>"), &handleCallable, 12 * 1024 * 1024);  // a product photo
    d->add("POST", CustomerDisplayApi::pairRoute, &handleCustomerDisplayPair);
    d->add("GET", CustomerDisplayApi::stateRoute, &handleCustomerDisplayState);
    d->add("POST", CustomerDisplayApi::revokeRoute, &handleCustomerDisplayRevoke);
    if (c.deps.documentFeed) {
        // The shared server: its devices sign in here (an embedded till reads its own accounts file).
        d->add("POST", QStringLiteral("auth/sign-in"), &handleAuthSignIn);
        d->add("POST", QStringLiteral("auth/sign-up"), &handleAuthSignUp);
        d->add("POST", QStringLiteral("auth/token"), &handleAuthToken);
        d->add("POST", QStringLiteral("auth/password"), &handleAuthPassword);
        d->add("POST", QStringLiteral("auth/delete"), &handleAuthDelete);
        d->feed = std::make_unique<DocumentFeed>(d->ctx, c.deps.access);
    }
    // Whoever writes a document, its entry goes in its enterprise's change log.
    docdb::LocalClient* follower = dynamic_cast<docdb::LocalClient*>(c.deps.db.get());
    // The cast gives null when the documents are not in a local store; then neither the change log
    // nor the relaying of worker commits is attached to it.
    if (follower) logByEnterprise(*follower, c.deps.access);
    // Both a thread count and a way to open stores are needed; otherwise the workers are given the
    // server's own store.
    if (c.deps.storeWorkers > 0 && c.deps.openWorkerStore) {
        // The workers' commits reach this process's own store (the device feed's) as written.
        const auto& open = c.deps.openWorkerStore;
        // The lambda refers to the function kept in the context's deps and to the store behind
        // deps.db. Both stay valid because the workers are destroyed before the context.
        d->workers = std::make_unique<StoreWorkers>(c.deps.storeWorkers, [&open, follower, policy = c.deps.access] {
            StoreWorkers::Store store = open();
            if (store) logByEnterprise(*store, policy);
            if (store && follower) store->relayCommitsTo(*follower);
            return store;
        });
    } else
        d->workers = std::make_unique<StoreWorkers>(std::dynamic_pointer_cast<docdb::LocalClient>(c.deps.db));
    // The feed's port is asked for through a callback, because the feed has none until listen()
    // runs, after these routes are registered.
    Impl* impl = d.get();
    registerDocumentApi(d->http, d->ctx, *d->workers, c.deps.access,
                        [impl] { return impl->feed ? impl->feed->port() : quint16(0); });
    registerBiometricClock(d->http, d->ctx);
    registerMetaOAuthCallback(d->http, d->ctx);
    if (c.deps.files)
        registerFileApi(d->http, d->ctx, *d->workers, c.deps.access,
                        FileApiDeps{c.deps.files, c.deps.publicUrl, c.deps.tls != nullptr});
    if (c.deps.tls) d->http.useTls(*c.deps.tls);

    if (c.deps.db && c.deps.writeNotifications) {
        const QString state =
            c.deps.dataFolder.isEmpty() ? QString() : c.deps.dataFolder + QStringLiteral("/notification_writer.json");
        d->notifications = std::make_unique<NotificationWriter>(c.deps.db, state, *c.deps.clock);
        d->notifications->start();
    }
}

// Defined here because Impl is incomplete in the header, where the unique_ptr could not delete it.
BackendServer::~BackendServer() = default;

std::shared_ptr<const platform::IdTokenSigner> BackendServer::tokenIssuer() const { return d->ctx->signer; }

quint16 BackendServer::listen(const QHostAddress& address, quint16 port) {
    d->address = address;
    d->port = d->http.listen(address, port);
    // The feed is tried once the API has its port, on the same address. With a feedPort of 0 the
    // port really taken is read from feedPort().
    if (d->port && d->feed && !d->feed->listen(address, d->ctx->deps.feedPort)) {
        qWarning("backend: the device feed cannot listen on port %u", unsigned(d->ctx->deps.feedPort));
        return 0;
    }
    return d->port;
}

quint16 BackendServer::feedPort() const { return d->feed ? d->feed->port() : 0; }

QString BackendServer::apiBaseUrl() const {
    if (!d->port) return {};
    // Every address includes loopback, the way this machine's own callers come in.
    const bool loopback = d->address.isLoopback() || d->address == QHostAddress::LocalHost || d->address == QHostAddress::Any ||
                          d->address == QHostAddress::AnyIPv4 || d->address == QHostAddress::AnyIPv6;
    QString host = loopback ? QStringLiteral("127.0.0.1") : d->address.toString();
    const QString scheme = d->ctx->deps.tls ? QStringLiteral("https") : QStringLiteral("http");
    return QStringLiteral("%1://%2:%3/api/").arg(scheme, host).arg(d->port);
}

QSslConfiguration BackendServer::loadTls(const QString& certificateFile, const QString& keyFile) {
    const auto readAll = [](const QString& file, const char* what) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error(std::string("cannot read the TLS ") + what + " " + file.toStdString());
        return f.readAll();
    };
    // The file's order is kept: the server's own certificate must come first, followed by its
    // intermediates.
    const QList<QSslCertificate> chain = QSslCertificate::fromData(readAll(certificateFile, "certificate"), QSsl::Pem);
    if (chain.isEmpty() || chain.first().isNull())
        throw std::runtime_error("the TLS certificate " + certificateFile.toStdString() + " holds no PEM certificate");
    const QByteArray keyPem = readAll(keyFile, "key");
    // QSslKey must be told the algorithm and comes out null when it does not match, so RSA is
    // tried, then EC. No passphrase is given, so an encrypted key stays null and ends in the
    // exception below.
    QSslKey key(keyPem, QSsl::Rsa, QSsl::Pem);
    if (key.isNull()) key = QSslKey(keyPem, QSsl::Ec, QSsl::Pem);
    if (key.isNull())
        throw std::runtime_error("the TLS key " + keyFile.toStdString() + " is not an unencrypted PEM RSA or EC key");
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    c.setLocalCertificateChain(chain);
    c.setPrivateKey(key);
    c.setPeerVerifyMode(QSslSocket::VerifyNone);  // devices are not asked for certificates
    return c;
}

}  // namespace backend
