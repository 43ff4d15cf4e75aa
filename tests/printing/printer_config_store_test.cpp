/*
 * Checks how printer stations travel through the local key-value store, and which station the
 * store picks for a role, a product category or a kitchen line. The tests plant raw entries or
 * call saveStation, then mostly read back through a PrinterConfigStore built anew for the call, so
 * that a result cannot rest on state held in one store object. The order of the stored list
 * matters throughout: it settles ties between stations, saveStation moves an edited station to the
 * end, and updateStation leaves it in place. The older single-printer key is tested beside the
 * list, as the source of a migration and as a copy of the till's printer.
 */
#include "docdb/json.h"
#include "foundation/local_keys.h"
#include "printing/printer_config_store.h"
#include "test_world.h"

#include <gtest/gtest.h>

namespace {


// Gives an entry as JSON text, one of the two forms the reader accepts. Entry "c" of the first
// test is stored as a plain map and reads just as well.
QString text(const docdb::Map& m) { return QString::fromUtf8(docdb::json::write(m)); }

// The address derives from the id, so stations with different ids have different addresses: "c1"
// gives "AA:c1", which the legacy key test expects. Paper, connection type and the enabled flag
// keep the defaults of the struct.
PrinterStation station(const QString& id, PrinterRole role, QStringList categories = {}) {
    PrinterStation s;
    s.id = id;
    s.role = role;
    s.name = id;
    s.address = QStringLiteral("AA:") + id;
    s.categoryIds = categories;
    return s;
}

docdb::Array kitchenLines(const QList<docdb::Value>& passages, const QStringList& categories) {
    docdb::Array lines;
    for (int i = 0; i < passages.size(); ++i) {
        docdb::Map produit{{QStringLiteral("nom"), QStringLiteral("p%1").arg(i)}};
        // A null passage leaves the key out altogether, so a test can tell a product without the
        // flag from one where it is false.
        if (!passages[i].isNull()) produit.insert(QStringLiteral("passage_cuisine"), passages[i]);
        // value(i) gives an empty string past the end of the list, so {} means no line has a
        // category. The same test keeps the categories[i] below within range.
        if (!categories.value(i).isEmpty())
            produit.insert(QStringLiteral("categorie"), docdb::Map{{QStringLiteral("id"), categories[i]}});
        lines.push_back(docdb::Map{{QStringLiteral("produit"), produit}, {QStringLiteral("quantite"), 1}});
    }
    return lines;
}

// GoogleTest builds a new fixture, and so a new TestWorld, for each test. TestWorld::kv() is a
// static function, so calling it by class name or through the world member reaches the same store.
class PrinterConfigStoreTest : public ::testing::Test {
protected:
    // Replaces the whole list without passing through saveStation, so a test can plant broken,
    // disabled or old entries.
    void storeRaw(const docdb::Array& list) { world.kv().write(LocalKeys::printerStations, list); }
    TestWorld world;
};

// Ten entries go in and five come out, in stored order. An unreadable entry is dropped alone and
// does not cost its neighbours their place.
TEST_F(PrinterConfigStoreTest, StoredEntriesReadWithTheirDefaults) {
    storeRaw({text({{QStringLiteral("id"), QStringLiteral("a")}}),
              text({{QStringLiteral("id"), QStringLiteral("b")}, {QStringLiteral("role"), QStringLiteral("printer")},
                    {QStringLiteral("connectionType"), QStringLiteral("usb")}}),
              docdb::Map{{QStringLiteral("id"), QStringLiteral("c")}, {QStringLiteral("role"), QStringLiteral("bar")},
                         {QStringLiteral("connectionType"), QStringLiteral("NET")}, {QStringLiteral("categoryIds"), docdb::Array{7, QStringLiteral("x")}}},
              text({{QStringLiteral("id"), QStringLiteral("d")}, {QStringLiteral("connectionType"), QStringLiteral("USB")},
                    {QStringLiteral("address"), QStringLiteral("0416:5011")}}),
              text({{QStringLiteral("id"), QStringLiteral("e")}, {QStringLiteral("connectionType"), QStringLiteral("USB")},
                    {QStringLiteral("address"), QStringLiteral("0416")}}),
              // unreadable: no id, a number for a flag, a text for the categories, not JSON, not a map
              text({{QStringLiteral("name"), QStringLiteral("x")}}),
              text({{QStringLiteral("id"), QStringLiteral("f")}, {QStringLiteral("isInternal"), 1}}),
              text({{QStringLiteral("id"), QStringLiteral("g")}, {QStringLiteral("categoryIds"), QStringLiteral("a")}}),
              QStringLiteral("{not json"), 12});
    const QList<PrinterStation> all = PrinterConfigStore(TestWorld::kv()).getAll();
    ASSERT_EQ(all.size(), 5);
    // Entry "a" holds nothing but its id, so these three values are the defaults: till role, 58
    // paper, Bluetooth.
    EXPECT_EQ(all[0].role, PrinterRole::caisse);
    EXPECT_EQ(all[0].paperSize, QStringLiteral("58"));
    EXPECT_EQ(all[0].connectionType, ConnectionType::BLE);
    // An unknown role name falls back to the till. The connection type is matched by case: "usb"
    // is not USB and falls back to Bluetooth, while "NET" and "USB" in the other entries are
    // recognised.
    EXPECT_EQ(all[1].role, PrinterRole::caisse);
    EXPECT_EQ(all[1].connectionType, ConnectionType::BLE);
    EXPECT_EQ(all[2].connectionType, ConnectionType::NET);
    // A number among the categories is turned into text, 7 into "7", whereas a number given for a
    // flag makes its entry unreadable.
    EXPECT_EQ(all[2].categoryIds, (QStringList{QStringLiteral("7"), QStringLiteral("x")}));
    // The stored entry has no separate USB ids, so they come from the address, split at the colon.
    // An address without a colon, as in entry "e", gives the vendor id and leaves the product id
    // unset.
    EXPECT_EQ(all[3].vendorId, QStringLiteral("0416"));
    EXPECT_EQ(all[3].usbProductId, QStringLiteral("5011"));
    EXPECT_EQ(all[4].vendorId, QStringLiteral("0416"));
    EXPECT_EQ(all[4].usbProductId, std::nullopt);
    // A network station keeps its paper code where Bluetooth does.
    EXPECT_EQ(all[2].toPrinter().productId, QStringLiteral("58"));
}

// The key order is part of what is compared. customLabel is written even when it is null, while
// vendorId and usbProductId appear once they have a value.
TEST_F(PrinterConfigStoreTest, JsonKeepsTheStoredOrderAndOnlyTheIdsItHas) {
    PrinterStation s = station(QStringLiteral("k"), PrinterRole::cuisine, {QStringLiteral("c1")});
    EXPECT_EQ(s.toJson().keys(), (QStringList{"id", "role", "name", "address", "paperSize", "connectionType", "customLabel",
                                              "categoryIds", "isInternal", "enabled"}));
    EXPECT_TRUE(s.toJson().value(QStringLiteral("customLabel")).isNull());
    s.vendorId = QStringLiteral("0416");
    EXPECT_TRUE(s.toJson().contains(QStringLiteral("vendorId")));
    EXPECT_FALSE(s.toJson().contains(QStringLiteral("usbProductId")));
    // The label is trimmed for display, and one made of blanks counts as no label, so the name "k"
    // is shown instead.
    s.customLabel = QStringLiteral("  Grill  ");
    EXPECT_EQ(s.displayName(), QStringLiteral("Grill"));
    s.customLabel = QStringLiteral("   ");
    EXPECT_EQ(s.displayName(), QStringLiteral("k"));
    // At this point vendorId is set and usbProductId is not, so the round trip covers an optional
    // key that is written and one that is left out.
    EXPECT_EQ(PrinterStation::fromJson(s.toJson()), s);
}

// Each case goes the whole way: stored value, station read, ticket format, station written back.
// The station keeps "not set" apart from "set to pc858", and the choice of pc858 for an unset page
// is made in ticketFormatFromStation.
TEST_F(PrinterConfigStoreTest, EachStationKeepsItsCodePageAndOnesStoredWithoutItPrintOnTheStandard) {
    const struct {
        const char* name;
        docdb::Value stored;  // null: no key
        std::optional<EscPos::CodePage> page;
        EscPos::CodePage printedOn;
    } cases[] = {
        {"stored before the setting", docdb::Value(), std::nullopt, EscPos::CodePage::pc858},
        {"Windows Latin", QStringLiteral("wpc1252"), EscPos::CodePage::wpc1252, EscPos::CodePage::wpc1252},
        {"written in capitals", QStringLiteral("WPC1252"), EscPos::CodePage::wpc1252, EscPos::CodePage::wpc1252},
        {"the standard named", QStringLiteral("pc858"), EscPos::CodePage::pc858, EscPos::CodePage::pc858},
        {"a name this till does not know", QStringLiteral("cp866"), std::nullopt, EscPos::CodePage::pc858},
    };
    for (const auto& c : cases) {
        docdb::Map m{{QStringLiteral("id"), QStringLiteral("a")}, {QStringLiteral("paperSize"), QStringLiteral("80")}};
        // The first case leaves the key out, like a station saved before the setting existed.
        if (!c.stored.isNull()) m.insert(QStringLiteral("codePage"), c.stored);
        storeRaw({text(m)});
        const QList<PrinterStation> all = PrinterConfigStore(TestWorld::kv()).getAll();
        ASSERT_EQ(all.size(), 1) << c.name;
        // An unknown name such as "cp866" reads as unset and does not make the entry unreadable.
        // Writing that station back therefore drops the name from the store.
        EXPECT_EQ(all[0].codePage, c.page) << c.name;
        const TicketFormat format = ticketFormatFromStation(all[0]);
        EXPECT_EQ(format.codePage, c.printedOn) << c.name;
        EXPECT_EQ(format.paper, PaperSize::mm80) << c.name;
        // Written back only when set, under its own name.
        EXPECT_EQ(all[0].toJson().value(QStringLiteral("codePage")),
                  c.page ? docdb::Value(EscPos::CodePages::name(*c.page)) : docdb::Value()) << c.name;
        EXPECT_EQ(PrinterStation::fromJson(all[0].toJson()), all[0]) << c.name;
    }
    // A page changed in place: the station keeps its place, so the till's primary station stays.
    storeRaw({});
    const PrinterConfigStore store(TestWorld::kv());
    store.saveStation(station(QStringLiteral("c1"), PrinterRole::caisse));
    store.saveStation(station(QStringLiteral("c2"), PrinterRole::caisse));
    // This is a copy of the stored station. Changing its page has no effect on the store until
    // updateStation is called.
    PrinterStation first = *store.getById(QStringLiteral("c1"));
    first.codePage = EscPos::CodePage::wpc1252;
    store.updateStation(first);
    ASSERT_EQ(store.getAll().size(), 2);
    EXPECT_EQ(store.getAll()[0].id, QStringLiteral("c1"));
    // Both stations are tills without categories, and the first in the list is the primary one.
    // Had the change moved c1 behind c2, c2 would have become the till's printer.
    EXPECT_EQ(store.caisseStation()->codePage, EscPos::CodePage::wpc1252);
}

// Without a till station caisseStation() falls back to the kitchen's, yet hasCaisse() stays false.
// A caller that needs to know whether a till printer is set up must ask hasCaisse() and not test
// caisseStation().
TEST_F(PrinterConfigStoreTest, CaissePrimaryAndFallbacks) {
    PrinterConfigStore(TestWorld::kv()).saveStation(station(QStringLiteral("k1"), PrinterRole::cuisine));
    ASSERT_TRUE(PrinterConfigStore(TestWorld::kv()).caisseStation());
    EXPECT_EQ(PrinterConfigStore(TestWorld::kv()).caisseStation()->id, QStringLiteral("k1"));
    EXPECT_FALSE(PrinterConfigStore(TestWorld::kv()).hasCaisse());

    PrinterConfigStore(TestWorld::kv()).saveStation(station(QStringLiteral("c1"), PrinterRole::caisse, {QStringLiteral("x")}));
    PrinterConfigStore(TestWorld::kv()).saveStation(station(QStringLiteral("c2"), PrinterRole::caisse));
    // c1 was stored first but is tied to category x, so c2, which has no categories, is preferred
    // as the primary station.
    EXPECT_EQ(PrinterConfigStore(TestWorld::kv()).primaryForRole(PrinterRole::caisse)->id, QStringLiteral("c2"));
    EXPECT_TRUE(PrinterConfigStore(TestWorld::kv()).hasCaisse());
}

// Three stations claim category A. The role is compared first, so the bar loses although it was
// stored first, and stored order then decides between the two kitchens.
TEST_F(PrinterConfigStoreTest, CategoryRoutingFollowsStoredOrder) {
    PrinterConfigStore(TestWorld::kv()).saveStation(station(QStringLiteral("bar"), PrinterRole::bar, {QStringLiteral("A")}));
    PrinterConfigStore(TestWorld::kv()).saveStation(station(QStringLiteral("k1"), PrinterRole::cuisine, {QStringLiteral("A")}));
    PrinterConfigStore(TestWorld::kv()).saveStation(station(QStringLiteral("k2"), PrinterRole::cuisine, {QStringLiteral("A")}));
    EXPECT_EQ(PrinterConfigStore(TestWorld::kv()).resolveForCategory(QStringLiteral("A"))->id, QStringLiteral("k1"));  // kitchen before bar, first stored
    // copyWith gives k1 new categories under the same id, so the save replaces the entry and does
    // not add a second one. The list goes from bar, k1, k2 to bar, k2, k1, which changes the
    // winner for category A.
    PrinterConfigStore(TestWorld::kv()).saveStation(PrinterConfigStore(TestWorld::kv()).getById(QStringLiteral("k1"))->copyWith({QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(PrinterConfigStore(TestWorld::kv()).resolveForCategory(QStringLiteral("A"))->id, QStringLiteral("k2"));  // the edit moved k1 to the end
}

// Each group pairs a station id with the indices of its lines. A line whose category is missing or
// claimed by no station goes to a default station, which is the bar as long as no kitchen station
// exists.
TEST_F(PrinterConfigStoreTest, LinesWithoutCategoryGoToTheDefaultKitchenStation) {
    PrinterConfigStore(TestWorld::kv()).saveStation(station(QStringLiteral("bar"), PrinterRole::bar, {QStringLiteral("B")}));
    const docdb::Array lines = kitchenLines({true, true}, {QString(), QStringLiteral("Z")});
    PrinterConfigStore::LineGroups g = PrinterConfigStore(TestWorld::kv()).groupCuisineLineIndices(lines);
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].first, QStringLiteral("bar"));
    EXPECT_EQ(g[0].second, (QList<int>{0, 1}));
    PrinterConfigStore(TestWorld::kv()).saveStation(station(QStringLiteral("k"), PrinterRole::cuisine, {QStringLiteral("A")}));
    g = PrinterConfigStore(TestWorld::kv()).groupCuisineLineIndices(kitchenLines({true, true, true}, {QStringLiteral("B"), QString(), QStringLiteral("A")}));
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].first, QStringLiteral("bar"));
    EXPECT_EQ(g[0].second, QList<int>{0});
    EXPECT_EQ(g[1].first, QStringLiteral("k"));
    EXPECT_EQ(g[1].second, (QList<int>{1, 2}));
}

TEST_F(PrinterConfigStoreTest, OnlyExactlyTrueIsAKitchenLineAndWithoutKitchenTheyGoToTheCaisse) {
    // With no station to print on, the result is empty even for a kitchen line, so an empty result
    // does not prove that the order had no kitchen lines.
    EXPECT_TRUE(PrinterConfigStore(TestWorld::kv()).groupCuisineLineIndices(kitchenLines({true}, {})).empty());  // no station at all
    PrinterConfigStore(TestWorld::kv()).saveStation(station(QStringLiteral("c"), PrinterRole::caisse));
    const docdb::Array lines = kitchenLines({docdb::Value(), false, QStringLiteral("true"), true, true}, {});
    const PrinterConfigStore::LineGroups g = PrinterConfigStore(TestWorld::kv()).groupCuisineLineIndices(lines);
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].first, QStringLiteral("c"));
    // The indices count positions in the array passed in, not among the lines kept, so a caller
    // can use them directly on its own list.
    EXPECT_EQ(g[0].second, (QList<int>{3, 4}));
}

// Each case puts one kind of value under the legacy key and migrates. listAbsent tells whether the
// station list is still missing afterwards, and stations how many can be read from it.
TEST_F(PrinterConfigStoreTest, LegacyKeyMigratesOnce) {
    struct Case {
        const char* name;
        docdb::Value legacy;
        bool listAbsent;
        int stations;
    };
    // In this older layout "type" holds the paper code, not the connection. It has no fields for
    // the USB ids, which are again taken from the address.
    const docdb::Map legacyMap{{QStringLiteral("adresse"), QStringLiteral("0416:5011")},
                               {QStringLiteral("name"), QStringLiteral("POS-80")},
                               {QStringLiteral("type"), QStringLiteral("80")},
                               {QStringLiteral("connectionType"), QStringLiteral("USB")}};
    const std::vector<Case> cases{{"json map", text(legacyMap), false, 1},
                                  {"map", legacyMap, false, 1},
                                  {"terminal true", true, true, 0},
                                  {"bad json", QStringLiteral("{oops"), false, 0},
                                  {"absent", docdb::Value(), false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one world, so both keys are cleared first. A list left by the case
        // before would otherwise be there when the next migration starts.
        world.kv().remove(LocalKeys::printerStations);
        world.kv().remove(LocalKeys::printer);
        if (!c.legacy.isNull()) world.kv().write(LocalKeys::printer, c.legacy);
        PrinterConfigStore(TestWorld::kv()).ensureMigrated();
        // Unreadable JSON or a missing legacy key still gets a list written, one that yields no
        // station. The bare value true leaves the list unwritten.
        EXPECT_EQ(world.kv().read(LocalKeys::printerStations).isNull(), c.listAbsent);
        ASSERT_EQ(PrinterConfigStore(TestWorld::kv()).getAll().size(), c.stations);
        if (c.stations) {
            const PrinterStation s = PrinterConfigStore(TestWorld::kv()).getAll().first();
            EXPECT_EQ(s.id, QStringLiteral("legacy_caisse"));
            EXPECT_EQ(s.paperSize, QStringLiteral("80"));
            EXPECT_EQ(s.connectionType, ConnectionType::USB);
            EXPECT_EQ(s.vendorId, QStringLiteral("0416"));
        }
        // A legacy value of true counts as having a till printer although there is no station to
        // read, so hasCaisse() can be true while getAll() is empty.
        if (c.listAbsent) EXPECT_TRUE(PrinterConfigStore(TestWorld::kv()).hasCaisse());
    }
}

// getAll() hides disabled stations, so a save built on its result would lose them. The raw list
// has to keep three entries while two are visible.
TEST_F(PrinterConfigStoreTest, DisabledStationsSurviveSavesAndLastCaisseRemovalDropsTheLegacyKey) {
    PrinterStation off = station(QStringLiteral("off"), PrinterRole::caisse);
    off.enabled = false;
    storeRaw({text(off.toJson())});
    PrinterConfigStore(TestWorld::kv()).saveStation(station(QStringLiteral("c1"), PrinterRole::caisse));
    PrinterConfigStore(TestWorld::kv()).saveStation(station(QStringLiteral("c2"), PrinterRole::caisse));
    EXPECT_EQ(PrinterConfigStore(TestWorld::kv()).getAll().size(), 2);
    EXPECT_EQ(world.kv().read(LocalKeys::printerStations).toArray().size(), 3u);
    PrinterConfigStore(TestWorld::kv()).removeStation(QStringLiteral("c2"));
    // The legacy key holds JSON text, so it is parsed after reading. Once c2 is gone it describes
    // c1, the till station that is left.
    const docdb::Map legacy = docdb::json::read(world.kv().read(LocalKeys::printer).toString().toUtf8()).toMap();
    EXPECT_EQ(legacy.value(QStringLiteral("adresse")).toString(), QStringLiteral("AA:c1"));
    EXPECT_EQ(legacy.keys(), (QStringList{"adresse", "name", "type", "connectionType"}));
    PrinterConfigStore(TestWorld::kv()).removeStation(QStringLiteral("c1"));
    // A disabled till station is still in the list, but it does not keep the legacy key alive or
    // make hasCaisse() true.
    EXPECT_FALSE(world.kv().hasData(LocalKeys::printer));
    EXPECT_FALSE(PrinterConfigStore(TestWorld::kv()).hasCaisse());
    EXPECT_EQ(world.kv().read(LocalKeys::printerStations).toArray().size(), 1u);  // the disabled one
}

}  // namespace
