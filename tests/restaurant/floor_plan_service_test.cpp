// Dining areas and tables: occupancy, listings, the areas' search, and the writes' shapes.
#include "restaurant_world.h"

#include "foundation/record_fields.h"
#include "restaurant/restaurant_floor.h"

using namespace restaurant_fixture;

namespace {

// Tests for the floor plan service, run against a fake shop's documents. A test seeds areas,
// tables and orders through the fixture's helpers, calls the service, then compares its answer or
// the stored documents. Listings and area deletions are awaited. The other writes only return a
// reference or nothing, so spin() has to run before their effect is looked at. The shared client
// can refuse chosen queries, fail commits, and record the size of each batch committed, and that
// is how the failure and batching tests see inside a call.
class FloorPlan : public RestaurantTest {
protected:
    // A null table leaves the field out of the order altogether. Any other value is stored as
    // given, so a test can also write a table that is plain text or has an odd id.
    void order(const QString& id, qint64 credit, const Value& table, bool restaurant = false, bool proFormat = false,
               bool trashed = false) {
        Map m{{"boutique", Map{{"id", "B1"}}}, {"credit", credit}, {"restaurant", restaurant},
              {"pro_format", proFormat}, {"trashed", trashed}};
        if (!table.isNull()) m.insert("table", table);
        put("commandes/" + id, m);
    }
    // The id is a Value rather than a text, so that a blank or numeric id can be stored too.
    static Value onTable(const Value& id) { return Value(Map{{"id", id}, {"nom", "T"}}); }
    QHash<QString, QString> occupied() { return await(floor.occupiedTableCommandeIds("B1")); }
    QStringList names(const QList<TableSection>& tables) {
        QStringList out;
        for (const TableSection& t : tables) out << t.nom;
        return out;
    }
    // The names are sorted here, so a comparison tells which areas were found and says nothing of
    // the order the query gave them in.
    QStringList areaNames(const std::optional<QString>& search) {
        QStringList out;
        const docdb::QuerySnapshot snap = await(floor.sections(shop, search).get());
        for (const auto& d : snap.docs()) out << d.data().value("nom").toString();
        out.sort();
        return out;
    }
};

}  // namespace

// Two reads feed the map: orders with credit, then open restaurant pro-formas. Credit orders are
// met by rising credit, then by document id, and the first one met keeps the table. For T that
// gives c1 (3000), c3 (3000), c2 (5000), so c1 holds it.
TEST_F(FloorPlan, TheFirstOrderMetHoldsATableAndOnlyOpenOrdersHoldOne) {
    order("c2", 5000, onTable("T"));                    // more credit: met after c1 and c3
    order("c1", 3000, onTable("T"));
    order("c3", 3000, onTable("T"));                    // same credit as c1, later document id
    order("r0", 0, onTable("T"), true, true);           // a pro-forma never replaces the credit read's
    order("trash", 5000, onTable("T2"), false, false, true);
    order("open", 0, onTable("T3"), true, true);        // an open restaurant pro-forma, whatever its credit
    order("paid", 0, onTable("T4"));                    // no credit, not a pro-forma
    order("proforma", 0, onTable("T5"), false, true);   // a pro-forma of no restaurant
    order("none", 5000, Value());
    // A table stored as bare text carries no id, and the next order's id is blank: neither may add
    // an entry, not even one under an empty key.
    order("text", 5000, Value("T6"));
    order("blank", 5000, onTable(""));
    order("numeric", 5000, onTable(7));
    // Three entries out of twelve orders: T2 is lost to the trashed flag, T4 to a zero credit, T5
    // to the missing restaurant flag. The numeric id 7 comes out as the text "7".
    const QHash<QString, QString> expected{{"T", "c1"}, {"T3", "open"}, {"7", "numeric"}};
    EXPECT_EQ(occupied(), expected);
    // The floor's own set of ids must agree with the keys of the service's map, as both answer
    // which tables are taken.
    EXPECT_EQ(await(RestaurantFloor::occupiedTableIds(db(), "B1")), (QSet<QString>{"T", "T3", "7"}));
}

// The two reads fail differently on purpose: losing the pro-formas still leaves a useful answer,
// whereas losing the credit orders would show held tables as free.
TEST_F(FloorPlan, AFailedProFormaReadKeepsTheCreditTablesAndAFailedCreditReadFails) {
    order("c1", 3000, onTable("T1"));
    order("open", 0, onTable("T2"), true, true);
    // Only a query filtering on "restaurant" is refused, which singles out the pro-forma read. T2,
    // held by a pro-forma alone, drops out of the answer.
    client->refuse = [](const docdb::QuerySpec& q) { return filtersOn(q, "restaurant"); };
    EXPECT_EQ(occupied(), (QHash<QString, QString>{{"T1", "c1"}}));
    // This replaces the first rule, so the pro-forma read works again and the credit read is the
    // only one to fail.
    client->refuse = [](const docdb::QuerySpec& q) { return filtersOn(q, "credit"); };
    EXPECT_ANY_THROW(occupied());
}

TEST_F(FloorPlan, AnAreasTablesListByNameLessThoseLeftOut) {
    put("sections/s1", areaDoc("Salle"));
    put("sections/s2", areaDoc("Vide"));
    // The id is the name without its space, "Table 10" giving "Table10". The exclusions further
    // down are written as ids, not names.
    for (const char* n : {"Table 2", "Table 10", "Table 1"}) table(QString::fromLatin1(n).remove(' '), n, "s1");
    table("x", "Table 3", "s9");
    EXPECT_TRUE(await(floor.availableTables(area("s2"), {})).isEmpty());
    // The order is that of text, not of numbers: "Table 10" precedes "Table 2" because "1" sorts
    // before "2".
    EXPECT_EQ(names(await(floor.availableTables(area("s1"), {}))), (QStringList{"Table 1", "Table 10", "Table 2"}));
    EXPECT_EQ(names(await(floor.availableTables(area("s1"), {"Table10"}))), (QStringList{"Table 1", "Table 2"}));
    // The free tables leave out those of the area's shop that hold an open order.
    order("c1", 3000, onTable("Table1"));
    // Table1 is left out without being named by the caller, since c1 belongs to B1, the shop of
    // the area.
    EXPECT_EQ(names(await(floor.freeTables(area("s1")))), (QStringList{"Table 10", "Table 2"}));
    // A table that does not read fails the listing rather than going missing.
    put("tables/bad", Map{{"nom", 12}, {"section", areaCopy("s1", "Salle")}});
    EXPECT_ANY_THROW(await(floor.availableTables(area("s1"), {})));
}

TEST_F(FloorPlan, TheAreasSearchFindsByFoldedPrefix) {
    // The areas are created through the service because it builds the search terms on writing. The
    // names go through fromUtf8 so that "Étage" keeps its accent.
    for (const char* nom : {"Terrasse", "Étage", "Grande salle"}) floor.createSection(shop, Map{{"nom", QString::fromUtf8(nom)}});
    Boutique other = shop;
    // A second shop with an area of the same name: a search that forgot the shop would find
    // "Terrasse" twice.
    other.id = "B2";
    floor.createSection(other, Map{{"nom", "Terrasse"}});
    spin();
    // "Étage" comes last because the helper's plain sort compares character codes, and É lies
    // beyond the unaccented letters.
    const QStringList all{"Grande salle", "Terrasse", "Étage"};
    EXPECT_EQ(areaNames(std::nullopt), all);
    // A null text counts as no search, just as an absent one does, rather than as a search that
    // finds nothing.
    EXPECT_EQ(areaNames(QString()), all);
    EXPECT_EQ(areaNames(QStringLiteral("ter")), QStringList{"Terrasse"});
    EXPECT_EQ(areaNames(QStringLiteral("Ét")), QStringList{"Étage"});
    EXPECT_EQ(areaNames(QStringLiteral("sal")), QStringList{"Grande salle"}) << "a word of the name";
    EXPECT_TRUE(areaNames(QStringLiteral("x")).isEmpty());
}

TEST_F(FloorPlan, WritesKeepTheStoredShapesAndCopiesAreTakenNotRefreshed) {
    const docdb::DocumentReference s = floor.createSection(shop, Map{{"nom", "Terrasse"}});
    spin();
    const Map areaStored = stored(s.path());
    // The id is already the last part of the document's path, so it is not repeated among the
    // fields.
    EXPECT_FALSE(areaStored.contains("id"));
    EXPECT_EQ(areaStored.value("boutique"), Value(shop.toJson()));
    EXPECT_TRUE(areaStored.value("boutique").toMap().value("logo").isNull()) << "no logo in the copy";
    EXPECT_TRUE(holds(areaStored.value("search_terme"), "ter"));
    const Section terrasse = area(s.id());
    const docdb::DocumentReference t = floor.createTable(terrasse, Map{{"nom", "T1"}});
    spin();
    // The table holds a full copy of its area, which itself holds a copy of the shop. The shop's
    // id is therefore two levels down, at section.boutique.id.
    EXPECT_EQ(stored(t.path()).value("section"), Value(terrasse.toJson()));
    EXPECT_EQ(stored(t.path()).value("section").toMap().value("boutique").toMap().value("id"), Value("B1"));

    // Renaming an area touches the area's document alone. Tables already in it go on showing the
    // name they were given, here "Terrasse", until they are moved.
    floor.renameSection(terrasse, "Jardin");
    spin();
    EXPECT_EQ(stored(s.path()).value("nom"), Value("Jardin"));
    EXPECT_EQ(stored(t.path()).value("section").toMap().value("nom"), Value("Terrasse")) << "the table keeps its copy";

    // A move replaces the copy and leaves the name's terms; a rename rebuilds them.
    const TableSection t1 = TableSection::fromJson(t.id(), stored(t.path()));
    // Taken before the move, to prove that moving leaves the terms exactly as they were: they
    // depend on the table's name, not on its area.
    const Value terms = stored(t.path()).value("search_terme");
    // The area is fetched again after its rename. Passing the earlier terrasse would copy the old
    // name back into the table.
    floor.moveTable(t1, area(s.id()));
    spin();
    EXPECT_EQ(stored(t.path()).value("section").toMap().value("nom"), Value("Jardin"));
    EXPECT_EQ(stored(t.path()).value("search_terme"), terms);
    floor.renameTable(t1, "Coin");
    spin();
    EXPECT_TRUE(holds(stored(t.path()).value("search_terme"), "coin"));
    floor.removeTable(t1);
    spin();
    EXPECT_FALSE(exists(t.path()));
}

TEST_F(FloorPlan, ANameThatIsNoTextFailsAtOnceAndWritesNothing) {
    put("sections/s1", areaDoc("Salle"));
    table("t1", "T1", "s1");
    const QStringList before = floorDump();
    // True only for a record error raised on "nom" during the call itself. A write that returns
    // normally gives false, and an exception of another type escapes and fails the test.
    const auto rejected = [](const std::function<void()>& write) {
        try {
            write();
        } catch (const records::RecordError& e) {
            return e.field() == "nom";
        }
        return false;
    };
    EXPECT_TRUE(rejected([&] { floor.createSection(shop, Map{{"nom", 5}}); }));
    // A missing name is refused on creation just like one of the wrong type.
    EXPECT_TRUE(rejected([&] { floor.createSection(shop, Map{}); }));
    // The records' own update is called directly, because the service's rename takes a name and
    // not a map of fields. Here the field is present but null.
    EXPECT_TRUE(rejected([&] { Section::update(db(), world.guard(), area("s1"), Map{{"nom", Value()}}); }));
    EXPECT_TRUE(rejected([&] { floor.createTable(area("s1"), Map{{"nom", Array{"T"}}}); }));
    EXPECT_TRUE(rejected([&] { TableSection::update(db(), world.guard(), TableSection::fromJson("t1", stored("tables/t1")), Map{{"nom", 1}}); }));
    // Gives a write that was wrongly queued the time to land, without which the comparison below
    // would prove nothing.
    spin();
    EXPECT_EQ(floorDump(), before);
}

TEST_F(FloorPlan, DeletingAnAreaTakesItsTablesInTheSameBatch) {
    put("sections/s1", areaDoc("Salle"));
    put("sections/s2", areaDoc("Bar"));
    for (const char* t : {"t1", "t2", "t3"}) table(t, QString::fromLatin1(t), "s1");
    table("b1", "B1", "s2");
    // Forgets what was committed so far, so that only the deletion's batches are counted.
    client->commits.clear();
    await(floor.removeSection(area("s1")));
    // Three tables and their area make one batch of 4 writes, so that they go together or not at
    // all.
    EXPECT_EQ(client->commits, std::vector<int>{4});
    EXPECT_EQ(floorDump().size(), 2) << "the other area and its table stay";
    EXPECT_TRUE(exists("tables/b1"));
}

TEST_F(FloorPlan, ALargeAreaGoesInFullBatchesOfTablesThenTheRestWithTheArea) {
    put("sections/s1", areaDoc("Salle"));
    // Six batches of 100 tables each, numbered t0 to t599.
    for (int i = 0; i < 600; i += 100) {
        docdb::WriteBatch batch = db().batch();
        for (int j = i; j < i + 100; ++j)
            batch.set(db().doc(QStringLiteral("tables/t%1").arg(j)), Map{{"nom", QString::number(j)}, {"section", areaCopy("s1", "Salle")}});
        await(batch.commit());
    }
    client->commits.clear();
    await(floor.removeSection(area("s1")));
    // 600 tables and one area are 601 deletions: a full batch of 500 tables, then the last 100
    // with the area. As the area goes last, a failure in between leaves it there to be deleted
    // again.
    EXPECT_EQ(client->commits, (std::vector<int>{500, 101}));
    EXPECT_TRUE(floorDump().isEmpty());
}

TEST_F(FloorPlan, ARefusedDeletionIsReportedNotPassedForDone) {
    put("sections/s1", areaDoc("Salle"));
    table("t1", "T1", "s1");
    // The area and its one table share a single batch, so a refused commit must leave both in
    // place as well as reach the caller.
    client->failWith(docdb::FaultyClient::Kind::Commit, docdb::Error(docdb::Code::PermissionDenied, "refused"));
    EXPECT_ANY_THROW(await(floor.removeSection(area("s1"))));
    client->clearFailure(docdb::FaultyClient::Kind::Commit);
    EXPECT_TRUE(exists("sections/s1"));
    EXPECT_TRUE(exists("tables/t1"));
}
