// Two tills of one shared server frozen under them: their connectivity indicators say the same
// thing at each step, from what their own clients know of the server and of their outbox.
#include "remote_fixture.h"
#include "support/freezing_link.h"
#include "support/wait_until.h"

#include "clock/clock.h"
#include "docdb/local_client.h"
#include "foundation/connectivity_indicator.h"
#include "foundation/server_guard.h"
#include "foundation/write_guard_service.h"
#include "platform/reachability.h"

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
