// The floor plan of hospitality shops against the embedded store: the skip test, occupied and
// reserved tables, bar seats, and the steps of the assignment.
#include "selling_world.h"

#include "restaurant/restaurant_floor.h"
#include "selling/table_assignment_state.h"
#include "support/faulty_client.h"

using namespace selling_fixture;

namespace {

// Notes how many documents each collection's queries returned.
class CountingClient : public docdb::FaultyClient {
public:
    using FaultyClient::FaultyClient;
    QCoro::Task<docdb::QuerySnapshot> getQuery(docdb::QuerySpec query, docdb::Source source) override {
        // Copied first, because the query is moved into the call below and its path cannot be
        // relied on afterwards.
        const QString collection = query.collectionPath;
        docdb::QuerySnapshot snap = co_await FaultyClient::getQuery(std::move(query), source);
        // Reached after a successful read; a query that throws adds nothing.
        read[collection] += int(snap.size());
        co_return snap;
    }
    std::map<QString, int> read;
};

class Floor : public ::testing::Test, public World {
protected:
    // The process database through a client a test can count or fail; the engine comes back at the end.
    std::shared_ptr<CountingClient> throughCounter() {
        // Wraps the same local engine, so documents written before the switch can still be read
        // through the counting client.
        auto c = std::make_shared<CountingClient>(world.local, world.clock);
        world.useDatabase(c);
        return c;
    }
    Map sectionMap(const QString& id, const QString& nom) {
        return Map{{"id", id}, {"nom", nom}, {"boutique", shop.toJson()}};
    }
    void section(const QString& id, const QString& nom) {
        await(world.db().collection("sections").doc(id).set(sectionMap(id, nom)));
    }
    // The table carries a copy of its section. The copy's name is "Salle" whatever the section, so
    // the section id is what ties the two together.
    void table(const QString& id, const QString& nom, const QString& sectionId) {
        await(world.db().collection("tables").doc(id).set(
            Map{{"nom", nom}, {"section", Map{{"id", sectionId}, {"nom", "Salle"}, {"boutique", shop.toJson()}}}}));
    }
    // Takes the table id as a Value, so a test can store it as text or as a number. An order left
    // at trashed = false with a credit above zero holds its table.
    void order(const QString& id, const Value& tableId, qint64 credit, const QDateTime& at, bool trashed = false) {
        await(world.db().collection("commandes").doc(id).set(Map{{"boutique", Map{{"id", shop.id}}},
                                                                  {"credit", credit},
                                                                  {"pro_format", false},
                                                                  {"restaurant", true},
                                                                  {"trashed", trashed},
                                                                  {"date_commande", at},
                                                                  {"table", Map{{"id", tableId}, {"nom", "T"}}}}));
    }
    void reservation(const QString& id, const Value& tableId, const QDateTime& at, const QString& status) {
        await(world.db().collection("reservations").doc(id).set(Map{{"boutique", Map{{"id", shop.id}}},
                                                                     {"status", status},
                                                                     {"date_heure", at},
                                                                     {"table", Map{{"id", tableId}}}}));
    }
    // Keeps the plan's own order, so comparing the list checks the sequence of the tables as well
    // as which ones are free.
    QStringList freeTables(const RestaurantFloor::FloorPlan& plan, const QString& sectionId) {
        QStringList out;
        for (const TableSection& t : plan.tablesBySectionId.value(sectionId)) out << t.nom;
        return out;
    }
};

}  // namespace

TEST_F(Floor, OnlyAShopWithNeitherTablesNorServersSkipsTheSheet) {
    EXPECT_TRUE(await(RestaurantFloor::shouldSkipAssignment(world.db(), shop.id)));
    // No shop id is not the same as a shop with nothing in it: the sheet is then shown.
    EXPECT_FALSE(await(RestaurantFloor::shouldSkipAssignment(world.db(), QString())));
    section("s1", "Salle");
    table("t1", "T1", "s1");
    EXPECT_FALSE(await(RestaurantFloor::shouldSkipAssignment(world.db(), shop.id))) << "tables but no servers";
}

TEST_F(Floor, ATableWithCreditIsNotOfferedEvenFromYesterdayUntilPaid) {
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));
    world.clock.setNow(now);
    section("s1", "Salle");
    // Written as T2, T1, T3, so the sequence expected at the end cannot simply be the order of
    // writing.
    for (const char* t : {"T2", "T1", "T3"}) table(QString::fromLatin1(t).toLower(), QString::fromLatin1(t), "s1");
    order("c1", "t1", 5000, now.addDays(-1));
    order("c2", "t3", 5000, now, true);  // trashed: its table is free
    RestaurantFloor::FloorPlan plan = await(RestaurantFloor::loadFloorPlan(world.db(), world.guard(), world.clock, shop.id));
    ASSERT_EQ(plan.sections.size(), 1u);
    EXPECT_EQ(freeTables(plan, "s1"), (QStringList{"T2", "T3"}));
    // The debt is what held T1; once the credit is 0 the table returns, though the order itself
    // still exists.
    await(world.db().collection("commandes").doc("c1").update(Map{{"credit", 0}}));
    plan = await(RestaurantFloor::loadFloorPlan(world.db(), world.guard(), world.clock, shop.id));
    EXPECT_EQ(freeTables(plan, "s1"), (QStringList{"T1", "T2", "T3"}));
}

TEST_F(Floor, ReservationsNearNowMarkTheirTables) {
    const QDateTime now(QDate(2026, 3, 10), QTime(22, 0));
    world.clock.setNow(now);
    // At 22:00, r1 is 20 minutes past and r2 is 119 minutes ahead, and both mark their tables. r5,
    // 40 minutes past, is too old; r3 falls after midnight, 130 minutes ahead; r4 is near enough
    // but has another status.
    reservation("r1", "t1", QDateTime(now.date(), QTime(21, 40)), "prevue");
    reservation("r2", "t2", QDateTime(now.date(), QTime(23, 59)), "prevue");
    reservation("r3", "t3", QDateTime(now.date().addDays(1), QTime(0, 10)), "prevue");
    reservation("r4", "t4", QDateTime(now.date(), QTime(22, 30)), "arrivee");
    reservation("r5", "t5", QDateTime(now.date(), QTime(21, 20)), "prevue");
    const QSet<QString> reserved = await(RestaurantFloor::reservedTableIdsNearNow(world.db(), world.clock, shop.id));
    EXPECT_EQ(reserved, (QSet<QString>{"t1", "t2"}));
}

TEST_F(Floor, ANumericTableIdStillHoldsItsTable) {
    const QDateTime now(QDate(2026, 3, 10), QTime(20, 0));
    world.clock.setNow(now);
    section("s1", "Salle");
    for (const char* t : {"7", "8", "9"}) table(QString::fromLatin1(t), QStringLiteral("T") + QString::fromLatin1(t), "s1");
    // The order names its table by the number 7 while the table's document id is the text "7".
    // Compared without conversion they would differ, and an occupied table would be offered.
    order("c1", Value(7), 5000, now);
    reservation("r1", Value(8), now.addSecs(600), "prevue");
    const RestaurantFloor::FloorPlan plan = await(RestaurantFloor::loadFloorPlan(world.db(), world.guard(), world.clock, shop.id));
    // T8 stays in the list although it is reserved: a reservation only marks a table, whereas an
    // unpaid order takes it out.
    EXPECT_EQ(freeTables(plan, "s1"), (QStringList{"T8", "T9"}));
    EXPECT_EQ(plan.reservedIds, (QSet<QString>{"8"}));
}

TEST_F(Floor, AnUnreadableOccupancyFailsThePlanInsteadOfFreeingEveryTable) {
    section("s1", "Salle");
    table("t1", "T1", "s1");
    order("c1", "t1", 5000, world.clock.now());
    // Switched after the documents are written, so that the failure set below meets a table that
    // really is occupied.
    auto client = throughCounter();
    client->failWith(docdb::FaultyClient::Kind::QueryRead, docdb::Error(docdb::Code::PermissionDenied, QStringLiteral("refused")));
    // Taking the failed read for an empty set would offer T1, which c1 still holds. The error has
    // to reach the caller, from this query and from the whole plan.
    EXPECT_ANY_THROW(await(RestaurantFloor::occupiedTableIds(world.db(), shop.id)));
    EXPECT_ANY_THROW(await(RestaurantFloor::loadFloorPlan(world.db(), world.guard(), world.clock, shop.id)));
}

TEST_F(Floor, OnlyTodaysReservationsAreRead) {
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));
    // Each old reservation falls at noon, the same hour as now, so the day alone sets it apart.
    for (int d = 1; d <= 20; ++d) reservation(QStringLiteral("old%1").arg(d), "t1", now.addDays(-d), "prevue");
    reservation("tomorrow", "t2", now.addDays(1), "prevue");
    reservation("today", "t3", now.addSecs(3600), "prevue");
    world.clock.setNow(now);
    auto client = throughCounter();
    EXPECT_EQ(await(RestaurantFloor::reservedTableIdsNearNow(world.db(), world.clock, shop.id)), (QSet<QString>{"t3"}));
    // The set above would be right even if all 22 reservations were read and sorted out in memory.
    // The count shows that the query itself keeps the other 21 away.
    EXPECT_EQ(client->read["reservations"], 1);
}

TEST_F(Floor, BarSeatsInitialsAndTheSteps) {
    // The word is found in any case and inside a longer name, so "Minibar" counts as a bar.
    for (const char* bar : {"Bar", "BAR terrasse", "Minibar"}) EXPECT_TRUE(RestaurantFloor::isBarSection(QString::fromUtf8(bar))) << bar;
    EXPECT_FALSE(RestaurantFloor::isBarSection("Terrasse"));
    // The name is trimmed first: blanks alone leave nothing and give "?", while " moussa" gives
    // its first letter in upper case.
    EXPECT_EQ(RestaurantFloor::serverInitial("  "), "?");
    EXPECT_EQ(RestaurantFloor::serverInitial(" moussa"), "M");

    TableAssignmentState cashier(shop, world.db(), world.guard(), session, world.country());
    EXPECT_EQ(cashier.stepLabels().size(), 3);
    // False means that the steps are not finished, not that the move was refused: the state has
    // gone on to the server.
    EXPECT_FALSE(cashier.next());
    EXPECT_EQ(cashier.current(), TableAssignmentState::Kind::server) << "next without a table moves on";
    EXPECT_FALSE(cashier.result(false).table.has_value());
    EXPECT_TRUE(cashier.result(true).userClose);

    // Signed in before the next state is built. A server needs no server step, so two of the three
    // labels remain.
    signInAs(Utilisateur::fromJson("S1", userMap("S1", "Moussa", QStringLiteral("Serveur"))));
    TableAssignmentState server(shop, world.db(), world.guard(), session, world.country());
    EXPECT_TRUE(server.signedInServer());
    EXPECT_EQ(server.stepLabels(), (QStringList{"choose_table", "client_optional"}));
    server.pickTable(TableSection{"t1", "T1", {}});
    // Picking a table moves on by itself; no call to next is needed in between.
    EXPECT_EQ(server.current(), TableAssignmentState::Kind::client);
    EXPECT_EQ(server.nextKey(), "finish");
    EXPECT_TRUE(server.next());
    const RestaurantAssignment r = server.result(false);
    ASSERT_TRUE(r.serveur.has_value());
    // Nobody picked a server here: the result takes the one signed in.
    EXPECT_EQ(r.serveur->id, "S1");
    EXPECT_EQ(r.table->value("id").toString(), "t1");
}
