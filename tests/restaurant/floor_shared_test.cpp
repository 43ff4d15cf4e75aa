// The selling screen's floor plan and the floor's writes from a till of a shared server, under
// the server's access rules and rights (PostgreSQL).
#include "app_indexes/application_indexes.h"
#include "foundation/write_guard_service.h"
#include "restaurant/floor_plan_service.h"
#include "restaurant/reservation_service.h"
#include "restaurant/restaurant_floor.h"
#include "session/boutique.h"
#include "session/session_user_source.h"
#include "support/pg_test_cluster.h"
#include "support/remote_server.h"
#include "support/test_util.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

namespace {

// Runs the floor's reads and writes from a till's device against a real shared server, whose own
// access rules decide what passes. Two shops of different enterprises are seeded straight into the
// server's store, then the test world is switched to the connected device. What the tests do
// through the world thus goes through the till, while put and onServer bypass it to arrange and
// check the server's side. Without PostgreSQL the tests are skipped.
class FloorSharedTest : public ::testing::Test {
protected:
    void SetUp() override {
        // TearDown still runs after a skip, with no server made, so it has to cope with a null
        // pointer.
        if (!testpg::available()) GTEST_SKIP() << testpg::unavailableReason().toStdString();
        server = std::make_unique<RemoteTestServer>(nullptr, 0, std::nullopt, QString(), &world.settings());
        declareApplicationIndexes(*server->store);
        // Set before seeding and before any read, since the bookings below are dated from the same
        // now.
        world.clock.setNow(now);
        // The till's shop "B1" (enterprise E1) and another enterprise's "X1", each with a floor.
        for (const auto& [shopId, entreprise] : {std::pair{"B1", "E1"}, std::pair{"X1", "E2"}}) {
            const QString s = QString::fromLatin1(shopId);
            put("boutiques/" + s, Map{{"nom", s}, {"entreprise", Map{{"id", entreprise}}}, {"type_activite", "Restauration"}});
            const Map copy{{"id", s}, {"nom", s}, {"entreprise", Map{{"id", entreprise}}}};
            // The copy placed in a table names its area's id, whereas the area's own document
            // leaves it to the path.
            const Map area{{"id", s + "-salle"}, {"nom", "Salle"}, {"boutique", copy}};
            put("sections/" + s + "-salle", Map{{"nom", "Salle"}, {"boutique", copy}});
            for (const char* t : {"T1", "T2", "T3"})
                put("tables/" + s + "-" + t, Map{{"nom", t}, {"section", area}});
            // The credit is zero, so this order can hold T1 only as an open restaurant pro-forma.
            put("commandes/" + s + "-c1", Map{{"boutique", Map{{"id", s}}}, {"credit", 0}, {"restaurant", true},
                                              {"pro_format", true}, {"table", Map{{"id", s + "-T1"}}}});
            // Booked for 20:00 with the clock at 19:00, which is near enough to mark T2 as
            // reserved.
            put("reservations/" + s + "-r1", Map{{"boutique", Map{{"id", s}}}, {"status", "prevue"},
                                                 {"date_heure", Value(now.addSecs(3600))},
                                                 {"table", Map{{"id", s + "-T2"}}}});
        }
        // Done last: up to here the documents went directly to the store, including those of X1
        // that the till may not read.
        world.useDatabase(server->connectedDevice());
    }
    void TearDown() override {
        // The world goes back to its local database first, so that it is not left on a device
        // whose server is gone.
        world.useDatabase(world.local);
        server.reset();
    }
    void put(const QString& path, const Map& data) {
        await(server->store->commit({docdb::Write{docdb::Write::Kind::Set, path, data, {}}}, QString()));
    }
    QStringList names(const QList<TableSection>& tables) {
        QStringList out;
        for (const TableSection& t : tables) out << t.nom;
        return out;
    }
    // Looks in the server's own store and not on the device, so a write the till holds but the
    // server has not accepted counts as absent. The path is split into collection and id,
    // "tables/x" being looked for as x among all tables.
    bool onServer(const QString& path) {
        docdb::QuerySpec all;
        all.collectionPath = path.section('/', 0, 0);
        const docdb::QuerySnapshot snap = await(server->store->getQuery(all, docdb::Source::Server));
        for (const auto& d : snap.docs())
            if (d.id() == path.section('/', 1)) return true;
        return false;
    }

    const QDateTime now{QDate(2026, 3, 10), QTime(19, 0)};
    // Declared before the server, which is given a pointer to the world's settings: members are
    // destroyed in reverse order, so the server goes first.
    TestWorld world;
    std::unique_ptr<RemoteTestServer> server;
};

}  // namespace

TEST_F(FloorSharedTest, ATillOfTheShopLoadsItsFloorAndReadsNoneOfAnotherEnterprises) {
    const RestaurantFloor::FloorPlan plan = await(RestaurantFloor::loadFloorPlan(world.db(), world.guard(), world.clock, "B1"));
    ASSERT_EQ(plan.sections.size(), 1u);
    // T2 is still listed although it is booked. A booking does not take a table off the plan; it
    // is only reported in reservedIds.
    EXPECT_EQ(names(plan.tablesBySectionId.value("B1-salle")), (QStringList{"T2", "T3"})) << "T1 holds an open order";
    EXPECT_EQ(plan.reservedIds, QSet<QString>{"B1-T2"});

    // The other enterprise's floor: its areas, tables, orders and bookings are refused or empty.
    EXPECT_ANY_THROW(await(RestaurantFloor::loadFloorPlan(world.db(), world.guard(), world.clock, "X1")));
    EXPECT_ANY_THROW(await(RestaurantFloor::reservedTableIdsNearNow(world.db(), world.clock, "X1")));
    EXPECT_ANY_THROW(await(RestaurantFloor::occupiedTableIds(world.db(), "X1")));
    // The same refusal for a bare query, which shows that it does not depend on the floor's own
    // code.
    EXPECT_ANY_THROW(await(world.db().collection("sections").whereEqualTo("boutique.id", "X1").get()));
    // Two outcomes are accepted here, an error or an empty list. What matters is that no table of
    // X1 comes back, and the list stays empty if the call throws.
    QList<TableSection> theirs;
    try {
        theirs = await(RestaurantFloor::listAvailableTables(world.db(), "X1-salle", {}));
    } catch (const std::exception&) {
    }
    EXPECT_TRUE(theirs.isEmpty());
}

TEST_F(FloorSharedTest, TheFloorsWritesReachTheServerWithTheRightAndAreRefusedWithoutIt) {
    // The user carries the id the server knows the till by, the same one whose document is
    // rewritten further down.
    FixedSessionUserSource session(Utilisateur::fromJson(server->uid, Map{{"nom", "Caissier"}, {"entreprise", Map{{"id", "E1"}}}}));
    FloorPlanService floor(world.db(), session, world.guard());
    const Section salle = Section::fromJson(
        "B1-salle", Map{{"nom", "Salle"}, {"boutique", Map{{"id", "B1"}, {"nom", "B1"}, {"entreprise", Map{{"id", "E1"}}}}}});
    const docdb::DocumentReference t4 = floor.createTable(salle, Map{{"nom", "T4"}});
    // Waits for the till's write to go through before looking for it on the server.
    ASSERT_TRUE(server->settle());
    EXPECT_TRUE(onServer(t4.path()));

    // The same till's user, now a waiter without the floor plan's right: the server refuses
    // what his device would still send.
    put("utilisateurs/" + server->uid, Map{{"nom", "Caissier"}, {"entreprise", Map{{"id", "E1"}}}, {"code", "1234"},
                                           {"role", "Serveur"}});
    // Written through the record itself and not the service, so that the service's own check of
    // the right does not stop it before the server is asked.
    const docdb::DocumentReference t5 = TableSection::create(world.db(), world.guard(), Map{{"nom", "T5"}}, salle);
    // The result is not asserted, as the write is expected to be refused; the next line looks for
    // the document instead.
    server->settle(3000);
    EXPECT_FALSE(onServer(t5.path()));
    // T4 is still found by the same lookup, so T5's absence is not merely a read that returned
    // nothing.
    EXPECT_TRUE(onServer(t4.path()));
}
