// Two tills and the shared server as real processes on this machine: both sell while the
// server is away, then it comes back; and a till killed between the server applying its batch
// and hearing back replays it after a restart.
#include "remote_fixture.h"

#include "clock/clock.h"
#include "platform/deployment_settings.h"
#include "platform/local_auth_admin.h"
#include "platform/id_token.h"
#include "support/pg_test_cluster.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <sodium.h>

using namespace docdb;

namespace {

quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Reads a process's output lines until one equals want (bounded).
bool waitForLine(QProcess& p, const QByteArray& want, int ms = 60'000) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        while (p.canReadLine())
            if (p.readLine().trimmed() == want) return true;
        if (p.state() == QProcess::NotRunning) return false;
        p.waitForReadyRead(100);
    }
    return false;
}

class MultiTillTest : public ::testing::Test {
protected:
    void SetUp() override {
        pg = testpg::freshSchema();
        store = LocalClient::openShared(pg, clock);
        port = freePort();
        feedPort = freePort();
        platform::LocalAuthAdmin::Options o;
        o.folder = dir.path();
        o.opsLimit = crypto_pwhash_argon2id_OPSLIMIT_MIN;
        o.memLimit = crypto_pwhash_argon2id_MEMLIMIT_MIN;
        const platform::AuthUser user = platform::LocalAuthAdmin(o, clock).createAccount("caisse@dorvik.test", "secret-1");
        token = platform::IdTokenSigner::fromSettingsOrFolder(platform::DeploymentSettings(), dir.path(), clock).sign(user);
        const Map e1{{"id", "E1"}};
        std::vector<Write> seed{
            Write{Write::Kind::Set, "utilisateurs/" + user.uid, Map{{"nom", "Caissier"}, {"entreprise", e1}}, {}},
            Write{Write::Kind::Set, "boutiques/S1", Map{{"nom", "Boutique"}, {"entreprise", e1}}, {}},
            Write{Write::Kind::Set, "caisses/cA", Map{{"boutique", Map{{"id", "S1"}}}, {"total_ventes", 0}, {"nombre_ventes", 0}}, {}},
            Write{Write::Kind::Set, "caisses/cB", Map{{"boutique", Map{{"id", "S1"}}}, {"total_ventes", 0}, {"nombre_ventes", 0}}, {}},
        };
        for (const char* p : {"p1", "p2", "p3"})
            seed.push_back(Write{Write::Kind::Set, QStringLiteral("produits/") + p,
                                 Map{{"stock", kStart}, {"categorie", Map{{"boutique", Map{{"id", "S1"}}}}}}, {}});
        await(store->commit(seed, QString()));
    }
    void TearDown() override {
        for (QProcess* p : {&server, &tillA, &tillB, &tillC}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    void startServer() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DORVIK_SERVER_DATABASE", pg.conninfo);
        env.insert("DORVIK_SERVER_SCHEMA", pg.schema);
        env.insert("DORVIK_SERVER_LISTEN", "127.0.0.1");
        env.insert("DORVIK_SERVER_PORT", QString::number(port));
        env.insert("DORVIK_SERVER_FEED_PORT", QString::number(feedPort));
        env.insert("DORVIK_CONFIG", dir.filePath("none.ini"));
        server.setProcessEnvironment(env);
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start(QStringLiteral(DORVIK_SERVER_EXE), {"--data", dir.path()});
        ASSERT_TRUE(server.waitForStarted());
        ASSERT_TRUE(server.waitForReadyRead(30'000)) << "the server did not start";
    }
    void stopServer() {
        server.terminate();
        if (!server.waitForFinished(10'000)) server.kill();
        server.waitForFinished();
    }
    void startTill(QProcess& till, const QString& name, const QString& caisse, bool dieAfterApplied = false) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DORVIK_TILL_TOKEN", token);
        if (dieAfterApplied) env.insert("DORVIK_TILL_DIE_AFTER_APPLIED", "1");
        till.setProcessEnvironment(env);
        till.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        till.start(QStringLiteral(DORVIK_TILL_SIM_EXE), {QStringLiteral("http://127.0.0.1:%1/").arg(port), dir.filePath(name + ".sqlite"),
                                                         name, "S1", caisse, "p1,p2,p3"});
        ASSERT_TRUE(till.waitForStarted());
    }
    qint64 stockOf(const QString& p) { return store->readNow("produits/" + p)->value("stock").toInt(); }
    // What till sold of each product and in money, as it sells (see till_sim).
    static void sold(int sales, std::map<QString, qint64>& qty, qint64& amount) {
        const QStringList products{"p1", "p2", "p3"};
        for (int i = 0; i < sales; ++i) {
            qty[products[i % 3]] += 1 + i % 3;
            amount += 1000 * (1 + i % 3);
        }
    }

    static constexpr qint64 kStart = 1000;
    QTemporaryDir dir;
    platform::SystemClock clock;
    store::PgSettings pg;
    std::shared_ptr<LocalClient> store;
    quint16 port = 0, feedPort = 0;
    QString token;
    QProcess server, tillA, tillB, tillC;
};

}  // namespace

TEST_F(MultiTillTest, BothTillsSellWhileTheServerIsAwayAndEverySaleCountsOnce) {
    constexpr int kSalesA = 40, kSalesB = 25;
    startServer();
    startTill(tillA, "A", "cA");
    startTill(tillB, "B", "cB");
    ASSERT_TRUE(waitForLine(tillA, "ready"));
    ASSERT_TRUE(waitForLine(tillB, "ready"));
    stopServer();
    tillA.write("sell 40\n");
    tillB.write("sell 25\n");
    ASSERT_TRUE(waitForLine(tillA, "queued"));
    ASSERT_TRUE(waitForLine(tillB, "queued"));
    startServer();
    ASSERT_TRUE(waitForLine(tillA, "done"));
    ASSERT_TRUE(waitForLine(tillB, "done"));
    ASSERT_TRUE(tillA.waitForFinished(10'000));
    ASSERT_TRUE(tillB.waitForFinished(10'000));

    QuerySpec orders;
    orders.collectionPath = "commandes";
    const auto all = store->queryNow(orders);
    EXPECT_EQ(all.size(), size_t(kSalesA + kSalesB)) << "every order exists once";
    std::map<QString, qint64> qty;
    qint64 amountA = 0, amountB = 0;
    sold(kSalesA, qty, amountA);
    sold(kSalesB, qty, amountB);
    for (const auto& [p, q] : qty) EXPECT_EQ(stockOf(p), kStart - q) << p.toStdString();
    const auto cA = store->readNow("caisses/cA"), cB = store->readNow("caisses/cB");
    EXPECT_EQ(cA->value("total_ventes").toInt(), amountA);
    EXPECT_EQ(cA->value("nombre_ventes").toInt(), kSalesA);
    EXPECT_EQ(cB->value("total_ventes").toInt(), amountB);
    EXPECT_EQ(cB->value("nombre_ventes").toInt(), kSalesB);
}

TEST_F(MultiTillTest, ATillKilledBeforeHearingBackReplaysItsBatchAndTheServerAppliesItOnce) {
    startServer();
    startTill(tillC, "C", "cA", true);
    ASSERT_TRUE(waitForLine(tillC, "ready"));
    tillC.write("sell 1\n");
    ASSERT_TRUE(tillC.waitForFinished(30'000));
    EXPECT_EQ(tillC.exitStatus(), QProcess::CrashExit) << "killed by its own SIGKILL";
    EXPECT_EQ(stockOf("p1"), kStart - 1) << "the server applied the batch";

    startTill(tillC, "C", "cA");
    ASSERT_TRUE(waitForLine(tillC, "replaying"));
    ASSERT_TRUE(waitForLine(tillC, "done"));
    EXPECT_EQ(stockOf("p1"), kStart - 1) << "and not again";
    EXPECT_EQ(store->readNow("caisses/cA")->value("nombre_ventes").toInt(), 1);
    EXPECT_TRUE(store->readNow("commandes/C-0"));
}
