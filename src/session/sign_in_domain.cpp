/*
 * Finds the domain for sign-in e-mails by falling through three sources: this run's answer, the
 * answer kept in the store, then the deployment's setting. All three sit in one process-wide
 * record, so prime has to run before current can use the setting or an earlier run's answer.
 * Answers are matched against ApiService::baseUrl at each read, so a change of address sets them
 * aside without erasing them.
 */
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
// What this run knows: the setting, the store's kept answer and the back end's own.
struct Known {
    QString setting;
    Answer kept;
    Answer answered;
};
Known& known() {
    static Known k;
    return k;
}

// An answer kept for another server counts as none.
QString kept(const QString& server) { return known().kept.server == server ? known().kept.domain : QString(); }

Answer keptIn(const platform::KeyValueStore& store) {
    if (!store.isOpen() || !store.hasData(LocalKeys::signInEmailDomain)) return {};
    const docdb::Value v = store.read(LocalKeys::signInEmailDomain);
    if (!v.isMap()) return {};
    return Answer{v.toMap().value(K::server).toString(), v.toMap().value(K::domain).toString()};
}
}  // namespace

void prime(const platform::KeyValueStore& store, const platform::DeploymentSettings& settings) {
    known().setting = settings.value(platform::Setting::signInEmailDomain).trimmed();
    known().kept = keptIn(store);
}

QString current() {
    const QString server = ApiService::baseUrl();
    if (known().answered.server == server && !known().answered.domain.isEmpty()) return known().answered.domain;
    if (const QString k = kept(server); !k.isEmpty()) return k;
    return known().setting;
}

void learn(platform::KeyValueStore& store, const QString& domain) {
    const QString d = domain.trimmed().toLower();
    // A whole address is refused here; learnFromEmail cuts off the part before the @ first.
    if (d.isEmpty() || d.contains(QLatin1Char('@'))) return;
    const QString server = ApiService::baseUrl();
    known().answered = Answer{server, d};
    // answered is already set, so a repeated domain counts for this run without another store
    // write.
    if (kept(server) == d) return;
    // The store holds one pair, so a new server's answer replaces the former server's.
    store.write(LocalKeys::signInEmailDomain, docdb::Map{{K::server, server}, {K::domain, d}});
    known().kept = Answer{server, d};
}

void learnFromEmail(platform::KeyValueStore& store, const QString& email) {
    const qsizetype at = email.lastIndexOf(QLatin1Char('@'));
    if (at > 0) learn(store, email.mid(at + 1));
}

QCoro::Task<QString> ensure(const SessionServices& session) {
    const QString server = ApiService::baseUrl();
    if (known().answered.server == server && !known().answered.domain.isEmpty()) co_return known().answered.domain;
    try {
        ApiService api(session.http);
        const ApiReply reply = co_await api.get(SignInDomainApi::path, kAskTimeoutMs);
        // A body that is no map becomes a null value, which the isString test then drops.
        const docdb::Value d = reply.body.isMap() ? reply.body.toMap().value(SignInDomainApi::domain) : docdb::Value();
        if (d.isString()) learn(session.store, d.toString());
    } catch (const std::exception& e) {
        // An older server without "config", or none reachable: what was kept stands.
        qDebug() << "sign-in domain: the back end did not say:" << e.what();
    }
    co_return current();
}

void forgetForTests() { known().answered = Answer{}; }

}  // namespace SignInDomain
