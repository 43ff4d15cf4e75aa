// Table bookings: the record's readings, its writes, the list from today and the tables booked
// near now.
#include "restaurant_world.h"

#include "foundation/record_fields.h"
#include "restaurant/restaurant_floor.h"

using namespace restaurant_fixture;

namespace {

class Bookings : public RestaurantTest {
protected:
    // Nothing is stored here. The clock's now is passed in as the time to use when the map has no
    // readable one.
    Reservation read(const Map& m) { return Reservation::fromJson("r1", m, world.clock.now()); }
    // A null value leaves the key out, so a missing number of guests can be told from one that
    // cannot be read. There is no status and no time either, which lets the tests see the
    // defaults.
    Map booking(const Value& couverts) {
        Map m{{"boutique", shopCopy()}, {"nom", "Awa"}};
        if (!couverts.isNull()) m.insert("couverts", couverts);
        return m;
    }
    // The names keep the order of the query's result, so a test can check sorting as well as
    // filtering.
    QStringList listedFromToday() {
        QStringList out;
        for (const Reservation& r : bookings.read(await(bookings.fromToday(shop).get()))) out << r.nom;
        return out;
    }
};

}  // namespace

TEST_F(Bookings, GuestsTimeAndStatusReadLeniently) {
    struct Case {
        Value couverts;
        qint64 reads;
    };
    // Numeric text is parsed, a fraction loses its decimals (2.7 reads 2), and text that is no
    // number reads 1, just like a missing value.
    for (const Case& c : std::vector<Case>{{Value("4"), 4}, {Value("four"), 1}, {Value(), 1}, {Value(2.7), 2}, {Value(6), 6}}) {
        SCOPED_TRACE(c.couverts.debugString().toStdString());
        EXPECT_EQ(read(booking(c.couverts)).couverts, c.reads);
    }
    const Reservation plain = read(booking(Value()));
    EXPECT_EQ(plain.dateHeure, world.clock.now()) << "no time reads now";
    EXPECT_EQ(plain.status, "prevue");
    EXPECT_FALSE(plain.telephone.has_value());
    EXPECT_FALSE(plain.tableId().has_value());
    Map texts = booking(Value());
    // The time may also be ISO text instead of a timestamp, and a numeric table id reads as text:
    // 7 becomes "7".
    texts.insert("date_heure", "2026-01-15T21:30:00");
    texts.insert("table", Map{{"id", 7}, {"nom", "T7"}});
    texts.insert("section", "s1");  // no map: none
    const Reservation r = read(texts);
    EXPECT_EQ(r.dateHeure, QDateTime(QDate(2026, 1, 15), QTime(21, 30)));
    EXPECT_EQ(r.tableId(), "7");
    EXPECT_EQ(r.tableNom(), "T7");
    EXPECT_FALSE(r.section.has_value());
    // Text that is no date falls back to now, as a missing one does.
    texts.insert("date_heure", "ce soir");
    EXPECT_EQ(read(texts).dateHeure, world.clock.now());
    // The shop is the one strict part. No shop, a shop id that is not text and a shop that is not
    // a map each throw, though a numeric table id was accepted above.
    for (const Map& noShop : {Map{{"nom", "Awa"}}, Map{{"boutique", Map{{"id", 3}}}}, Map{{"boutique", "B1"}}})
        EXPECT_THROW(read(noShop), records::RecordError);
}

TEST_F(Bookings, CreateStoresTheShopWithoutLogoABookedStatusAndATimestamp) {
    const QDateTime at(QDate(2026, 1, 15), QTime(20, 0));
    // create hands back the reference directly, not a task, so the spin after it lets the write
    // settle before the document is read.
    const docdb::DocumentReference ref = bookings.create(
        shop, Map{{"nom", "Awa Bah"}, {"telephone", " 620 11 "}, {"couverts", 4}, {"date_heure", Value(at)}});
    spin();
    const Map m = stored(ref.path());
    EXPECT_EQ(m.value("status"), Value("prevue"));
    EXPECT_TRUE(m.value("date_heure").isTimestamp());
    EXPECT_EQ(m.value("date_heure").toDateTime(), at);
    // The shop is given with a logo, but the copy embedded in the booking leaves it out.
    EXPECT_TRUE(m.value("boutique").toMap().value("logo").isNull());
    EXPECT_EQ(m.value("boutique").toMap().value("id"), Value("B1"));
    // The id lives in the document's path and is not repeated among its fields. toJson below does
    // add it.
    EXPECT_FALSE(m.contains("id"));
    // The phone was given as " 620 11 " and enters the terms trimmed. The terms hold the full
    // "name phone" text and also a later word such as "bah", so a search need not start with the
    // first name.
    EXPECT_TRUE(holds(m.value("search_terme"), "awa bah 620 11"));
    EXPECT_TRUE(holds(m.value("search_terme"), "bah"));
    // Read back and written again, it round-trips.
    const Reservation r = Reservation::fromJson(ref.id(), m, world.clock.now());
    const Map again = r.toJson();
    EXPECT_EQ(again.value("id"), Value(ref.id()));
    EXPECT_EQ(again.value("couverts"), Value(4));
    // Absent optional fields are left out of the map rather than written as null.
    EXPECT_FALSE(again.contains("table"));
    EXPECT_FALSE(again.contains("notes"));
    EXPECT_EQ(again.value("search_terme"), m.value("search_terme"));
}

TEST_F(Bookings, UpdatesRebuildTheSearchTermsOnlyForANameOrAPhone) {
    const docdb::DocumentReference ref = bookings.create(
        shop, Map{{"nom", "Awa"}, {"telephone", "620"}, {"notes", "fenêtre"}, {"table", Map{{"id", "T1"}}},
                  {"section", Map{{"id", "s1"}}}, {"date_heure", Value(world.clock.now())}});
    spin();
    // The booking is read again at each call. This matters because an update fills what it is not
    // given, such as the phone, from the record passed to it, and a stale record would bring old
    // values back into the terms.
    const auto current = [&] { return Reservation::fromJson(ref.id(), stored(ref.path()), world.clock.now()); };
    const Value terms = stored(ref.path()).value("search_terme");
    // A change of status touches neither name nor phone, so the terms must stay as they were.
    bookings.setStatus(current(), "arrivee");
    spin();
    EXPECT_EQ(stored(ref.path()).value("status"), Value("arrivee"));
    EXPECT_EQ(stored(ref.path()).value("search_terme"), terms);

    bookings.update(current(), Map{{"nom", "Binta"}});
    spin();
    // Only the name was given, yet the phone is still in the terms: "binta 620" joins the new name
    // with the record's own phone.
    EXPECT_TRUE(holds(stored(ref.path()).value("search_terme"), "binta 620")) << "the booking's own phone";
    EXPECT_FALSE(holds(stored(ref.path()).value("search_terme"), "awa"));

    // Cleared: the phone leaves the terms and the document, as do the notes, table and area.
    const Value cleared = docdb::FieldValue::deleteField();
    // deleteField is a marker that removes the key on writing. The terms must treat a phone marked
    // this way as none instead of indexing the marker.
    bookings.update(current(), Map{{"telephone", cleared}, {"notes", cleared}, {"table", cleared}, {"section", cleared}});
    spin();
    const Map m = stored(ref.path());
    for (const char* gone : {"telephone", "notes", "table", "section"}) EXPECT_FALSE(m.contains(gone)) << gone;
    // The expected terms are built from the name alone, with no phone, by the same function that
    // the record offers.
    EXPECT_EQ(m.value("search_terme"), Value(Reservation::searchTermsOf("Binta", std::nullopt)));
    bookings.remove(current());
    spin();
    EXPECT_FALSE(exists(ref.path()));
}

TEST_F(Bookings, TheListStartsAtTodaysMidnightEarliestFirst) {
    const QDateTime now(QDate(2026, 3, 10), QTime(9, 0));
    // The clock stands at 09:00, so "minuit" is already nine hours past and is still listed: the
    // list starts at the day and not at the present moment.
    world.clock.setNow(now);
    const auto add = [&](const QString& nom, const QDateTime& at, const QString& shopId = "B1") {
        put("reservations/" + nom, Map{{"boutique", shopCopy(shopId)}, {"nom", nom}, {"date_heure", Value(at)}});
    };
    add("hier", now.addDays(-1));
    add("demain", now.addDays(1));
    add("minuit", QDateTime(now.date(), QTime(0, 0)));
    add("midi", QDateTime(now.date(), QTime(12, 0)));
    // This one has a time that would be listed, so its absence shows the filter on the shop.
    add("ailleurs", now, "B2");
    // The bookings were added in another order, so the sorting comes from the query. "minuit" lies
    // exactly on the bound and is included.
    EXPECT_EQ(listedFromToday(), (QStringList{"minuit", "midi", "demain"}));
}

TEST_F(Bookings, TablesBookedFromHalfAnHourAgoToThreeHoursAheadWithinToday) {
    struct Case {
        const char* name;
        QDateTime now;
        QDateTime at;
        Value table;  // null: no table map
        const char* status;
        bool counts;
    };
    const QDate day(2026, 3, 10);
    const QDateTime eight(day, QTime(20, 0));
    // From 20:00 the window runs from 19:30 to 23:00 with both ends included, so 19:29 and 23:01
    // fall out. The day cuts it further: at 23:00 a booking for 00:30 is 90 minutes ahead but
    // tomorrow, and at 00:10 one for 23:50 is 20 minutes old but yesterday. Neither counts.
    const std::vector<Case> cases = {
        {"three hours ahead exactly", eight, eight.addSecs(3 * 3600), Value("T"), "prevue", true},
        {"three hours and a minute ahead", eight, eight.addSecs(3 * 3600 + 60), Value("T"), "prevue", false},
        {"half an hour ago", eight, eight.addSecs(-1800), Value("T"), "prevue", true},
        {"half an hour and a minute ago", eight, eight.addSecs(-1860), Value("T"), "prevue", false},
        {"at 23:00, 00:30 tomorrow", QDateTime(day, QTime(23, 0)), QDateTime(day.addDays(1), QTime(0, 30)), Value("T"), "prevue", false},
        {"at 00:10, 23:50 yesterday", QDateTime(day, QTime(0, 10)), QDateTime(day.addDays(-1), QTime(23, 50)), Value("T"), "prevue", false},
        {"no table", eight, eight.addSecs(600), Value(), "prevue", false},
        {"an empty table id", eight, eight.addSecs(600), Value(""), "prevue", false},
        {"a numeric table id", eight, eight.addSecs(600), Value(7), "prevue", true},
        {"guests arrived", eight, eight.addSecs(600), Value("T"), "arrivee", false},
        {"cancelled", eight, eight.addSecs(600), Value("T"), "annulee", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The documents of earlier cases stay in the database. With a shop of its own, a case sees
        // just its own booking.
        const QString shopId = QStringLiteral("S%1").arg(++n);  // one shop a case
        Map m{{"boutique", Map{{"id", shopId}}}, {"status", c.status}, {"date_heure", Value(c.at)}};
        if (!c.table.isNull()) m.insert("table", Map{{"id", c.table}, {"nom", "Table"}});
        put("reservations/" + shopId, m);
        // The clock is set for each case before the call, since the window is worked out from its
        // now.
        world.clock.setNow(c.now);
        Boutique s = shop;
        s.id = shopId;
        const QSet<QString> reserved = await(bookings.reservedTableIdsNearNow(s));
        EXPECT_EQ(!reserved.isEmpty(), c.counts);
        if (c.counts) {
            // The id comes back as text, so the numeric 7 is expected as "7". The rows that count
            // have a table, so there is a text form to dereference.
            EXPECT_EQ(reserved, QSet<QString>{*records::textForm(c.table)});
        }
    }
}

TEST_F(Bookings, AFailedReadFailsTheCallAndTheFloorPlanThenMarksNoTable) {
    world.clock.setNow(QDateTime(QDate(2026, 3, 10), QTime(20, 0)));
    put("sections/s1", areaDoc("Salle"));
    table("T1", "T1", "s1");
    put("reservations/r1", Map{{"boutique", Map{{"id", "B1"}}}, {"status", "prevue"},
                               {"date_heure", Value(world.clock.now().addSecs(3600))}, {"table", Map{{"id", "T1"}}}});
    // The booking one hour ahead is found first, which shows that the empty result further down
    // comes from the refused query and not from the data.
    EXPECT_EQ(await(bookings.reservedTableIdsNearNow(shop)), QSet<QString>{"T1"});
    // Just the bookings' queries are refused, so the areas and tables can still be read.
    client->refuse = [](const docdb::QuerySpec& q) { return q.collectionPath == "reservations"; };
    EXPECT_ANY_THROW(await(bookings.reservedTableIdsNearNow(shop)));
    // The same failure that makes the service call throw is absorbed here: the plan is returned
    // with no reserved ids.
    const RestaurantFloor::FloorPlan plan = await(RestaurantFloor::loadFloorPlan(db(), world.guard(), world.clock, "B1"));
    EXPECT_TRUE(plan.reservedIds.isEmpty());
    EXPECT_EQ(plan.tablesBySectionId.value("s1").size(), 1) << "the tables are still offered";
}

TEST_F(Bookings, ShortCopiesOfATableAndItsArea) {
    put("sections/s1", areaDoc("Terrasse"));
    // The area's name is given because the table holds its own copy of it, which would otherwise
    // say "Salle".
    table("T1", "Table 1", "s1", "Terrasse");
    const TableSection t = TableSection::fromJson("T1", stored("tables/T1"));
    // The copy keeps the ids and names of the table and its area and drops the rest, such as the
    // shop inside the area.
    EXPECT_EQ(Value(Reservation::tableMap(t)),
              Value(Map{{"id", "T1"}, {"nom", "Table 1"}, {"section", Map{{"id", "s1"}, {"nom", "Terrasse"}}}}));
    EXPECT_EQ(Value(Reservation::sectionMap(area("s1"))), Value(Map{{"id", "s1"}, {"nom", "Terrasse"}}));
}
