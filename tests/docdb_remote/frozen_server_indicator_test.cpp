// Two tills of one shared server frozen under them: their connectivity indicators say the same
// thing at each step, from what their own clients know of the server and of their outbox.
#include "remote_fixture.h"
#include "support/freezing_link.h"
#include "support/pg_test_cluster.h"
#include "support/till_processes.h"
#include "support/wait_until.h"

#include "clock/clock.h"
#include "docdb/local_client.h"
#include "foundation/connectivity_indicator.h"
#include "foundation/server_guard.h"
#include "foundation/write_guard_service.h"
#include "platform/reachability.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <csignal>

using namespace docdb;
using docdb::remote::RemoteClient;

namespace {

struct Till {
    Till(RemoteTestServer& server, platform::FakeClock& linkClock, const RemoteClient::Options& options)
        : link(std::make_shared<FreezingLink>(server.transport(), linkClock)),
          client(RemoteClient::create(LocalClient::openInMemory(server.clock()), link, options)), guard(server.clock()) {
        reach->setReachable(true);  // the device's network stays up: only the server stops
        await(guard.init(reach));
        followServer(*client, guard);
    }
    ConnectivityIndicatorLook look() const { return currentConnectivityIndicatorLook(guard); }

    std::shared_ptr<FreezingLink> link;
    std::shared_ptr<RemoteClient> client;
    std::shared_ptr<platform::FakeReachability> reach = std::make_shared<platform::FakeReachability>();
    WriteGuardService guard;
};

}  // namespace

TEST(FrozenServerIndicator, BothTillsShowPendingThenOfflineThenOnlineAlike) {
    RemoteTestServer server(RemoteTestServer::openPolicy());
    platform::FakeClock linkClock;
    RemoteClient::Options options = RemoteTestServer::fastOptions();
    options.serverReadWaitMs = 200;
    options.heartbeatMs = 3'600'000;  // the link holds requests only: the feed is not what is asked here
    Till a(server, linkClock, options), b(server, linkClock, options);
    ASSERT_TRUE(waitUntil([&] { return a.client->isReachable() && b.client->isReachable(); }, "both feeds up"));
    const auto both = [&](auto&& is) { return is(a.look()) && is(b.look()); };
    EXPECT_TRUE(both([](const ConnectivityIndicatorLook& l) { return l.textKey == "wifi_online"; }));

    a.link->freeze();
    b.link->freeze();
    auto saleA = Database(a.client).doc("commandes/a1").set(Map{{"total", 1000}});
    auto saleB = Database(b.client).doc("commandes/b1").set(Map{{"total", 2000}});
    auto saleB2 = Database(b.client).doc("commandes/b2").set(Map{{"total", 3000}});
    const auto pending = [](int n) {
        return [n](const ConnectivityIndicatorLook& l) {
            return l.textKey == "writes_pending" && l.icon == WifiIconKind::pending && l.pendingWrites == n;
        };
    };
    ASSERT_TRUE(waitUntil([&] { return pending(1)(a.look()) && pending(2)(b.look()); }, "both tills' writes shown pending"));
    EXPECT_FALSE(a.client->serverAway() || b.client->serverAway()) << "no request of theirs has gone unanswered yet";
    EXPECT_NE(a.look().text(), b.look().text()) << "each says how many of its writes wait";

    // The server's silence outlasts the requests' time: each till's breaker opens.
    linkClock.advance(options.requestTimeoutMs);
    ASSERT_TRUE(waitUntil(
        [&] {
            return both([](const ConnectivityIndicatorLook& l) { return l.textKey == "offline_sync_pending" && l.icon == WifiIconKind::wifiOff; });
        },
        "both tills offline"));
    EXPECT_TRUE(a.client->serverAway() && b.client->serverAway());
    EXPECT_EQ(a.look().pendingWrites, 1);
    EXPECT_EQ(b.look().pendingWrites, 2);

    // It answers again: the outboxes drain and both are online, nothing left waiting.
    a.link->thaw();
    b.link->thaw();
    ASSERT_TRUE(waitUntil([&] { return both([](const ConnectivityIndicatorLook& l) { return l.textKey == "wifi_online"; }); },
                          "both tills online"));
    EXPECT_EQ(a.client->pendingBatches() + b.client->pendingBatches(), 0);
    await(std::move(saleA));
    await(std::move(saleB));
    await(std::move(saleB2));
    EXPECT_TRUE(await(Database(server.store).doc("commandes/b2").get()).exists());
    await(a.client->disableNetwork());
    await(b.client->disableNetwork());
}

// The server as a process of this machine, stopped (SIGSTOP) as a frozen server is: neither its
// requests nor its live feed answer. Both tills turn offline by their own feed's silence, the
// one whose sale waits with it counted; once the server goes on, both are online and
// the sale is on the server.
TEST(FrozenServerIndicator, AStoppedServerProcessTurnsBothTillsOfflineAndBackOnline) {
    platform::SystemClock clock;
    const docdb::store::PgSettings pg = testpg::freshSchema();
    auto store = LocalClient::openShared(pg, clock);
    QTemporaryDir dir;
    const tillprocs::SharedShop shop(*store, dir.path(), QStringList{"cA"}, 10, clock);
    const quint16 port = tillprocs::freePort(), feedPort = tillprocs::freePort();
    QProcess server;
    ASSERT_TRUE(tillprocs::startServer(server, pg, shop, port, feedPort)) << "the server did not start";
    const auto stopServer = qScopeGuard([&] {
        ::kill(pid_t(server.processId()), SIGCONT);
        server.kill();
        server.waitForFinished(5000);
    });

    RemoteClient::Options options;
    options.serverReadWaitMs = 200;
    options.heartbeatMs = 1000;
    options.heartbeatTimeoutMs = 1000;
    options.requestTimeoutMs = 30'000;  // longer than the freeze: only the feed's silence tells
    options.retryFirstMs = 50;
    options.retryMaxMs = 300;
    struct ProcessTill {
        ProcessTill(const QUrl& root, const QString& token, platform::Clock& clock, const RemoteClient::Options& options)
            : client(RemoteClient::create(LocalClient::openInMemory(clock),
                                          std::make_shared<docdb::remote::HttpTransport>(root, [token] { return token; }, clock), options)),
              guard(clock) {
            reach->setReachable(true);
            await(guard.init(reach));
            followServer(*client, guard);
        }
        ConnectivityIndicatorLook look() const { return currentConnectivityIndicatorLook(guard); }
        std::shared_ptr<RemoteClient> client;
        std::shared_ptr<platform::FakeReachability> reach = std::make_shared<platform::FakeReachability>();
        WriteGuardService guard;
    };
    const QUrl root(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    ProcessTill a(root, shop.token, clock, options), b(root, shop.token, clock, options);
    ASSERT_TRUE(waitUntil([&] { return a.client->isReachable() && b.client->isReachable(); }, "both feeds up"));
    const auto is = [](const char* key) { return [key](const ConnectivityIndicatorLook& l) { return l.textKey == key; }; };
    EXPECT_TRUE(is("wifi_online")(a.look()) && is("wifi_online")(b.look()));

    ASSERT_EQ(::kill(pid_t(server.processId()), SIGSTOP), 0);
    auto sale = Database(a.client).doc("caisses/cA").update(Map{{"total_ventes", FieldValue::increment(1000)}});
    // Pending first unless the feed's silence was already due (the heartbeat's phase decides):
    // the fake clock's test above states that step.
    ASSERT_TRUE(waitUntil([&] { return is("offline_sync_pending")(a.look()) && is("offline_sync_pending")(b.look()); },
                          "both tills offline"));
    EXPECT_EQ(a.look().pendingWrites, 1);
    EXPECT_EQ(b.look().pendingWrites, 0);

    ASSERT_EQ(::kill(pid_t(server.processId()), SIGCONT), 0);
    ASSERT_TRUE(waitUntil([&] { return is("wifi_online")(a.look()) && is("wifi_online")(b.look()) && a.client->pendingBatches() == 0; },
                          "both tills online, the sale sent"));
    await(std::move(sale));
    EXPECT_EQ(store->readNow("caisses/cA")->value("total_ventes").toInt(), 1000);
    await(a.client->disableNetwork());
    await(b.client->disableNetwork());
}
