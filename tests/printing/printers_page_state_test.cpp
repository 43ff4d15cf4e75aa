/*
 * Drives the state behind the printers page and its stations panel with a fake transport and a
 * clock moved by hand. A device comes from a discovery event or a typed network address and goes
 * to choose(), which connects it first if it is Bluetooth and then stores a station for the role;
 * for the till it also writes the legacy printer key. Page state, panel state and
 * PrinterConfigStore share one key-value store, so the tests often check an action by reading the
 * stations anew. Results meant for the screen arrive as signals, caught with QSignalSpy.
 */
#include "app_indexes/application_indexes.h"
#include "docdb/local_client.h"
#include "fake_printer_transport.h"
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "printing/printer_config_store.h"
#include "printing/printer_devices.h"
#include "printing/printer_stations_section_state.h"
#include "printing/printers_page_state.h"
#include "session/session_user.h"
#include "session/session_user_source.h"
#include "session/utilisateur.h"
#include "support/session_world.h"
#include "test_util.h"
#include "test_world.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The default name contains "printer", so these devices pass the name filter and a test can count
// them without thinking of it.
PrinterDevice ble(const QString& address, const QString& name = QStringLiteral("BT printer")) {
    return {address, name, ConnectionType::BLE, std::nullopt, std::nullopt};
}

class PrintersPageStateTest : public ::testing::Test {
protected:
    // The members are already built when this body runs, so session is bound to the world before
    // useSession is called.
    PrintersPageStateTest() {
        useSession(world);
        declareApplicationIndexes(*world.local);
    }
    // Puts the user straight into the session storage. The shop id decides which categories are
    // loaded later, and a test that does not call this runs with nobody signed in.
    void signInWithShop(const QString& shopId) {
        Utilisateur u;
        u.id = QStringLiteral("u1");
        u.nom = QStringLiteral("Awa");
        u.boutique = docdb::Map{{QStringLiteral("id"), shopId}, {QStringLiteral("nom"), QStringLiteral("Kaloum")}};
        LocalSession::setSessionUser(world.kv(), u);
    }
    // Each call gives a new bundle over the same world. A second page state therefore sees what
    // the first one stored, but none of what it held in memory.
    PrintersPageSources sources() { return PrintersPageSources{TestWorld::kv(), world.clock, session, printers, world.db(), world.guard()}; }

    // The order of these members matters: session refers into world, and printers is built from
    // fake.
    TestWorld world;
    const LocalSessionUserSource& session = world.session();
    std::shared_ptr<FakePrinterTransport> fake = std::make_shared<FakePrinterTransport>();
    PrinterDevices printers{fake};
};

// Blank names are dropped, and so are hubs and storage devices, with capitals and outer blanks
// making no difference. "printer hub" is listed all the same, so the word "hub" alone does not
// rule a device out.
TEST_F(PrintersPageStateTest, DiscoveredNamesAreFiltered) {
    struct Case {
        const char* name;
        bool listed;
    };
    for (const Case& c : std::vector<Case>{{"POS-80", true},
                                           {"  USB 2.0 Hub  ", false},
                                           {"Mass Storage Device", false},
                                           {"Generic Hub 3", false},
                                           {"Living room TV", false},
                                           {"printer hub", true},
                                           {"   ", false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PrintersPageState::filterDiscovered({ble("A", QString::fromLatin1(c.name))}).size(), c.listed ? 1 : 0);
    }
}

// An event replaces the list and is not merged into it: C is left, and A and B are gone. The USB
// event in between is ignored because the page is looking for Bluetooth.
TEST_F(PrintersPageStateTest, TheLatestEventOfTheKindLookedForIsListed) {
    PrintersPageState state(sources());
    await(state.startScan());
    emit fake->devicesFound(ConnectionType::BLE, {ble("A"), ble("B")});
    emit fake->devicesFound(ConnectionType::USB, {{QStringLiteral("0416:5011"), QStringLiteral("POS"), ConnectionType::USB, {}, {}}});
    emit fake->devicesFound(ConnectionType::BLE, {ble("C")});
    ASSERT_EQ(state.discovered().size(), 1);
    EXPECT_EQ(state.discovered()[0].address, QStringLiteral("C"));
}

// open() migrates the stored printers and then starts a Bluetooth scan. The indicator follows the
// clock and not the discovery itself.
TEST_F(PrintersPageStateTest, AScanAsksTheChosenKindOnlyAndItsIndicatorEndsAfterSixSeconds) {
    PrintersPageState state(sources());
    EXPECT_EQ(state.mode(), ConnectionType::BLE);
    await(state.open());
    EXPECT_EQ(fake->discovered, QList<ConnectionType>{ConnectionType::BLE});
    EXPECT_TRUE(world.kv().hasData(LocalKeys::printerStations));  // migrated first
    EXPECT_TRUE(state.scanning());
    // The two steps pin the limit: still on at 5999 ms, off at 6000 ms.
    world.clock.advance(5999);
    EXPECT_TRUE(state.scanning());
    world.clock.advance(1);
    EXPECT_FALSE(state.scanning());

    fake->discovered.clear();
    await(state.selectMode(ConnectionType::SERIAL));
    await(state.selectMode(ConnectionType::NET));
    EXPECT_EQ(fake->discovered, QList<ConnectionType>{ConnectionType::SERIAL}) << "a network printer is typed, never looked for";
    // The clock has not moved since the serial scan began, so it is the switch to network mode
    // that ends the indicator, not the six seconds.
    EXPECT_FALSE(state.scanning());
}

// Counts the starts and stops of discovery through mode changes, a choice and the closing of the
// page. Choosing the current mode again starts a new scan without stopping the old one.
TEST_F(PrintersPageStateTest, ModesRestartDiscoveryAndOnlyLeavingBluetoothStopsIt) {
    // The fake answers a discovery with the devices set here, so the lists fill without an event
    // sent by hand.
    fake->found.insert(int(ConnectionType::BLE), {ble("A")});
    fake->found.insert(int(ConnectionType::USB), {{QStringLiteral("0416:5011"), QStringLiteral("POS"), ConnectionType::USB, {}, {}}});
    {
        // The block ends the life of this state before the check after it, since closing the page
        // is what its destructor stands for.
        PrintersPageState state(sources());
        await(state.open());
        ASSERT_EQ(state.discovered().size(), 1);
        await(state.selectMode(ConnectionType::BLE));  // the chosen mode again
        EXPECT_EQ(fake->discovered, (QList<ConnectionType>{ConnectionType::BLE, ConnectionType::BLE}));
        EXPECT_EQ(fake->stops, 0);

        await(state.selectMode(ConnectionType::USB));
        EXPECT_EQ(fake->stops, 1) << "leaving Bluetooth";
        ASSERT_EQ(state.discovered().size(), 1);
        EXPECT_EQ(state.discovered()[0].type, ConnectionType::USB);
        // A Bluetooth result that arrives after the switch must not replace the USB list the user
        // is now choosing from.
        emit fake->devicesFound(ConnectionType::BLE, {ble("late")});
        EXPECT_EQ(state.discovered()[0].type, ConnectionType::USB) << "a Bluetooth event no longer feeds the list";
        await(state.selectMode(ConnectionType::USB));
        EXPECT_EQ(fake->discovered.count(ConnectionType::USB), 2);
        EXPECT_EQ(fake->stops, 1);

        const PrinterDevice usb{QStringLiteral("0416:5011"), QStringLiteral("POS"), ConnectionType::USB, QStringLiteral("0416"), QStringLiteral("5011")};
        EXPECT_TRUE(await(state.choose(usb, PrinterRole::caisse, QStringLiteral("58"))));
        EXPECT_TRUE(fake->connects.isEmpty()) << "USB opens when it prints";
        EXPECT_EQ(fake->stops, 1) << "a USB discovery goes on";
    }
    EXPECT_EQ(fake->stops, 1) << "closing in USB mode stops nothing";
    {
        // Same opening, but closed while still in Bluetooth mode: the count goes from 1 to 2.
        PrintersPageState state(sources());
        await(state.open());
    }
    EXPECT_EQ(fake->stops, 2) << "closing in Bluetooth mode stops its discovery";
}

// A failed scan stops the discovery at once, while the indicator runs for its full time. An ended
// indicator thus says nothing about whether the scan worked.
TEST_F(PrintersPageStateTest, AFailedBluetoothScanStopsDiscoveryAndItsIndicatorStillEnds) {
    fake->failDiscover.insert(int(ConnectionType::BLE));
    PrintersPageState state(sources());
    await(state.open());
    EXPECT_EQ(fake->stops, 1);
    EXPECT_TRUE(state.discovered().isEmpty());
    EXPECT_TRUE(state.scanning());
    world.clock.advance(PrintersPageState::scanIndicatorMs);
    EXPECT_FALSE(state.scanning());
}

// The connection is tried before anything is stored, so a refusal leaves no station behind. The
// role stays pending, so the user can pick another device for it.
TEST_F(PrintersPageStateTest, AFailedConnectionStoresNothingAndKeepsThePendingRole) {
    PrintersPageState state(sources());
    state.setPending(PrinterRole::cuisine, QStringLiteral("Grill"));
    fake->refuseConnect.insert(QStringLiteral("A"));
    QSignalSpy toasts(&state, &PrintersPageState::toast);
    EXPECT_FALSE(await(state.choose(ble("A"), PrinterRole::cuisine, QStringLiteral("80"))));
    ASSERT_EQ(toasts.size(), 1);
    // The toast carries a success flag first and then a translation key.
    EXPECT_FALSE(toasts[0][0].toBool());
    EXPECT_EQ(toasts[0][1].toString(), QStringLiteral("printer_connect_error"));
    EXPECT_TRUE(PrinterConfigStore(TestWorld::kv()).getAll().isEmpty());
    EXPECT_EQ(state.pendingRole(), PrinterRole::cuisine);
}

// Runs through all the roles because the till is also written to the legacy key, and the typed
// name has to survive there as well.
TEST_F(PrintersPageStateTest, TheNameTypedForAStationStaysOnItForEveryRole) {
    for (const PrinterRole role : PrinterRoles::all()) {
        // Both keys are removed for each role, so that a station or legacy printer from the round
        // before cannot count towards this one.
        world.kv().remove(LocalKeys::printerStations);
        world.kv().remove(LocalKeys::printer);
        PrintersPageState state(sources());
        state.setPending(role, QStringLiteral("Comptoir"));
        const auto device = PrintersPageState::networkDevice(QStringLiteral("127.0.0.1:9100"));
        ASSERT_TRUE(device);
        ASSERT_TRUE(await(state.choose(*device, role, QStringLiteral("80"))));
        const QList<PrinterStation> stored = PrinterConfigStore(TestWorld::kv()).forRole(role);
        ASSERT_EQ(stored.size(), 1) << PrinterRoles::name(role).toStdString();
        EXPECT_EQ(stored.first().displayName(), QStringLiteral("Comptoir")) << PrinterRoles::name(role).toStdString();
    }
}

// A kitchen printer is stored as a station and leaves the legacy key alone. The printer just
// connected is shown on the page whatever its role, and a successful choice clears the pending
// role.
TEST_F(PrintersPageStateTest, ChoosingStoresTheStationAndForTheTillAlsoTheLegacyPrinter) {
    PrintersPageState state(sources());
    state.setPending(PrinterRole::cuisine, QStringLiteral("Grill"));
    EXPECT_TRUE(await(state.choose(ble("A"), PrinterRole::cuisine, QStringLiteral("80"))));
    ASSERT_EQ(PrinterConfigStore(TestWorld::kv()).forRole(PrinterRole::cuisine).size(), 1);
    EXPECT_EQ(PrinterConfigStore(TestWorld::kv()).forRole(PrinterRole::cuisine).first().customLabel, QStringLiteral("Grill"));
    EXPECT_FALSE(world.kv().hasData(LocalKeys::printer));
    EXPECT_EQ(state.connectedPrinter()->address, QStringLiteral("A"));  // shown though not the till
    EXPECT_FALSE(state.pendingRole());
    EXPECT_EQ(fake->stops, 1) << "a Bluetooth connection ends the discovery";

    const PrinterDevice usb{QStringLiteral("0416:5011"), QStringLiteral("POS"), ConnectionType::USB, QStringLiteral("0416"), QStringLiteral("5011")};
    EXPECT_TRUE(await(state.choose(usb, PrinterRole::caisse, QStringLiteral("58"))));
    EXPECT_TRUE(PrinterConfigStore(TestWorld::kv()).hasCaisse());
    EXPECT_EQ(PrinterConfigStore(TestWorld::kv()).forRole(PrinterRole::caisse).size(), 1);  // one station, the till's
    // This new page state has connected nothing itself. It takes the paper of the till's station,
    // 58, and not the kitchen's 80.
    EXPECT_EQ(PrintersPageState(sources()).readPaperSize(), QStringLiteral("58 mm"));
}

// The connected printer's card and the stations panel show the paper of the same station,
// whichever role the printer was connected for.
TEST_F(PrintersPageStateTest, TheCardShowsThePaperOfTheConnectedPrintersStation) {
    struct Step {
        const char* address;
        PrinterRole role;
        QString paper;
    };
    // One state serves all the steps, so the card has to move on from the printer connected in the
    // step before.
    PrintersPageState state(sources());
    // The last step connects A again with paper 80 instead of 58, so a value remembered from its
    // first connection would be caught.
    for (const Step& step : {Step{"K", PrinterRole::cuisine, "80"}, Step{"A", PrinterRole::caisse, "58"},
                             Step{"B", PrinterRole::bar, "72"}, Step{"A", PrinterRole::caisse, "80"}}) {
        SCOPED_TRACE(step.address);
        ASSERT_TRUE(await(state.choose(ble(step.address), step.role, step.paper)));
        // Stays empty when no station of that role has the address, and the check against the
        // expected paper then fails, instead of two empty texts being found equal.
        QString panel;
        for (const PrinterStation& s : PrinterConfigStore(TestWorld::kv()).forRole(step.role))
            if (s.address == step.address) panel = s.paperSize + QStringLiteral(" mm");
        EXPECT_EQ(panel, step.paper + QStringLiteral(" mm"));
        EXPECT_EQ(state.readPaperSize(), panel);
    }
}

// The typed text is trimmed, and a blank one or one whose port is not a number gives no device.
TEST_F(PrintersPageStateTest, TypedNetworkAddresses) {
    EXPECT_FALSE(PrintersPageState::networkDevice(QStringLiteral("  ")));
    EXPECT_FALSE(PrintersPageState::networkDevice(QStringLiteral("host:port")));
    const auto d = PrintersPageState::networkDevice(QStringLiteral(" 192.168.1.20:9100 "));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->type, ConnectionType::NET);
    EXPECT_EQ(d->address, QStringLiteral("192.168.1.20:9100"));
    // With no station and no legacy printer the paper is 58 mm, and a legacy value that cannot be
    // parsed gives the same answer.
    EXPECT_EQ(PrintersPageState(sources()).readPaperSize(), QStringLiteral("58 mm"));
    world.kv().write(LocalKeys::printer, QStringLiteral("{bad"));
    EXPECT_EQ(PrintersPageState(sources()).readPaperSize(), QStringLiteral("58 mm"));
}

// Disconnecting goes further than closing the link: the till station, the legacy key and the
// printer shown on the page all go with it.
TEST_F(PrintersPageStateTest, DisconnectingForgetsTheTillPrinter) {
    PrintersPageState state(sources());
    await(state.choose(ble("A"), PrinterRole::caisse, QStringLiteral("80")));
    await(state.disconnectCurrent());
    EXPECT_EQ(fake->disconnects, QStringList{QStringLiteral("A")});
    EXPECT_FALSE(PrinterConfigStore(TestWorld::kv()).hasCaisse());
    EXPECT_FALSE(world.kv().hasData(LocalKeys::printer));
    EXPECT_FALSE(state.connectedPrinter());
}

// K was connected last, so it is the one disconnected. The till's station at A and the legacy key
// stay, because removal goes by the address of the connected printer.
TEST_F(PrintersPageStateTest, DisconnectingAnotherPrinterKeepsTheTillsStations) {
    PrintersPageState state(sources());
    await(state.choose(ble("A"), PrinterRole::caisse, QStringLiteral("80")));
    await(state.choose(ble("K"), PrinterRole::cuisine, QStringLiteral("80")));
    ASSERT_EQ(state.connectedPrinter()->address, QStringLiteral("K"));
    await(state.disconnectCurrent());
    EXPECT_EQ(fake->disconnects, QStringList{QStringLiteral("K")});
    ASSERT_EQ(PrinterConfigStore(TestWorld::kv()).forRole(PrinterRole::caisse).size(), 1);
    EXPECT_EQ(PrinterConfigStore(TestWorld::kv()).forRole(PrinterRole::caisse).first().address, QStringLiteral("A"));
    EXPECT_TRUE(world.kv().hasData(LocalKeys::printer));
    // K's own kitchen station stays too: disconnecting removes till stations, so a kitchen printer
    // is still set up afterwards.
    EXPECT_EQ(PrinterConfigStore(TestWorld::kv()).forRole(PrinterRole::cuisine).size(), 1);
}

// The label field starts with the role's label for a kitchen and empty for the till. What is typed
// is trimmed, and blanks or no answer both end as no label.
TEST_F(PrintersPageStateTest, StationLabelsAndCategorySelection) {
    EXPECT_EQ(PrinterStationsSectionState::labelPrefill(PrinterRole::cuisine), PrinterRoles::label(PrinterRole::cuisine));
    EXPECT_EQ(PrinterStationsSectionState::labelPrefill(PrinterRole::caisse), QString());
    EXPECT_EQ(PrinterStationsSectionState::finalLabel(QStringLiteral("  Grill ")), QStringLiteral("Grill"));
    EXPECT_EQ(PrinterStationsSectionState::finalLabel(QStringLiteral("   ")), std::nullopt);
    EXPECT_EQ(PrinterStationsSectionState::finalLabel(std::nullopt), std::nullopt);

    // "All" is the state in which no single category is ticked. Starting from a and b, toggleAll
    // clears them; ticking c leaves "all", and unticking c empties the selection and so returns to
    // it.
    CategorySelection sel({QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_FALSE(sel.all());
    sel.toggleAll();
    EXPECT_TRUE(sel.all());
    sel.toggleAll();  // unticking "all" while ticked leaves it ticked
    EXPECT_TRUE(sel.all());
    sel.toggle(QStringLiteral("c"));
    EXPECT_FALSE(sel.all());
    sel.toggle(QStringLiteral("c"));
    EXPECT_TRUE(sel.all());
}

// Saving categories goes by way of a save that moves the station: k1, k2 becomes k2, k1. Since
// stored order settles ties between stations, editing categories can change where a shared
// category prints.
TEST_F(PrintersPageStateTest, CategoriesAreSortedStoredAndMoveTheStationToTheEnd) {
    PrinterStation k1{QStringLiteral("k1"), PrinterRole::cuisine};
    PrinterStation k2{QStringLiteral("k2"), PrinterRole::cuisine};
    PrinterConfigStore(TestWorld::kv()).saveStation(k1);
    PrinterConfigStore(TestWorld::kv()).saveStation(k2);
    PrinterStationsSectionState state(PrinterConfigStore(TestWorld::kv()), world.db(), world.guard(), session);
    QSignalSpy changedForHost(&state, &PrinterStationsSectionState::stationsChanged);
    ASSERT_TRUE(state.saveCategories(k1, {QStringLiteral("z"), QStringLiteral("a")}));
    // One save sends one signal, which is how the page holding this panel learns that it has to
    // read the stations again.
    EXPECT_EQ(changedForHost.size(), 1);
    ASSERT_EQ(state.stations().size(), 2);
    EXPECT_EQ(state.stations().last().id, QStringLiteral("k1"));
    // The ids were given as z, a and are stored sorted, so the order in which they were ticked
    // does not show.
    EXPECT_EQ(state.stations().last().categoryIds, (QStringList{QStringLiteral("a"), QStringLiteral("z")}));
    ASSERT_TRUE(state.removeStation(QStringLiteral("k2")));
    EXPECT_EQ(state.stations().size(), 1);
}

// Unlike a change of categories, a change of code page leaves the station where it is, so the
// first till station stays first.
TEST_F(PrintersPageStateTest, TheCodePageOffersThePagesWithFrenchLettersAndIsStoredOnTheStation) {
    PrinterStation c1{QStringLiteral("c1"), PrinterRole::caisse};
    PrinterStation k1{QStringLiteral("k1"), PrinterRole::cuisine};
    PrinterConfigStore(TestWorld::kv()).saveStation(c1);
    PrinterConfigStore(TestWorld::kv()).saveStation(k1);
    PrinterStationsSectionState state(PrinterConfigStore(TestWorld::kv()), world.db(), world.guard(), session);
    EXPECT_EQ(PrinterStationsSectionState::codePageChoices(),
              (QStringList{trParams(QStringLiteral("printer_code_page_default"), {{QStringLiteral("page"), QStringLiteral("PC858")}}),
                           QStringLiteral("WPC1252")}));
    // c1 has no page set, and the line names the page it will print with, PC858, instead of
    // showing nothing.
    EXPECT_EQ(PrinterStationsSectionState::codePageLine(c1),
              trParams(QStringLiteral("printer_code_page"), {{QStringLiteral("page"), QStringLiteral("PC858")}}));
    QSignalSpy changedForHost(&state, &PrinterStationsSectionState::stationsChanged);
    ASSERT_TRUE(state.saveCodePage(c1, EscPos::CodePage::wpc1252));
    EXPECT_EQ(changedForHost.size(), 1);
    ASSERT_EQ(state.stations().size(), 2);
    EXPECT_EQ(state.stations().first().id, QStringLiteral("c1"));
    EXPECT_EQ(state.stations().first().codePage, EscPos::CodePage::wpc1252);
    // The other station still has no page of its own, so the setting is kept station by station.
    EXPECT_EQ(state.stations().last().codePage, std::nullopt);
    EXPECT_EQ(PrinterStationsSectionState::codePageLine(state.stations().first()),
              trParams(QStringLiteral("printer_code_page"), {{QStringLiteral("page"), QStringLiteral("WPC1252")}}));
}

// Without a signed-in user there is no shop to look up, so loading gives no result and sends one
// failure with a translation key. The same state works once a user is there, so a failed load does
// not stick.
TEST_F(PrintersPageStateTest, CategoriesOfTheSessionShopOrAnErrorToTell) {
    PrinterStationsSectionState state(PrinterConfigStore(TestWorld::kv()), world.db(), world.guard(), session);
    QSignalSpy failures(&state, &PrinterStationsSectionState::failed);
    EXPECT_FALSE(await(state.loadCategories()));  // nobody signed in
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0][0].toString(), QStringLiteral("printer_categories_load_error"));

    signInWithShop(QStringLiteral("b1"));
    const docdb::Map shop{{QStringLiteral("id"), QStringLiteral("b1")}};
    // The two categories differ in the shop id inside "boutique". The user belongs to b1, so c1 is
    // returned and c2, of shop b2, is not.
    await(world.db().doc(QStringLiteral("categories/c1")).set(docdb::Map{{QStringLiteral("nom"), QStringLiteral("Grillades")}, {QStringLiteral("boutique"), shop}}));
    await(world.db().doc(QStringLiteral("categories/c2")).set(docdb::Map{{QStringLiteral("nom"), QStringLiteral("Boissons")}, {QStringLiteral("boutique"), docdb::Map{{QStringLiteral("id"), QStringLiteral("b2")}}}}));
    const auto categories = await(state.loadCategories());
    ASSERT_TRUE(categories);
    ASSERT_EQ(categories->size(), 1);
    EXPECT_EQ(categories->first().nom, QStringLiteral("Grillades"));
}

}  // namespace
