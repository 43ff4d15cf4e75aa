// The floor plan's right on every change of areas, tables and bookings; reads need none.
#include "restaurant_world.h"

#include "catalogue/catalogue_rights.h"
#include "roles/role_permission_service.h"

using namespace restaurant_fixture;

// Checks that a user lacking the floor plan's right can read the floor but change nothing. The
// documents and the objects made from them are prepared first, then a waiter is signed in and each
// write is tried in turn. The stored floor is compared before and after, the reads are run as the
// same waiter, and finally the user is changed twice more on the same service objects.
TEST_F(RestaurantTest, WithoutTheRightEveryChangeIsRefusedAndNothingIsWrittenButReadsWork) {
    world.atEnd([&r = world.roles()] { await(r.dispose()); });
    put("sections/s1", areaDoc("Salle"));
    table("t1", "T1", "s1");
    // An order with credit on t1, so that the occupancy reads below have something to find.
    put("commandes/c1", Map{{"boutique", Map{{"id", "B1"}}}, {"credit", 500}, {"table", Map{{"id", "t1"}}}});
    // The booking is for the clock's present moment, which places it both in the list from today
    // and among the tables reserved near now.
    put("reservations/r1", Map{{"boutique", shopCopy()}, {"nom", "Awa"}, {"status", "prevue"},
                               {"date_heure", Value(world.clock.now())}, {"table", Map{{"id", "t1"}}}});
    const Section salle = area("s1");
    const TableSection t1 = TableSection::fromJson("t1", stored("tables/t1"));
    const Reservation awa = Reservation::fromJson("r1", stored("reservations/r1"), world.clock.now());

    session.setUser(userOf("S1", "Serveur", "1234"));
    ASSERT_FALSE(floor.canChange());
    ASSERT_FALSE(bookings.canChange());
    const QStringList before = floorDump();
    // Each entry must throw from within its call. Deleting an area is the one that answers later,
    // so it is awaited to bring its error out here.
    const std::vector<std::pair<const char*, std::function<void()>>> writes = {
        {"create an area", [&] { floor.createSection(shop, Map{{"nom", "Terrasse"}}); }},
        {"rename an area", [&] { floor.renameSection(salle, "Jardin"); }},
        {"delete an area", [&] { await(floor.removeSection(salle)); }},
        {"create a table", [&] { floor.createTable(salle, Map{{"nom", "T2"}}); }},
        {"rename a table", [&] { floor.renameTable(t1, "T9"); }},
        {"move a table", [&] { floor.moveTable(t1, salle); }},
        {"delete a table", [&] { floor.removeTable(t1); }},
        {"book", [&] { bookings.create(shop, Map{{"nom", "Binta"}}); }},
        {"edit a booking", [&] { bookings.update(awa, Map{{"nom", "Binta"}}); }},
        {"close a booking", [&] { bookings.setStatus(awa, "annulee"); }},
        {"delete a booking", [&] { bookings.remove(awa); }},
    };
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        // Declared inside the loop, so that a write that throws nothing leaves it null instead of
        // passing on the previous refusal.
        std::exception_ptr error;
        try {
            write();
        } catch (...) {
            error = std::current_exception();
        }
        EXPECT_TRUE(CatalogueRights::isRefusal(error));
    }
    // A write may land only after its call has returned, so the floor is compared once the pending
    // work has run.
    spin();
    EXPECT_EQ(floorDump(), before);

    EXPECT_EQ(await(floor.sections(shop).get()).size(), 1u);
    EXPECT_EQ(await(floor.availableTables(salle, {})).size(), 1);
    // Empty because c1 holds the only table, not because the read was refused: the line before
    // lists that same table.
    EXPECT_TRUE(await(floor.freeTables(salle)).isEmpty());
    EXPECT_EQ(await(floor.occupiedTableCommandeIds("B1")).value("t1"), "c1");
    EXPECT_EQ(bookings.read(await(bookings.fromToday(shop).get())).size(), 1u);
    EXPECT_EQ(await(bookings.reservedTableIdsNearNow(shop)), QSet<QString>{"t1"});

    session.setUser(std::nullopt);
    EXPECT_THROW(floor.createSection(shop, Map{{"nom", "Terrasse"}}), dorvik::Error) << "nobody signed in";
    // The service is the one that has just refused, which shows that the right is asked at each
    // write and not kept from the start.
    session.setUser(userOf("U1", "Gerant", QString()));
    floor.renameSection(salle, "Jardin");
    spin();
    EXPECT_EQ(stored("sections/s1").value("nom"), Value("Jardin"));
}
