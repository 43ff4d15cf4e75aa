// Tills of one shop on a shared server take their slots in the shop's order numbers while the
// server freezes and while it is down and back: a slot is only one the server granted, and
// none serves two tills.
#include "remote_fixture.h"
#include "support/freezing_link.h"
#include "support/wait_until.h"

#include "clock/clock.h"
#include "docdb/local_client.h"
#include "foundation/device_helpers.h"
#include "foundation/order_numbers.h"
#include "foundation/server_guard.h"
#include "foundation/write_guard_service.h"
#include "platform/key_value_store.h"

#include <map>
#include <set>

using namespace docdb;
using docdb::remote::RemoteClient;

namespace {

struct Till {
    std::shared_ptr<FreezingLink> link;
    std::shared_ptr<RemoteClient> client;
    std::unique_ptr<WriteGuardService> guard;
    std::unique_ptr<platform::KeyValueStore> keys;
};

TEST(TillSlots, NoSlotServesTwoTillsThroughAFrozenAndARestartedServer) {
    setNetworkInterfaceSource([] { return std::optional<QList<NetworkInterfaceInfo>>(); });
    RemoteTestServer server(RemoteTestServer::openPolicy());
    // Outlives the tills: their held requests end on it.
    static platform::FakeClock clock;
    std::map<QString, Till> tills;
    for (const QString name : {"T1", "T2", "T3"}) {
        Till t;
        t.link = std::make_shared<FreezingLink>(server.transport(), clock);
        t.client = RemoteClient::create(LocalClient::openInMemory(server.clock()), t.link, RemoteTestServer::fastOptions());
        t.guard = std::make_unique<WriteGuardService>(clock);
        followServer(*t.client, *t.guard);
        t.keys = std::make_unique<platform::KeyValueStore>(clock);
        tills.emplace(name, std::move(t));
    }
    for (auto& [name, t] : tills) ASSERT_TRUE(waitUntil([&] { return t.client->isReachable(); }, "the feed up"));

    std::set<QString> numbers;
    std::map<QString, QString> slotHolder;  // a slot's two digits -> the till whose numbers show it
    int withoutSlot = 0;
    auto sell = [&](const QString& till, int sales) {
        Till& t = tills.at(till);
        for (int i = 0; i < sales; ++i) {
            auto numbering = OrderNumbers::nextOrderNumber(Database(t.client), *t.guard, *t.keys, clock, "E1", "b1");
            EXPECT_TRUE(waitUntil(clock, 100, [&] { return numbering.isReady(); }, "the sale numbered"));
            const QString n = await(std::move(numbering));
            EXPECT_TRUE(numbers.insert(n).second) << "the number " << n.toStdString() << " given twice";
            if (n.size() != 16) {
                ++withoutSlot;
                continue;
            }
            const auto [at, first] = slotHolder.emplace(n.left(2), till);
            EXPECT_EQ(at->second, till) << "slot " << n.left(2).toStdString() << " held by two tills";
        }
    };

    // Frozen for T1 and T2: their first sales do not wait for the slot.
    tills.at("T1").link->freeze();
    tills.at("T2").link->freeze();
    sell("T1", 3);
    sell("T2", 3);
    EXPECT_EQ(withoutSlot, 6);
    // Down: T3's first sales too; the frozen tills' asks are answered once it is back.
    server.stop();
    sell("T3", 3);
    tills.at("T1").link->thaw();
    tills.at("T2").link->thaw();
    server.restart();
    clock.advance(10'000);
    for (auto& [name, t] : tills)
        ASSERT_TRUE(waitUntil([&] { return t.client->isReachable() && t.client->pendingBatches() == 0; }, "the till back"));
    // Each till sells on, by its device's form, until its ask is answered (one that failed while
    // the server was down waits a pause before the next; one sent as it stopped, its time).
    EXPECT_TRUE(waitUntil(clock, 1'000, [&] {
        for (const QString name : {"T1", "T2", "T3"}) sell(name, 1);
        return slotHolder.size() == 3;
    }, "every till's slot granted"));
    const int before = withoutSlot;
    for (const QString name : {"T1", "T2", "T3"}) sell(name, 100);
    EXPECT_EQ(withoutSlot, before) << "a till with its slot numbers by it from then on";
    for (auto& [name, t] : tills) await(t.client->disableNetwork());
    setNetworkInterfaceSource(nullptr);
}

}  // namespace
