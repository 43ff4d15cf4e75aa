// The kitchen's tickets between the tills of a shared server, under its access rules and rights
// (PostgreSQL).
#include "app_indexes/application_indexes.h"
#include "orders/commande.h"
#include "platform/dorvik_shared_storage.h"
#include "restaurant/kitchen_display_service.h"
#include "session/session_user_source.h"
#include "support/pg_test_cluster.h"
#include "support/remote_server.h"
#include "support/test_util.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

// One till: its device of the server, its own shared folder and kitchen service.
struct Till {
    // Each till gets a folder and a connected device of its own, while the guard, clock and
    // key-value store come from the one world. A ticket seen by two tills has therefore travelled
    // through the server, not through a common file.
    Till(RemoteTestServer& server, TestWorld& world, const QString& folder, const SessionUserSource& session)
        : storage(world.folder() + "/" + folder),
          kitchen(storage, docdb::Database(server.connectedDevice()), world.guard(), world.clock, session, world.kv()) {}
    // Reads the till's own shared file. Without a state the result is an empty array, so callers
    // check the size before they index.
    Array tickets() const {
        const auto s = kitchen.readState();
        return s ? s->value("tickets").toArray() : Array();
    }
    // Must stay above kitchen, which is constructed from it.
    platform::DorvikSharedStorage storage;
    KitchenDisplayService kitchen;
};

// Holds the server and the identity that the tills share. The shop exists twice: as a document in
// the server's store and as the object handed to the services, both under enterprise E1.
class KitchenSharedTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping returns from SetUp and the test body does not run, so the null server is not
        // dereferenced.
        if (!testpg::available()) GTEST_SKIP() << testpg::unavailableReason().toStdString();
        server = std::make_unique<RemoteTestServer>(nullptr, 0, std::nullopt, QString(), &world.settings());
        declareApplicationIndexes(*server->store);
        put("boutiques/B1", Map{{"nom", "Chez Vuz"}, {"entreprise", Map{{"id", "E1"}}}, {"type_activite", "Restauration"}});
    }
    // Commits directly to the server's store, without passing through a till's device.
    void put(const QString& path, const Map& data) {
        await(server->store->commit({docdb::Write{docdb::Write::Kind::Set, path, data, {}}}, QString()));
    }

    TestWorld world;
    // Created in SetUp once PostgreSQL is known to be available. It is declared after world, whose
    // settings it points to, and so is destroyed first.
    std::unique_ptr<RemoteTestServer> server;
    const Boutique shop = Boutique::fromJson("B1", Map{{"nom", "Chez Vuz"}, {"entreprise", Map{{"id", "E1"}}},
                                                       {"type_activite", "Restauration"}});
    FixedSessionUserSource session{Utilisateur::fromJson("U1", Map{{"nom", "Awa"}, {"entreprise", Map{{"id", "E1"}}}})};
};

}  // namespace

TEST_F(KitchenSharedTest, ATicketOfOneTillReachesTheOtherAndItsStatusComesBack) {
    Till salle(*server, world, "salle", session);
    Till cuisine(*server, world, "cuisine", session);
    salle.kitchen.ensureRemoteSync(shop);
    cuisine.kitchen.ensureRemoteSync(shop);
    // Both listeners are in place before the first ticket is sent.
    ASSERT_TRUE(server->settle());

    Map m{{"numero_commande", "N-1"},
          {"date_commande", Value(world.clock.now())},
          {"lignes", Array{Map{{"produit", Map{{"nom", "Poulet"}, {"passage_cuisine", true}}}, {"quantite", 2}}}},
          {"caissier", Map{{"nom", "Awa"}}}};
    salle.kitchen.syncFromCommande(shop, Commande::fromJson("C1", m, world.clock));
    ASSERT_TRUE(server->settle());
    ASSERT_EQ(cuisine.tickets().size(), 1u);
    EXPECT_EQ(cuisine.tickets()[0].toMap().value("id").toString(), "C1");
    EXPECT_EQ(cuisine.tickets()[0].toMap().value("lines").toArray().size(), 1u);

    world.clock.advance(1000);
    // The kitchen till changes a ticket it received; the new status returns to the first till
    // through that till's own listener.
    cuisine.kitchen.updateTicketStatus("C1", "preparing");
    ASSERT_TRUE(server->settle());
    ASSERT_EQ(salle.tickets().size(), 1u);
    EXPECT_EQ(salle.tickets()[0].toMap().value("status").toString(), "preparing");

    // The same account moved to another enterprise: its new till reads none of the shop's tickets.
    put("utilisateurs/" + server->uid, Map{{"nom", "Awa"}, {"entreprise", Map{{"id", "E2"}}}});
    // A fresh folder is needed, since the two earlier ones still hold C1.
    Till ailleurs(*server, world, "ailleurs", session);
    ailleurs.kitchen.ensureRemoteSync(shop);
    server->settle(3000);
    EXPECT_TRUE(ailleurs.tickets().empty());
    // An empty list could also mean that nothing had arrived yet. A direct server read that throws
    // shows that access itself is refused.
    EXPECT_ANY_THROW(await(docdb::Database(server->connectedDevice()).doc("kitchen_tickets/C1").get(docdb::Source::Server)));
}
