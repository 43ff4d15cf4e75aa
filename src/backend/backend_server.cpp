#include "backend/backend_server.h"

#include "backend/backend_handlers.h"
#include "docdb/json.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>

namespace backend {

namespace {
void answerWith(QHttpServerResponder& responder, const ApiAnswer& a) {
    responder.write(docdb::json::write(docdb::Value(a.body)), QByteArrayLiteral("application/json"),
                    QHttpServerResponder::StatusCode(a.status));
}

// Runs one handler and answers when it is done. The socket may be gone by then (the client
// gave up): the answer is dropped.
QCoro::Task<void> respond(Handler handler, std::shared_ptr<BackendContext> ctx, ApiRequest req,
                          QHttpServerResponder responder, QPointer<QTcpSocket> socket, QString route) {
    ApiAnswer answer;
    try {
        answer = co_await handler(ctx, std::move(req));
    } catch (const std::exception& e) {
        // Never the request itself: it may hold passwords.
        qWarning("backend: %s failed: %s", qPrintable(route), e.what());
        answer = errorAnswer(500, QStringLiteral("internal_error"));
    }
    if (!socket) co_return;
    answerWith(responder, answer);
}
}  // namespace

struct BackendServer::Impl {
    std::shared_ptr<BackendContext> ctx = std::make_shared<BackendContext>();
    QHttpServer http;
    QHostAddress address;
    quint16 port = 0;

    void dispatch(Handler handler, const QString& route, const QHttpServerRequest& r, QHttpServerResponder&& responder,
                  const QString& pathArg = QString()) {
        if (r.body().size() > kMaxBodyBytes) {
            answerWith(responder, errorAnswer(413, QStringLiteral("body_too_large")));
            return;
        }
        ApiRequest req;
        req.body = r.body();
        req.authorization = r.value(QByteArrayLiteral("Authorization"));
        req.pathArg = pathArg;
        QPointer<QTcpSocket> socket(responder.socket());
        if (socket) req.peer = socket->peerAddress().toString();
        respond(handler, ctx, std::move(req), std::move(responder), socket, route);
    }

    void post(const char* path, Handler handler) {
        const QString route = QString::fromLatin1(path);
        http.route(QStringLiteral("/api/") + route, QHttpServerRequest::Method::Post,
                   [this, handler, route](const QHttpServerRequest& r, QHttpServerResponder&& responder) {
                       dispatch(handler, route, r, std::move(responder));
                   });
    }
};

BackendServer::BackendServer(BackendDeps deps, QObject* parent) : QObject(parent), d(std::make_unique<Impl>()) {
    BackendContext& c = *d->ctx;
    c.deps = std::move(deps);
    c.auth = c.deps.auth;
    if (!c.auth) {
        platform::LocalAuthAdmin::Options o;
        o.folder = c.deps.dataFolder;
        c.auth = std::make_shared<platform::LocalAuthAdmin>(o);
    }
    c.sms = c.deps.sms ? c.deps.sms : SystemSmsSender::fromSettings();
    c.signer = std::make_shared<const platform::IdTokenSigner>(platform::IdTokenSigner::fromSettingsOrFolder(c.deps.dataFolder));

    d->post("send-code", &handleSendCode);
    d->post("verify-code", &handleVerifyCode);
    d->post("user/reset-password", &handleResetPassword);
    d->post("user/register", &handleRegister);
    d->post("user/logout", &handleLogout);
    d->http.route(QStringLiteral("/api/user/<arg>"), QHttpServerRequest::Method::Delete,
                  [this](const QString& email, const QHttpServerRequest& r, QHttpServerResponder&& responder) {
                      d->dispatch(&handleDeleteUser, QStringLiteral("user/<email>"), r, std::move(responder), email);
                  });
}

BackendServer::~BackendServer() = default;

std::shared_ptr<const platform::IdTokenSigner> BackendServer::tokenIssuer() const { return d->ctx->signer; }

quint16 BackendServer::listen(const QHostAddress& address, quint16 port) {
    d->address = address;
    d->port = quint16(d->http.listen(address, port));
    return d->port;
}

QString BackendServer::apiBaseUrl() const {
    if (!d->port) return {};
    QString host = d->address.isLoopback() || d->address == QHostAddress::LocalHost ? QStringLiteral("127.0.0.1")
                                                                                    : d->address.toString();
    return QStringLiteral("http://%1:%2/api/").arg(host).arg(d->port);
}

}  // namespace backend
