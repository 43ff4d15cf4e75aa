#include "session/sign_in_domain.h"

#include "foundation/local_keys.h"
#include "platform/deployment_settings.h"
#include "platform/key_value_store.h"
#include "session/api_service.h"
#include "session/session_services.h"

#include <QDebug>

namespace SignInDomain {

namespace {
namespace K = LocalKeys::SignInEmailDomain;

struct Answer {
    QString server;
    QString domain;
};
Answer& answered() {
    static Answer a;
    return a;
}

platform::KeyValueStore& store() { return LocalSession::services().store; }

QString kept(const QString& server) {
    const docdb::Value v = store().read(LocalKeys::signInEmailDomain);
    if (!v.isMap() || v.toMap().value(K::server).toString() != server) return {};
    return v.toMap().value(K::domain).toString();
}
}  // namespace

QString current() {
    const QString server = ApiService::baseUrl();
    if (answered().server == server && !answered().domain.isEmpty()) return answered().domain;
    if (const QString k = kept(server); !k.isEmpty()) return k;
    return LocalSession::services().settings.value(platform::Setting::signInEmailDomain).trimmed();
}

void learn(const QString& domain) {
    const QString d = domain.trimmed().toLower();
    if (d.isEmpty() || d.contains(QLatin1Char('@'))) return;
    const QString server = ApiService::baseUrl();
    answered() = Answer{server, d};
    if (kept(server) != d) store().write(LocalKeys::signInEmailDomain, docdb::Map{{K::server, server}, {K::domain, d}});
}

void learnFromEmail(const QString& email) {
    const qsizetype at = email.lastIndexOf(QLatin1Char('@'));
    if (at > 0) learn(email.mid(at + 1));
}

QCoro::Task<QString> ensure() {
    const QString server = ApiService::baseUrl();
    if (answered().server == server && !answered().domain.isEmpty()) co_return answered().domain;
    try {
        ApiService api(LocalSession::services().http);
        const ApiReply reply = co_await api.get(SignInDomainApi::path, kAskTimeoutMs);
        const docdb::Value d = reply.body.isMap() ? reply.body.toMap().value(SignInDomainApi::domain) : docdb::Value();
        if (d.isString()) learn(d.toString());
    } catch (const std::exception& e) {
        // An older server without "config", or none reachable: what was kept stands.
        qDebug() << "sign-in domain: the back end did not say:" << e.what();
    }
    co_return current();
}

void forgetForTests() { answered() = Answer{}; }

}  // namespace SignInDomain
