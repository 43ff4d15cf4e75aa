// The one listener of a process that mirrors the shop's "kitchen_tickets" into the kitchen's
// shared state, and two tills of one embedded database meeting through it.
#include "kitchen_world.h"

#include "session/local_session.h"

using namespace restaurant_fixture;

namespace {

class KitchenRemoteSync : public KitchenTest {
protected:
    const qint64 hour = 3600LL * 1000;
    Map doc(qint64 createdAt, const QString& status = "pending", const QString& storedId = QString()) {
        Map m;
        if (!storedId.isEmpty()) m.insert("id", storedId);
        m.insert("boutique_id", "B1");
        m.insert("created_at", createdAt);
        m.insert("status", status);
        return m;
    }
    // Another device's listener: it counts the kitchen queries this database starts.
    int listens() { return client->calls(docdb::FaultyClient::Kind::Listen); }
};

}  // namespace

TEST_F(KitchenRemoteSync, OneListenerPerProcessFollowsTheLastShopAsked) {
    const int before = listens();
    kitchen->ensureRemoteSync(shop);
    kitchen->ensureRemoteSync(shop);
    EXPECT_EQ(listens() - before, 1);
    EXPECT_EQ(kitchen->listenedShopId(), "B1");

    // Another restaurant: the first listener goes, B1's tickets no longer reach the file.
    const Boutique other = Boutique::fromJson(
        "B2", Map{{"nom", "Le Jardin"}, {"type_activite", "Café & bar"}, {"entreprise", Map{{"id", "E1"}}}});
    kitchen->ensureRemoteSync(other);
    EXPECT_EQ(listens() - before, 2);
    EXPECT_EQ(kitchen->listenedShopId(), "B2");
    put("kitchen_tickets/X", doc(world.clock.nowMs()));
    spin();
    EXPECT_TRUE(ticketIds().isEmpty());
    EXPECT_EQ(state()->value("boutique_nom").toString(), "Le Jardin");

    // A shop that is no restaurant changes nothing.
    kitchen->ensureRemoteSync(Boutique::fromJson("B3", Map{{"nom", "Épicerie"}, {"entreprise", Map{{"id", "E1"}}}}));
    EXPECT_EQ(kitchen->listenedShopId(), "B2");
}

TEST_F(KitchenRemoteSync, TheFirstSnapshotCleansOldTicketsAndEverySnapshotReplacesTheList) {
    const qint64 now = world.clock.nowMs();
    put("kitchen_tickets/old", doc(now - 9 * hour));
    put("kitchen_tickets/edge", doc(now - 8 * hour, "done"));
    put("kitchen_tickets/t1", doc(now - hour, "preparing", "autre-id"));
    put("kitchen_tickets/t2", doc(now - 10, "done"));
    put("kitchen_tickets/ailleurs", Map{{"boutique_id", "B9"}, {"created_at", now}});
    writeState(Map{{"boutique_nom", "Chez Vuz"}, {"tickets", Array{Map{{"id", "local"}}}}});

    kitchen->ensureRemoteSync(shop);
    spin();
    EXPECT_EQ(ticketIds(), (QStringList{"t2", "t1"})) << "newest first, under the documents' ids";
    EXPECT_EQ(ticket("t1").value("status").toString(), "preparing");
    EXPECT_FALSE(exists("kitchen_tickets/old"));
    EXPECT_FALSE(exists("kitchen_tickets/edge"));
    EXPECT_TRUE(exists("kitchen_tickets/ailleurs"));

    // Later snapshots leave the database alone, and an old document stays out of the list.
    put("kitchen_tickets/late", doc(now - 9 * hour));
    put("kitchen_tickets/t3", doc(now));
    spin();
    EXPECT_EQ(ticketIds(), (QStringList{"t3", "t2", "t1"}));
    EXPECT_TRUE(exists("kitchen_tickets/late"));
}

TEST_F(KitchenRemoteSync, TheListenerStopsAtSignOut) {
    useSession(world);
    KitchenDisplayService::stopAtSignOut(kitchen);
    kitchen->ensureRemoteSync(shop);
    spin();
    ASSERT_TRUE(kitchen->listening());
    await(LocalSession::disconnectSession(world.sessionServices()));
    EXPECT_FALSE(kitchen->listening());
    // The former shop's tickets no longer reach the file the next account's screens read.
    put("kitchen_tickets/t1", doc(world.clock.nowMs()));
    spin();
    EXPECT_TRUE(ticketIds().isEmpty());
}

TEST_F(KitchenRemoteSync, TwoTillsOfOneDatabaseShareTicketsThroughTheirOwnFiles) {
    // The second till: its own client of the same database, its own shared folder.
    platform::DorvikSharedStorage otherFolder{world.folder() + "/other-shared"};
    const docdb::Database otherClient(std::make_shared<docdb::FaultyClient>(world.local, world.servicesClock()));
    KitchenDisplayService second(otherFolder, otherClient, world.guard(), world.clock, session, world.kv());
    kitchen->ensureRemoteSync(shop);
    second.ensureRemoteSync(shop);
    spin();

    kitchen->syncFromCommande(shop, order("C1", Array{line("Poulet", 2)}));
    spin();
    const auto theirs = second.readState();
    ASSERT_TRUE(theirs);
    ASSERT_EQ(theirs->value("tickets").toArray().size(), 1u);
    EXPECT_EQ(theirs->value("tickets").toArray()[0].toMap().value("id").toString(), "C1");

    world.clock.advance(1000);
    second.updateTicketStatus("C1", "preparing");
    spin();
    EXPECT_EQ(ticket("C1").value("status").toString(), "preparing");
    EXPECT_EQ(ticket("C1").value("status_updated_at").toInt(), world.clock.nowMs());
    EXPECT_EQ(ticket("C1").value("lines").toArray().size(), 1u);
}
