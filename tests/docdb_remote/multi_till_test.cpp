// Tills and shared servers as real processes on this machine, every order's number and rank
// given once across them: two tills sell while the server is away, then it comes back; a till
// killed between the server applying its batch and hearing back replays it after a restart; two servers on one database, a till on each, pass each
// other's sales through a kill of one of them; and a server on a primary with a synchronous
// standby carries three tills' sales through the primary's death and the standby's promotion, two
// of them new tills taking their slots through it.
#include "remote_fixture.h"

#include "clock/clock.h"
#include "support/pg_test_cluster.h"
#include "support/till_processes.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTest>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <optional>
#include <set>

using namespace docdb;

namespace {

using namespace tillprocs;

class MultiTillTest : public ::testing::Test {
protected:
    // The database the servers and the tills' store use.
    virtual store::PgSettings database() { return testpg::freshSchema(); }
    void SetUp() override {
        pg = database();
        store = LocalClient::openShared(pg, clock);
        port = freePort();
        feedPort = freePort();
        shop.emplace(*store, dir.path(), QStringList{"cA", "cB"}, kStart, clock);
    }
    void TearDown() override {
        for (QProcess* p : {&server, &server2, &tillA, &tillB, &tillC}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    void startServer() { startServer(server, port, feedPort); }
    void startServer(QProcess& process, quint16 apiPort, quint16 livePort) {
        ASSERT_TRUE(tillprocs::startServer(process, pg, *shop, apiPort, livePort)) << "the server did not start";
    }
    void stopServer() {
        server.terminate();
        if (!server.waitForFinished(10'000)) server.kill();
        server.waitForFinished();
    }
    // watch: another till whose orders this one says it has seen.
    void startTill(QProcess& till, const QString& name, const QString& caisse, bool dieAfterApplied = false,
                   quint16 serverPort = 0, const QString& watch = QString(), bool slotAtFirstSale = false) {
        ASSERT_TRUE(tillprocs::startTill(till, *shop, {.name = name, .caisse = caisse, .serverPort = serverPort ? serverPort : port,
                                                       .watch = watch, .dieAfterApplied = dieAfterApplied,
                                                       .slotAtFirstSale = slotAtFirstSale}));
    }
    qint64 stockOf(const QString& p) { return store->readNow("produits/" + p)->value("stock").toInt(); }
    // Every order's number and rank ("ordre") given once, whichever till drew them.
    void expectNumbersAndRanksUnique() {
        QuerySpec orders;
        orders.collectionPath = "commandes";
        std::set<QString> numbers;
        std::set<qint64> ranks;
        const auto all = store->queryNow(orders);
        for (const auto& o : all) {
            numbers.insert(o.get("numero_commande").toString());
            EXPECT_GT(o.get("ordre").toInt(), 0) << o.get("numero_commande").toString().toStdString();
            ranks.insert(o.get("ordre").toInt());
        }
        EXPECT_EQ(numbers.size(), all.size()) << "an order number given twice";
        EXPECT_EQ(ranks.size(), all.size()) << "a rank given twice";
    }

    // Every order once, numbered and ranked once, and the stock and each cash session exact,
    // for tills that made so many sales each into their session.
    void expectEverySaleOnce(const std::vector<std::pair<QString, int>>& tills) {
        QuerySpec orders;
        orders.collectionPath = "commandes";
        int total = 0;
        std::map<QString, qint64> qty, amounts, counts;
        for (const auto& [caisse, sales] : tills) {
            total += sales;
            sold(sales, qty, amounts[caisse]);
            counts[caisse] += sales;
        }
        EXPECT_EQ(store->queryNow(orders).size(), size_t(total)) << "every order exists once";
        expectNumbersAndRanksUnique();
        for (const auto& [p, q] : qty) EXPECT_EQ(stockOf(p), kStart - q) << p.toStdString();
        for (const auto& [caisse, amount] : amounts) {
            const auto session = store->readNow("caisses/" + caisse);
            EXPECT_EQ(session->value("total_ventes").toInt(), amount) << caisse.toStdString();
            EXPECT_EQ(session->value("nombre_ventes").toInt(), counts[caisse]) << caisse.toStdString();
        }
    }

    static constexpr qint64 kStart = 1000;
    QTemporaryDir dir;
    platform::SystemClock clock;
    store::PgSettings pg;
    std::shared_ptr<LocalClient> store;
    quint16 port = 0, feedPort = 0;
    std::optional<SharedShop> shop;
    QProcess server, server2, tillA, tillB, tillC;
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

    expectEverySaleOnce({{"cA", kSalesA}, {"cB", kSalesB}});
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

// Two server processes on one database, a till on each: every sale made through one reaches
// the other's till, and the database holds each once with stock and cash exact, though the
// second server is killed while its till sells and started again.
TEST_F(MultiTillTest, TwoServersOnOneDatabasePassEachOthersSalesThroughAKillOfOne) {
    constexpr int kSalesA = 40, kSalesB = 25;
    const quint16 port2 = freePort(), feedPort2 = freePort();
    startServer();
    startServer(server2, port2, feedPort2);
    startTill(tillA, "A", "cA", false, port, "B");
    startTill(tillB, "B", "cB", false, port2, "A");
    ASSERT_TRUE(waitForLine(tillA, "ready"));
    ASSERT_TRUE(waitForLine(tillB, "ready"));
    tillB.write("sell 25\n");
    server2.kill();
    server2.waitForFinished();
    tillA.write("sell 40\n");
    ASSERT_TRUE(waitForLine(tillB, "queued"));
    startServer(server2, port2, feedPort2);
    ASSERT_TRUE(waitForLine(tillA, "seen 25")) << "a sale through the other server never reached till A";
    ASSERT_TRUE(waitForLine(tillB, "seen 40")) << "a sale through the other server never reached till B";
    tillA.closeWriteChannel();
    tillB.closeWriteChannel();
    ASSERT_TRUE(tillA.waitForFinished(30'000));
    ASSERT_TRUE(tillB.waitForFinished(30'000));

    expectEverySaleOnce({{"cA", kSalesA}, {"cB", kSalesB}});
}

// The pair of scripts/test_postgres: a primary (socket in p/) and its synchronous standby (s/),
// reached by one connection string that takes whichever of them accepts writes.
class FailoverTest : public MultiTillTest {
protected:
    store::PgSettings database() override {
        store::PgSettings s;
        s.conninfo = QStringLiteral("host=%1/p,%1/s port=5432,5432 dbname=postgres user=dorvik target_session_attrs=read-write "
                                    "connect_timeout=2")
                         .arg(pair);
        s.schema = QStringLiteral("failover_%1").arg(QCoreApplication::applicationPid());
        return s;
    }
    void SetUp() override {
        if (pair.isEmpty()) GTEST_SKIP() << "no primary and standby (DORVIK_TEST_PG_PAIR): scripts/test_postgres starts them";
        MultiTillTest::SetUp();
    }
    qsizetype ordersOnTheServer() {
        QuerySpec orders;
        orders.collectionPath = "commandes";
        return qsizetype(store->queryNow(orders).size());
    }
    void killPrimary() {
        QFile pid(pair + "/primary/postmaster.pid");
        ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
        ASSERT_EQ(::kill(pid_t(pid.readLine().trimmed().toLongLong()), SIGKILL), 0);
    }
    void promoteStandby() {
        QProcess psql;
        psql.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        psql.start(qEnvironmentVariable("DORVIK_TEST_PG_BIN") + "/psql",
                   {QStringLiteral("host=%1/s port=5432 dbname=postgres user=dorvik").arg(pair), "-Atc", "SELECT pg_promote(true, 60)"});
        ASSERT_TRUE(psql.waitForFinished(90'000));
        EXPECT_EQ(psql.readAllStandardOutput().trimmed(), "t");
    }
    const QString pair = qEnvironmentVariable("DORVIK_TEST_PG_PAIR");
};

// Three tills sell through one server; the primary is killed with SIGKILL in the middle of it
// and the standby promoted. The server carries on without a restart, the tills' outboxes send
// again what went unanswered, and the promoted database holds every sale once, with stock and
// cash exact: nothing a till was told is saved was lost with the primary. Two of the tills are
// new and make their first sales, which ask for their till slots, only once the primary is
// dead: neither may take a slot the server did not grant, so no number is given twice.
TEST_F(FailoverTest, ThePrimarysDeathLosesNoSaleAndCountsNoneTwice) {
    constexpr int kSales = 30;
    startServer();
    startTill(tillA, "A", "cA");
    startTill(tillB, "B", "cB", false, 0, QString(), true);
    startTill(tillC, "C", "cA", false, 0, QString(), true);
    for (QProcess* t : {&tillA, &tillB, &tillC}) ASSERT_TRUE(waitForLine(*t, "ready"));
    tillA.write("sell 30\n");
    QDeadlineTimer some(30'000);
    while (ordersOnTheServer() < 10 && !some.hasExpired()) QTest::qWait(5);
    ASSERT_GE(ordersOnTheServer(), 10) << "the sales did not start";
    store.reset();
    killPrimary();
    for (QProcess* t : {&tillB, &tillC}) t->write("sell 30\n");
    for (QProcess* t : {&tillB, &tillC}) ASSERT_TRUE(waitForLine(*t, "queued", 120'000)) << "a new till's sales were not all made";
    promoteStandby();
    for (QProcess* t : {&tillA, &tillB, &tillC}) ASSERT_TRUE(waitForLine(*t, "done", 120'000)) << "a till's sales never all went";
    EXPECT_EQ(server.state(), QProcess::Running) << "the server did not carry on";

    store = LocalClient::openShared(pg, clock);
    expectEverySaleOnce({{"cA", kSales}, {"cB", kSales}, {"cA", kSales}});
}
