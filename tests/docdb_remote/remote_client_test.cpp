#include "remote_fixture.h"
#include "support/wait_until.h"

#include "docdb/types.h"
#include "support/pg_test_cluster.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <numeric>

using namespace docdb;
using docdb::remote::RemoteClient;

namespace {

// Passes requests on, and loses the answer of the first commits as a dropped link would:
// the server applied them, the device never heard.
class LosingTransport : public remote::Transport {
public:
    LosingTransport(std::shared_ptr<remote::Transport> inner, int lose) : inner_(std::move(inner)), lose_(lose) {}
    QCoro::Task<Map> call(QString op, Map body, int timeoutMs) override {
        const bool commit = op == QLatin1String("commits");
        auto task = inner_->call(std::move(op), std::move(body), timeoutMs);
        Map answer = co_await task;
        if (commit && lose_ > 0) {
            --lose_;
            throw Error(Code::Unavailable, QStringLiteral("the answer was lost"));
        }
        co_return answer;
    }
    QUrl feedUrl(quint16 port) const override { return inner_->feedUrl(port); }
    QCoro::Task<QString> idToken() override { return inner_->idToken(); }

private:
    std::shared_ptr<remote::Transport> inner_;
    int lose_;
};

// Starts a commit nobody waits for (a till's write while offline).
void commitLater(const std::shared_ptr<Client>& c, std::vector<Write> writes) {
    auto task = c->commit(std::move(writes), newOperationId());
    (void)task;
}

Write remoteIncrement(const QString& path, const QString& field, qint64 by) {
    Write w;
    w.kind = Write::Kind::Update;
    w.path = path;
    w.data.insert(field, FieldValue::increment(by));
    return w;
}

Write remoteSetOf(const QString& path, Map data) {
    Write w;
    w.path = path;
    w.data = std::move(data);
    return w;
}

class RemoteClientTest : public ::testing::Test {
protected:
    RemoteTestServer server{RemoteTestServer::openPolicy()};
    QTemporaryDir dir;
    QString cacheFile() const { return dir.filePath(QStringLiteral("till.sqlite")); }
    std::optional<Map> onServer(const QString& path) { return server.store->readNow(path); }
};

TEST_F(RemoteClientTest, OfflineWritesShowAtOnceAsPendingAndReachTheServerOnReconnect) {
    auto till = server.connectedDevice();
    Database db(till);
    await(db.doc("produits/p1").set(Map{{"stock", 10}}));
    await(db.disableNetwork());
    commitLater(till, {remoteSetOf("commandes/c1", Map{{"total", 5000}}), remoteIncrement("produits/p1", "stock", -2)});
    const DocumentSnapshot local = await(db.doc("produits/p1").get());
    EXPECT_EQ(local.get("stock"), Value(8));
    EXPECT_TRUE(local.metadata().hasPendingWrites);
    EXPECT_TRUE(local.metadata().fromCache);
    EXPECT_EQ(till->pendingBatches(), 1);
    EXPECT_FALSE(onServer("commandes/c1"));
    EXPECT_EQ(codeOf([&] { await(db.runTransaction([](Transaction&) -> QCoro::Task<void> { co_return; })); }),
              QString(Code::Unavailable));

    await(db.enableNetwork());
    ASSERT_TRUE(server.settle());
    EXPECT_EQ(onServer("produits/p1")->value("stock"), Value(8));
    EXPECT_TRUE(onServer("commandes/c1"));
    const DocumentSnapshot confirmed = await(db.doc("produits/p1").get(Source::Cache));
    EXPECT_FALSE(confirmed.metadata().hasPendingWrites);
    EXPECT_EQ(till->pendingBatches(), 0);
}

// The replay leaves a document's view as it stands while the server does what the till foresaw;
// a change the server holds that the till never saw (another till's) must still reach the view.
TEST_F(RemoteClientTest, AReplayOfManySalesOnOneDocumentEndsOnTheServersFiguresWithAnotherTillsChangeIn) {
    constexpr int kSales = 30;
    auto till = server.connectedDevice();
    Database db(till);
    await(db.doc("produits/p1").set(Map{{"stock", 10}, {"nom", "Riz"}}));
    await(db.doc("caisses/cA").set(Map{{"nombre_ventes", 0}}));
    await(db.disableNetwork());
    for (int i = 0; i < kSales; ++i)
        commitLater(till, {remoteSetOf(QStringLiteral("commandes/c%1").arg(i), Map{{"total", 1000}}), remoteIncrement("produits/p1", "stock", -1),
                           remoteIncrement("caisses/cA", "nombre_ventes", 1)});
    EXPECT_EQ(await(db.doc("produits/p1").get(Source::Cache)).get("stock").toInt(), 10 - kSales);
    await(server.store->commit({remoteIncrement("produits/p1", "stock", 100)}, newOperationId()));  // a delivery on another till

    await(db.enableNetwork());
    ASSERT_TRUE(server.settle());
    EXPECT_EQ(till->pendingBatches(), 0);
    EXPECT_EQ(onServer("produits/p1")->value("stock").toInt(), 110 - kSales) << "each sale applied once";
    const DocumentSnapshot p1 = await(db.doc("produits/p1").get(Source::Cache));
    EXPECT_EQ(p1.get("stock").toInt(), 110 - kSales);
    EXPECT_EQ(p1.get("nom").toString(), "Riz");
    EXPECT_FALSE(p1.metadata().hasPendingWrites);
    EXPECT_EQ(await(db.doc("caisses/cA").get(Source::Cache)).get("nombre_ventes").toInt(), onServer("caisses/cA")->value("nombre_ventes").toInt());
}

// Between answers: a document's view is the server's last word with the writes still queued on
// top, whether the server did what the till foresaw or brought another till's change in.
TEST(DeviceCacheReplay, EachAnswerLeavesTheServersDocumentWithTheQueuedWritesOnTop) {
    platform::SystemClock clock;
    remote::DeviceCache cache(LocalClient::openInMemory(clock));
    cache.applyServer({remote::ServerDocument{"produits/p1", Map{{"stock", 10}}, 1}});
    for (int i = 0; i < 3; ++i) cache.enqueue({remoteIncrement("produits/p1", "stock", -1)}, newOperationId());
    const auto stock = [&] { return cache.view().readNow("produits/p1")->value("stock").toInt(); };
    ASSERT_EQ(stock(), 7);
    // Another till's delivery of 100 reached the server before the first sale.
    cache.acknowledge({remote::ServerDocument{"produits/p1", Map{{"stock", 109}}, 3}});
    EXPECT_EQ(stock(), 107);
    EXPECT_TRUE(cache.hasPendingWrites("produits/p1"));
    cache.acknowledge({remote::ServerDocument{"produits/p1", Map{{"stock", 108}}, 4}});  // as foreseen
    EXPECT_EQ(stock(), 107);
    cache.applyServer({remote::ServerDocument{"produits/p1", Map{{"stock", 118}}, 5}});  // and another
    EXPECT_EQ(stock(), 117);
    cache.acknowledge({remote::ServerDocument{"produits/p1", Map{{"stock", 117}}, 6}});
    EXPECT_EQ(stock(), 117);
    EXPECT_FALSE(cache.hasPendingWrites("produits/p1"));
    // Read back after a restart, the queue is what it was.
    cache.enqueue({remoteIncrement("produits/p1", "stock", -2)}, newOperationId());
    remote::DeviceCache again(cache.store());
    EXPECT_EQ(again.outbox().size(), 1u);
    again.acknowledge({remote::ServerDocument{"produits/p1", Map{{"stock", 215}}, 8}});
    EXPECT_EQ(again.view().readNow("produits/p1")->value("stock").toInt(), 215);
}

TEST_F(RemoteClientTest, OfflineUpdatesOfDocumentsNeverSeenAreQueuedAndTheServerDecides) {
    await(server.store->commit({remoteSetOf("produits/p9", Map{{"stock", 10}})}, QString()));
    auto till = server.connectedDevice();
    Database db(till);
    await(db.disableNetwork());
    auto known = till->commit({remoteIncrement("produits/p9", "stock", -2)}, newOperationId());
    auto unknown = till->commit({remoteSetOf("commandes/c1", Map{{"total", 1}}), remoteIncrement("produits/absent", "stock", -1)},
                                newOperationId());
    EXPECT_EQ(till->pendingBatches(), 2);
    const DocumentSnapshot unseen = await(db.doc("produits/p9").get(Source::Cache));
    EXPECT_FALSE(unseen.exists()) << "nothing to show the update on";
    EXPECT_TRUE(unseen.metadata().hasPendingWrites);
    EXPECT_TRUE(await(db.doc("commandes/c1").get(Source::Cache)).exists());

    await(db.enableNetwork());
    EXPECT_EQ(codeOf([&] { await(std::move(known)); }), QString());
    EXPECT_EQ(codeOf([&] { await(std::move(unknown)); }), QString(Code::NotFound));
    ASSERT_TRUE(server.settle());
    EXPECT_EQ(onServer("produits/p9")->value("stock"), Value(8));
    EXPECT_EQ(await(db.doc("produits/p9").get(Source::Cache)).get("stock"), Value(8));
    EXPECT_FALSE(onServer("commandes/c1")) << "the refused batch goes whole";
    EXPECT_FALSE(await(db.doc("commandes/c1").get(Source::Cache)).exists());
    EXPECT_EQ(till->pendingBatches(), 0);
}

TEST_F(RemoteClientTest, ABatchWhoseAnswerWasLostIsSentAgainAndAppliedOnce) {
    auto losing = std::make_shared<LosingTransport>(server.transport(), 2);
    auto till = RemoteClient::create(LocalClient::openInMemory(server.clock()), losing, RemoteTestServer::fastOptions());
    await(server.store->commit({remoteSetOf("produits/p1", Map{{"stock", 10}})}, QString()));
    Database db(till);
    await(db.doc("produits/p1").update(Map{{"stock", FieldValue::increment(-3)}}));
    EXPECT_EQ(till->sentBatches(), 3) << "twice unanswered, then acknowledged";
    EXPECT_EQ(onServer("produits/p1")->value("stock"), Value(7));
    EXPECT_EQ(await(db.doc("produits/p1").get()).get("stock"), Value(7));
}

TEST_F(RemoteClientTest, TheOutboxOutlivesARestartAndIsAppliedOnce) {
    {
        auto till = server.device(LocalClient::open(cacheFile(), server.clock()));
        await(till->disableNetwork());
        commitLater(till, {remoteSetOf("commandes/c1", Map{{"total", 1}})});
        commitLater(till, {remoteSetOf("commandes/c2", Map{{"total", 2}})});
        EXPECT_EQ(till->pendingBatches(), 2);
    }
    QCoreApplication::processEvents();
    auto again = server.device(LocalClient::open(cacheFile(), server.clock()));
    EXPECT_EQ(again->pendingBatches(), 2);
    ASSERT_TRUE(server.settle());
    EXPECT_EQ(again->pendingBatches(), 0);
    EXPECT_TRUE(onServer("commandes/c1"));
    EXPECT_TRUE(onServer("commandes/c2"));
}

TEST_F(RemoteClientTest, ListenersOnOneTillSeeTheOtherTillsSale) {
    auto a = server.connectedDevice();
    auto b = server.connectedDevice();
    std::vector<qint64> seen;
    auto reg = Database(b).doc("produits/p1").addSnapshotListener([&](const DocumentSnapshot& s) {
        if (s.exists()) seen.push_back(s.get("stock").toInt());
    });
    await(Database(a).doc("produits/p1").set(Map{{"stock", 4}}));
    ASSERT_TRUE(server.settle());
    await(Database(a).doc("produits/p1").update(Map{{"stock", FieldValue::increment(-1)}}));
    ASSERT_TRUE(server.settle());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 3);
    reg.remove();
}

// A's sales told to B from what the server's workers wrote, the feed's own store's and
// another server process's among them, and B's feed lost and back: B's live query gets every
// sale once, and its view of the shared counter never goes back.
TEST_F(RemoteClientTest, ASecondTillsLiveQueryHearsEverySaleOnceInOrderThroughAReconnect) {
    auto a = server.connectedDevice();
    auto b = server.connectedDevice();
    auto elsewhere = LocalClient::openShared(server.settings(), server.clock(), LocalClient::OthersCommits::Ignored);
    await(server.store->commit({remoteSetOf("compteurs/c", Map{{"n", 0}})}, QString()));
    std::vector<qint64> added;
    int otherChanges = 0;
    auto sales = Database(b).collection("ventes").orderBy("n").addSnapshotListener([&](const QuerySnapshot& s) {
        for (const auto& c : s.docChanges()) {
            if (c.type == DocumentChange::Type::Added) added.push_back(c.document.get("n").toInt());
            else ++otherChanges;
        }
    });
    std::vector<qint64> counted;
    auto counter = Database(b).doc("compteurs/c").addSnapshotListener([&](const DocumentSnapshot& s) {
        if (s.exists()) counted.push_back(s.get("n").toInt());
    });
    ASSERT_TRUE(server.settle());
    int sold = 0;
    const auto sale = [&] {
        const int n = sold++;
        return std::vector<Write>{remoteIncrement("compteurs/c", "n", 1), remoteSetOf(QStringLiteral("ventes/v%1").arg(n, 3, 10, QChar('0')), Map{{"n", n}})};
    };
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 5; ++i) {
            commitLater(a, sale());
            // The feed's own store commits too (as its notification writer does), between A's.
            if (i % 2) QTimer::singleShot(i, [&, writes = sale()] { await(server.store->commit(writes, newOperationId())); });
        }
        await(elsewhere->commit(sale(), newOperationId()));
        // Lost while A's sales are on their way, back while the next ones are.
        if (round == 1) await(b->disableNetwork());
        if (round == 2) await(b->enableNetwork());
    }
    ASSERT_TRUE(server.settle());

    std::vector<qint64> expected(sold);
    std::iota(expected.begin(), expected.end(), 0);
    std::vector<qint64> sorted = added;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, expected) << "each sale added once";
    EXPECT_EQ(otherChanges, 0);
    EXPECT_TRUE(std::is_sorted(counted.begin(), counted.end())) << "the counter went back";
    ASSERT_FALSE(counted.empty());
    EXPECT_EQ(counted.back(), sold);
    sales.remove();
    counter.remove();
}

}  // namespace

// With the access rules of the application: refusals leave the cache and reach the writer.
TEST(RemoteClientRules, RefusalsRollTheCacheBackAndReachTheWriterOrTheObserver) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("till.sqlite"));
    RemoteTestServer server;  // the rule table
    auto till = server.connectedDevice();
    Database db(till);
    EXPECT_EQ(codeOf([&] { await(db.doc("paiements_djomy/x").set(Map{{"montant", 1}})); }), QString(Code::PermissionDenied));
    EXPECT_FALSE(await(db.doc("paiements_djomy/x").get(Source::Cache)).exists());

    // Queued before a restart: nobody waits for it any more, the observer hears of it.
    {
        auto before = server.device(LocalClient::open(file, server.clock()));
        await(before->disableNetwork());
        commitLater(before, {remoteSetOf("app_config/k", Map{{"v", 1}})});
        // In the outbox before the till stops: a commit waits first for the cache's open check.
        ASSERT_TRUE(waitUntil([&] { return before->pendingBatches() == 1; }, "the write queued"));
    }
    QCoreApplication::processEvents();
    std::vector<QString> refused;
    auto cache = LocalClient::open(file, server.clock());
    auto after = server.device(cache);
    after->onWriteRefused([&](const Error& e) { refused.push_back(e.code()); });
    ASSERT_TRUE(server.settle());
    EXPECT_EQ(refused, std::vector<QString>{Code::PermissionDenied});
    EXPECT_FALSE(cache->readNow("app_config/k"));
}

// PostgreSQL killed under a till's sales and started again: the server answers again without a
// restart of its own, its change feed follows again, and every sale counts once.
TEST(RemoteClientPostgresRestart, TheServerComesBackAndEverySaleIsAppliedOnce) {
    if (!testpg::available()) GTEST_SKIP() << testpg::unavailableReason().toStdString();
    testpg::Cluster pg(true);  // its own: the test cluster others use is never stopped
    store::PgSettings settings;
    settings.conninfo = pg.conninfo();
    settings.schema = QStringLiteral("restart");
    RemoteTestServer server(RemoteTestServer::openPolicy(), 2, settings);
    auto till = server.connectedDevice();
    auto other = server.connectedDevice();
    qint64 seen = 0;
    auto reg = Database(other).doc("compteurs/c").addSnapshotListener([&](const DocumentSnapshot& s) {
        if (s.exists()) seen = s.get("n").toInt();
    });
    int sold = 0;
    const auto sell = [&](int n) {
        for (int i = 0; i < n; ++i, ++sold)
            commitLater(till, {remoteIncrement("compteurs/c", "n", 1), remoteSetOf(QStringLiteral("ventes/v%1").arg(sold), Map{{"i", sold}})});
    };
    const auto pump = [](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    await(server.store->commit({remoteSetOf("compteurs/c", Map{{"n", 0}})}, QString()));
    sell(10);
    ASSERT_TRUE(server.settle());

    pg.stop();
    sell(10);  // sent, refused "unavailable" and sent again while it is away
    pump(1500);
    pg.start();
    sell(10);
    ASSERT_TRUE(server.settle(30'000));
    EXPECT_EQ(till->pendingBatches(), 0);
    EXPECT_EQ(server.store->readNow("compteurs/c")->value("n"), Value(qint64(sold)));
    EXPECT_EQ(server.store->queryNow(QuerySpec{QStringLiteral("ventes")}).size(), size_t(sold));

    // A later sale reaches the other till through the server's feed.
    sell(1);
    QElapsedTimer waited;
    waited.start();
    while (seen != sold && waited.elapsed() < 15'000) pump(50);
    EXPECT_EQ(seen, sold);
    reg.remove();
}
