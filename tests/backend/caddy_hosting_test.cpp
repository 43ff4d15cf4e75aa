// The storefront's web server told of custom domains through Caddy's admin API: the exchange
// against a scripted admin API, then a real caddy on loopback that serves a domain once the back
// end has registered it, and no longer once it is dropped.
#include "app_indexes/application_indexes.h"
#include "backend/caddy_hosting_registrar.h"
#include "document_api_fixture.h"
#include "raw_http_client.h"
#include "session/callable_functions.h"
#include "support/fake_http_client.h"

#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

#include <sys/prctl.h>
#include <csignal>

using namespace docdb;
using namespace docapi;

namespace {

// Without an etag the answer has no Etag header, and the write that follows is then expected to
// carry no If-Match.
platform::HttpResponse listAnswer(const QByteArray& json, const QByteArray& etag = {}) {
    platform::HttpResponse r;
    r.status = 200;
    r.body = json;
    if (!etag.isEmpty()) r.headers.append({QByteArray("Etag"), etag});
    return r;
}

// Puts a request on one line: method, URL, body if there is one, and If-Match if sent. Other
// headers are left out, so they do not affect the comparisons.
QString exchange(const platform::HttpRequest& r) {
    QString line = QString::fromLatin1(r.method) + ' ' + r.url.toString();
    if (!r.body.isEmpty()) line += ' ' + QString::fromUtf8(r.body);
    for (const auto& [k, v] : r.headers)
        if (k == "If-Match") line += " If-Match:" + QString::fromLatin1(v);
    return line;
}

QStringList exchanges(const FakeHttpClient& http) {
    QStringList out;
    for (const auto& r : http.requests) out << exchange(r);
    return out;
}

// The base URL ends with a slash, yet the expected URLs have just one before "id". The two names
// are the @id values of the site's route and of its certificate policy.
const backend::CaddyHostingConfig kConfig{QUrl("http://127.0.0.1:2019/"), "dorvik-storefront", "dorvik-storefront-tls"};

}  // namespace

// Answers are scripted in the order the registrar asks for them. Registering handles the
// certificate policy first and the site second; unregistering goes the other way round, so a host
// is never in the site's list without being in the policy's. Each list is read, then written back
// whole with the Etag just read as If-Match.
TEST(CaddyHostingRegistrar, AddsTheDomainToTheCertificatePolicyThenTheSiteAndTakesItOutAgain) {
    FakeHttpClient http;
    backend::CaddyHostingRegistrar caddy(http, kConfig);
    http.script(listAnswer(R"(["vitrine.test"])", "\"t1\""));
    http.script(200);
    http.script(listAnswer(R"(["vitrine.test"])", "\"s1\""));
    http.script(200);
    EXPECT_TRUE(await(caddy.registerDomain("shop.test")));
    EXPECT_EQ(exchanges(http), (QStringList{
                                   "GET http://127.0.0.1:2019/id/dorvik-storefront-tls/subjects",
                                   R"(PATCH http://127.0.0.1:2019/id/dorvik-storefront-tls/subjects ["vitrine.test","shop.test"] If-Match:"t1")",
                                   "GET http://127.0.0.1:2019/id/dorvik-storefront/match/0/host",
                                   R"(PATCH http://127.0.0.1:2019/id/dorvik-storefront/match/0/host ["vitrine.test","shop.test"] If-Match:"s1")",
                               }));

    // Already served: nothing written. A concurrent change (412) has the list read again.
    http.requests.clear();
    // "SHOP.test" counts as the same domain as "shop.test", so the comparison ignores case.
    http.script(listAnswer(R"(["vitrine.test","SHOP.test"])"));
    http.script(listAnswer(R"(["vitrine.test","shop.test"])"));
    EXPECT_TRUE(await(caddy.registerDomain("shop.test")));
    // Two reads and no PATCH.
    EXPECT_EQ(http.requests.size(), 2u);

    http.requests.clear();
    // The write made under "s2" meets a 412, so the list is read again. By then "autre.test" is
    // gone, and the second write must be built from that new list: ["vitrine.test"], not
    // ["vitrine.test","autre.test"].
    http.script(listAnswer(R"(["vitrine.test","shop.test","autre.test"])", "\"s2\""));
    http.script(412);
    http.script(listAnswer(R"(["vitrine.test","shop.test"])", "\"s3\""));
    http.script(200);
    // The policy's last subject is taken out, so an empty list is written. This answer had no
    // Etag, so the write has no If-Match.
    http.script(listAnswer(R"(["shop.test"])"));
    http.script(200);
    EXPECT_TRUE(await(caddy.unregisterDomain("shop.test")));
    const QStringList seen = exchanges(http);
    // Asserted before the indexes up to 5 are read: two reads and two writes for the site, then
    // one of each for the policy.
    ASSERT_EQ(seen.size(), 6) << seen.join('\n').toStdString();
    EXPECT_EQ(seen[1], R"(PATCH http://127.0.0.1:2019/id/dorvik-storefront/match/0/host ["vitrine.test","autre.test"] If-Match:"s2")");
    EXPECT_EQ(seen[3], R"(PATCH http://127.0.0.1:2019/id/dorvik-storefront/match/0/host ["vitrine.test"] If-Match:"s3")");
    EXPECT_EQ(seen[5], R"(PATCH http://127.0.0.1:2019/id/dorvik-storefront-tls/subjects [])");
}

TEST(CaddyHostingRegistrar, AnAdminApiThatFailsOrIsNotConfiguredServesNothing) {
    struct Case {
        const char* what;
        std::function<void(FakeHttpClient&)> script;
    };
    // The first three cases fail on the first read, so no write follows.
    const std::vector<Case> cases = {
        {"unreachable", [](FakeHttpClient& h) { h.scriptFailure(platform::HttpError::network); }},
        {"an unknown @id", [](FakeHttpClient& h) { h.script(404, R"({"error":"unknown object ID"})"); }},
        {"not a list", [](FakeHttpClient& h) { h.script(listAnswer(R"({"host":1})")); }},
        {"a refused write", [](FakeHttpClient& h) {
             // Here the read succeeds with an empty list and the write is refused;
             // registerDomain() must still answer false.
             h.script(listAnswer("[]"));
             h.script(400, R"({"error":"bad"})");
         }},
    };
    for (const Case& c : cases) {
        FakeHttpClient http;
        backend::CaddyHostingRegistrar caddy(http, kConfig);
        c.script(http);
        EXPECT_FALSE(await(caddy.registerDomain("shop.test"))) << c.what;
    }
    platform::DeploymentSettings settings;
    FakeHttpClient http;
    settings.set(platform::Setting::storefrontCaddySiteId, "dorvik-storefront");
    settings.set(platform::Setting::storefrontCaddyAdminUrl, "");
    EXPECT_EQ(backend::CaddyHostingRegistrar::fromSettings(settings, http), nullptr);
    settings.set(platform::Setting::storefrontCaddyAdminUrl, "http://127.0.0.1:2019");
    // The site's id and an admin URL are enough for a registrar: no policy id is set here.
    EXPECT_NE(backend::CaddyHostingRegistrar::fromSettings(settings, http), nullptr);
}

namespace {

// A port free now, for a program that binds it itself.
quint16 freePort() {
    // Port 0 lets the system choose. The probe closes when the function returns, which frees the
    // port for caddy to bind; 0 is returned when listening fails.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    return probe.serverPort();
}

// The storefront itself, played by a loopback server that notes each request's Host.
class StorefrontUpstream : public QObject {
public:
    // The port is chosen by the system and read back with serverPort(). SetUp() checks that the
    // server is listening.
    StorefrontUpstream() {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so they are all taken.
            while (QTcpSocket* s = server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // A request's head may arrive in pieces, so the bytes are gathered per socket
                    // and nothing is answered before the blank line.
                    buffers[s] += s->readAll();
                    const QByteArray& head = buffers[s];
                    if (!head.contains("\r\n\r\n")) return;
                    // Splitting at '\n' leaves a '\r' at the end of each line, which trimmed()
                    // removes together with the space after the colon: "Host: vitrine.test\r" is
                    // noted as "vitrine.test".
                    for (const QByteArray& line : head.left(head.indexOf("\r\n\r\n")).split('\n'))
                        if (line.toLower().startsWith("host:")) hosts << QString::fromLatin1(line.mid(5).trimmed());
                    // Content-Length counts the 8 characters of "vitrine!" and the line feed.
                    s->write("HTTP/1.1 200 OK\r\nContent-Length: 9\r\nConnection: close\r\n\r\nvitrine!\n");
                    s->disconnectFromHost();
                });
                // The entry goes before the socket is deleted, so a later socket at the same
                // address does not start with old bytes.
                connect(s, &QTcpSocket::disconnected, s, [this, s] {
                    buffers.remove(s);
                    s->deleteLater();
                });
            }
        });
    }
    QTcpServer server;
    QHash<QTcpSocket*, QByteArray> buffers;
    // One entry per Host header received, in order of arrival; the tests use its last entry and
    // its size to tell whether a request got through.
    QStringList hosts;
};

// caddy on loopback with the storefront's site and on-demand certificate policy, in a folder
// of its own; killed when this goes, and by the kernel if the test process dies first.
class LoopbackCaddy {
public:
    LoopbackCaddy(const QString& folder, quint16 admin, quint16 http, quint16 upstream) : folder_(folder) {
        // The two @id values must be those the registrar addresses, or its /id/ paths find
        // nothing. Automatic HTTPS is off, so the site answers in plain HTTP on its port, and
        // install_trust keeps caddy's local authority out of the system's trust store. arg() fills
        // the lowest-numbered marker each time, so its calls follow the numbers and not the places
        // in the text; the folder comes last, so nothing in its path can be taken for a marker.
        const QString config = QStringLiteral(R"({
  "admin": {"listen": "127.0.0.1:%1", "config": {"persist": false}},
  "storage": {"module": "file_system", "root": "%4/data"},
  "apps": {
    "http": {"servers": {"storefront": {
      "listen": ["127.0.0.1:%2"],
      "automatic_https": {"disable": true},
      "routes": [{"@id": "dorvik-storefront", "match": [{"host": ["vitrine.test"]}],
                  "handle": [{"handler": "reverse_proxy", "upstreams": [{"dial": "127.0.0.1:%3"}]}]}]
    }}},
    "tls": {"automation": {"policies": [
      {"@id": "dorvik-storefront-tls", "subjects": ["vitrine.test"], "issuers": [{"module": "internal"}], "on_demand": true}
    ]}},
    "pki": {"certificate_authorities": {"local": {"install_trust": false}}}
  }
})")
                                   .arg(admin)
                                   .arg(http)
                                   .arg(upstream)
                                   .arg(folder);
        QFile file(folder + "/caddy.json");
        file.open(QIODevice::WriteOnly);
        file.write(config.toUtf8());
        file.close();
        // Points caddy's home, data and configuration folders into the test's own folder, so it
        // neither reads nor leaves anything in the user's.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", folder);
        env.insert("XDG_DATA_HOME", folder + "/data");
        env.insert("XDG_CONFIG_HOME", folder + "/config");
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        // Runs in the child between fork and exec. The setting survives the exec, so it holds for
        // caddy itself.
        process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        process_.start(QStandardPaths::findExecutable("caddy"), {"run", "--config", folder + "/caddy.json"});
        // Waits for the process only. The admin API comes up later, so a test must wait for
        // adminAnswers() before it uses caddy.
        process_.waitForStarted(5000);
    }
    ~LoopbackCaddy() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        // Waits for the end, so that caddy has stopped writing before its folder is removed.
        process_.waitForFinished(5000);
    }
    bool running() const { return process_.state() == QProcess::Running; }
    // Reading empties the buffer, so each call gives only what was written since the last one.
    // With the channels merged, this includes standard error.
    QString output() { return QString::fromUtf8(process_.readAll()); }

private:
    QString folder_;
    QProcess process_;
};

class CaddyHostingTest : public DocumentApiTest {
protected:
    void SetUp() override {
        // Checked before anything is started; a skip in SetUp() also keeps the test's body from
        // running.
        if (QStandardPaths::findExecutable("caddy").isEmpty())
            GTEST_SKIP() << "caddy is not installed (scripts/install-deps installs it): the loopback hosting test does not run";
        DocumentApiTest::SetUp();
        declareApplicationIndexes(*db);
        ASSERT_TRUE(folder.isValid());
        adminPort = freePort();
        httpPort = freePort();
        // freePort() gives 0 on failure, so both ports are checked along with the upstream, before
        // caddy's configuration is built from them.
        ASSERT_TRUE(adminPort && httpPort && upstream.server.isListening());
        caddy = std::make_unique<LoopbackCaddy>(folder.path(), adminPort, httpPort, upstream.server.serverPort());
        // Has to be set before the server is started again below, which is when the registrar is
        // made from the settings.
        world.setSetting(platform::Setting::storefrontCaddyAdminUrl, QString("http://127.0.0.1:%1").arg(adminPort));
        seed("roles/webmaster", Map{{"nom", "Webmaster"}, {"permissions", names({"gererSiteVitrine"})}, {"entreprise", entrepriseOf("A")}});
        webmaster = tokenFor(makeUser("web@dorvik.test", "secret-w", "A", Map{{"code", "5555"}, {"role", "Webmaster"}, {"status", true}}));
        seed("boutiques/sa", Map{{"nom", "Boutique A"}, {"entreprise", entrepriseOf("A")}, {"site_web", Map{{"actif", true}, {"slug", "boutique-a"}}}});
        // Started again with the settings' Caddy and a client whose time limits really run.
        server.reset();
        // Real requests must reach caddy, so the real client takes the place of the fixture's
        // before startServer() uses it.
        http = &network;
        startServer(nullptr);
    }
    Map call(const QString& name, const Map& request) {
        const QString token = webmaster;
        ApiCallableFunctions fn(world.http(), [token]() -> QCoro::Task<QString> { co_return token; });
        return await(fn.call(name, request));
    }
    // The status caddy answers a request for "/" with this Host, 0 for none.
    int get(const QString& host) {
        RawHttpClient c(httpPort);
        if (!c.connected) return 0;
        // The connection always goes to loopback and only the Host header names the site, so the
        // .test domains need not resolve.
        c.send("GET / HTTP/1.1\r\nHost: " + host.toLatin1() + "\r\nConnection: close\r\n\r\n");
        const int status = c.status();
        c.waitClosed();
        return status;
    }
    bool adminAnswers() {
        RawHttpClient c(adminPort);
        // No connection is an ordinary answer here: the test polls this while caddy is still
        // starting.
        if (!c.connected) return false;
        c.send("GET /config/ HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(adminPort) + "\r\nConnection: close\r\n\r\n");
        return c.status() == 200;
    }

    // Declared before the network client, which is built with it.
    platform::SystemClock realClock;
    platform::NetworkHttpClient network{realClock};
    // Declared before caddy, so it is destroyed after it: the process is gone before its folder is
    // removed.
    QTemporaryDir folder;
    StorefrontUpstream upstream;
    std::unique_ptr<LoopbackCaddy> caddy;
    quint16 adminPort = 0, httpPort = 0;
    QString webmaster;
};

}  // namespace

TEST_P(CaddyHostingTest, ARegisteredDomainReachesTheStorefrontAndADroppedOneNoLonger) {
    // Also stops waiting if caddy has exited, so a bad start does not use up the whole time limit;
    // the next line tells the two outcomes apart.
    ASSERT_TRUE(waitUntil([&] { return !caddy->running() || adminAnswers(); }, "caddy's admin API", 20)) << caddy->output().toStdString();
    ASSERT_TRUE(caddy->running()) << caddy->output().toStdString();
    // Shows that the configured site works before the registrar changes it. Polling the admin port
    // never reaches the upstream, so exactly one Host is noted.
    ASSERT_EQ(get("vitrine.test"), 200) << "the storefront's own host";
    ASSERT_EQ(upstream.hosts, QStringList{"vitrine.test"});

    call("setupStorefrontDomain", Map{{"boutiqueId", "sa"}, {"domain", "shop.maboutique.test"}});
    const Map registered = call("registerStorefrontHostingDomain", Map{{"boutiqueId", "sa"}, {"domain", "shop.maboutique.test"}});
    EXPECT_EQ(registered.value("registered"), Value(true)) << caddy->output().toStdString();
    EXPECT_EQ(get("shop.maboutique.test"), 200);
    // The status alone would not prove it; the Host noted upstream shows that caddy passed the
    // request on.
    EXPECT_EQ(upstream.hosts.last(), "shop.maboutique.test") << "the custom domain reaches the storefront";

    const Map dropped = call("unregisterStorefrontHostingDomain", Map{{"boutiqueId", "sa"}, {"domain", "shop.maboutique.test"}});
    EXPECT_EQ(dropped.value("unregistered"), Value(true));
    // The count is compared rather than the status, because caddy answers a host that matches no
    // route by itself, by default with an empty 200.
    const qsizetype before = upstream.hosts.size();
    get("shop.maboutique.test");
    EXPECT_EQ(upstream.hosts.size(), before) << "a dropped domain no longer reaches the storefront";
}

// Runs on SQLite alone, not on all of testEngines().
INSTANTIATE_TEST_SUITE_P(Engines, CaddyHostingTest, ::testing::Values(Engine::Sqlite), engineName);
