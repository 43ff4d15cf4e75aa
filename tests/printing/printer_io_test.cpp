/*
 * Sends tickets through PrinterIo to a fake transport and checks what reached each address, then
 * covers saving and removing the stations of discovered devices. printEscPosBytes takes the given
 * station, or the till's from the store when none is given, connects first if it is Bluetooth,
 * writes the bytes in chunks and reports a PrintOutcome. The fake records connections, chunks and
 * their order by address, and can be told to refuse or fail. Tickets for one device have to run
 * one after the other, while different devices may print at the same time.
 */
#include "fake_printer_transport.h"
#include "foundation/local_keys.h"
#include "printing/printer_config_store.h"
#include "printing/printer_devices.h"
#include "printing/printer_io.h"
#include "test_util.h"
#include "test_world.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

namespace {


// Leaves the connection type at its default, Bluetooth. A test for another kind has to set both
// the type and an address that fits it.
PrinterStation bleStation(const QString& id, PrinterRole role = PrinterRole::caisse) {
    PrinterStation s;
    s.id = id;
    s.role = role;
    s.name = id;
    s.address = QStringLiteral("BT-") + id;
    return s;
}

class PrinterIoTest : public ::testing::Test {
protected:
    // Lists the chunk sizes in the order they were written. An address that received nothing gives
    // an empty list.
    QList<int> sizes(const QString& address) const {
        QList<int> out;
        for (const QByteArray& c : fake->chunks.value(address)) out << int(c.size());
        return out;
    }
    TestWorld world;
    // The fixture keeps its own pointer to the transport that PrinterDevices uses, so tests can
    // set failures and read the records. It is declared before printers because members are
    // initialised in that order.
    std::shared_ptr<FakePrinterTransport> fake = std::make_shared<FakePrinterTransport>();
    PrinterDevices printers{fake};
};

// 1300 bytes make 512 + 512 + 276. Exactly 512 bytes must give one chunk with no empty one behind
// it, and an empty ticket writes nothing but still counts as sent.
TEST_F(PrinterIoTest, TicketsGoIn512ByteChunks) {
    const PrinterStation s = bleStation(QStringLiteral("a"));
    EXPECT_EQ(await(PrinterIo::printEscPosBytes(printers, PrinterConfigStore(TestWorld::kv()), QByteArray(1300, 'x'), s)), PrintOutcome::sent);
    EXPECT_EQ(sizes(s.address), (QList<int>{512, 512, 276}));
    // The fake adds up chunks across tickets, so the record is emptied before the next size is
    // checked.
    fake->chunks.clear();
    EXPECT_EQ(await(PrinterIo::printEscPosBytes(printers, PrinterConfigStore(TestWorld::kv()), QByteArray(512, 'y'), s)), PrintOutcome::sent);
    EXPECT_EQ(sizes(s.address), QList<int>{512});
    fake->chunks.clear();
    fake->connects.clear();
    EXPECT_EQ(await(PrinterIo::printEscPosBytes(printers, PrinterConfigStore(TestWorld::kv()), QByteArray(), s)), PrintOutcome::sent);
    EXPECT_TRUE(fake->chunks.isEmpty());
    EXPECT_EQ(fake->connects, QStringList{s.address});  // still connected first
}

// Two rounds are needed: a Bluetooth connection kept open after the first ticket would show up
// here as one connect instead of two.
TEST_F(PrinterIoTest, BluetoothConnectsBeforeEveryTicketOthersNever) {
    PrinterStation usb = bleStation(QStringLiteral("u"));
    usb.connectionType = ConnectionType::USB;
    usb.address = QStringLiteral("0416:5011");
    PrinterStation net = bleStation(QStringLiteral("n"));
    net.connectionType = ConnectionType::NET;
    net.address = QStringLiteral("127.0.0.1:9100");
    const PrinterStation ble = bleStation(QStringLiteral("b"));
    for (int i = 0; i < 2; ++i)
        for (const PrinterStation& s : {usb, net, ble}) EXPECT_EQ(await(PrinterIo::printEscPosBytes(printers, PrinterConfigStore(TestWorld::kv()), "ab", s)), PrintOutcome::sent);
    EXPECT_EQ(fake->connects, (QStringList{ble.address, ble.address}));
    EXPECT_EQ(fake->received(usb.address), QByteArray("abab"));
}

// Walks one ticket through each outcome in the order the steps can fail: no station, no
// connection, a failed write, and success.
TEST_F(PrinterIoTest, OutcomesTellWhetherTheTicketArrivedWhole) {
    EXPECT_EQ(await(PrinterIo::printEscPosBytes(printers, PrinterConfigStore(TestWorld::kv()), "x")), PrintOutcome::noStation);
    // Without a station the transport is not written to at all.
    EXPECT_TRUE(fake->order.isEmpty());
    const PrinterStation s = bleStation(QStringLiteral("c"));
    PrinterConfigStore(TestWorld::kv()).saveStation(s);
    fake->refuseConnect.insert(s.address);
    EXPECT_EQ(await(PrinterIo::printEscPosBytes(printers, PrinterConfigStore(TestWorld::kv()), "x")), PrintOutcome::notConnected);
    fake->refuseConnect.clear();
    fake->failWrites.insert(s.address);
    EXPECT_EQ(await(PrinterIo::printEscPosBytes(printers, PrinterConfigStore(TestWorld::kv()), "x")), PrintOutcome::failed);
    // The single entry also shows that the refused connection before it was not finished, since
    // there was nothing open to close.
    EXPECT_EQ(fake->finished, QStringList{s.address});  // closed after the failure too
    fake->failWrites.clear();
    EXPECT_EQ(await(PrinterIo::printEscPosBytes(printers, PrinterConfigStore(TestWorld::kv()), "x")), PrintOutcome::sent);  // the caisse station by default
    // A single "x" arrived: neither the refused ticket nor the failed one left bytes behind or was
    // sent again later.
    EXPECT_EQ(fake->received(s.address), QByteArray("x"));
}

// Suspends until the event loop has run a zero-length timer, which gives other pending coroutines
// a chance to go on.
QCoro::Task<void> tick() {
    QTimer t;
    t.setSingleShot(true);
    t.start(0);
    auto waiting = qCoro(t).waitForTimeout();
    co_await waiting;
}

// Two tickets for one device and one for another are started together. The first device must get
// all of A before any of B, without holding up the second device.
TEST_F(PrinterIoTest, TwoTicketsStartedTogetherOnOneDeviceArriveWhole) {
    const PrinterStation s = bleStation(QStringLiteral("q"));
    const PrinterStation other = bleStation(QStringLiteral("r"));
    // Each write yields to the event loop, so that unqueued tickets would interleave.
    fake->beforeWrite = [](const PrinterDevice&, const QByteArray&) { return tick(); };
    std::vector<PrintOutcome> outcomes;
    // Bytes and station are taken by value so that they live in the coroutine's own frame. A
    // reference to a temporary such as QByteArray(1100, 'A') would dangle after the first
    // suspension. The lambda itself must also outlive its tasks, which it does because they are
    // awaited below.
    auto run = [&](QByteArray bytes, PrinterStation st) -> QCoro::Task<void> {
        auto t = PrinterIo::printEscPosBytes(printers, PrinterConfigStore(TestWorld::kv()), bytes, st);
        outcomes.push_back(co_await t);
    };
    // A QCoro task starts running when it is called, so all three tickets are under way before the
    // first await.
    auto a = run(QByteArray(1100, 'A'), s);
    auto b = run(QByteArray(700, 'B'), s);
    auto c = run(QByteArray(600, 'C'), other);
    await(std::move(a));
    await(std::move(b));
    await(std::move(c));
    EXPECT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(fake->received(s.address), QByteArray(1100, 'A') + QByteArray(700, 'B'));
    EXPECT_EQ(fake->received(other.address), QByteArray(600, 'C'));
    // The other device printed while the first was busy.
    const qsizetype firstOther = fake->order.indexOf(other.address);
    // The other device's first write comes before the last write to the busy one, which shows that
    // the queue is kept for each device and not for all of them together.
    EXPECT_LT(firstOther, fake->order.lastIndexOf(s.address));
}

// Follows the id and name a station gets from a device, and what is kept when a device is saved a
// second time.
TEST_F(PrinterIoTest, SavingDiscoveredDevices) {
    PrinterDevice dev{QStringLiteral("AA:BB"), QString(), ConnectionType::BLE, {}, {}};
    // The device has no name, so a default one is used. The id is made of the role and the
    // address.
    const PrinterStation first = PrinterIo::savePrinterToLocal(PrinterConfigStore(TestWorld::kv()), world.clock, dev, QStringLiteral("80"));
    EXPECT_EQ(first.name, QStringLiteral("Imprimante caisse"));
    EXPECT_EQ(first.id, QStringLiteral("caisse_AA:BB"));
    PrinterDevice other{QStringLiteral("CC:DD"), QStringLiteral("P2"), ConnectionType::BLE, {}, {}};
    // The new till printer takes over the id "caisse_AA:BB" although its own address is CC:DD. An
    // id therefore says which station it is, not which address it has now.
    EXPECT_EQ(PrinterIo::savePrinterToLocal(PrinterConfigStore(TestWorld::kv()), world.clock, other, QStringLiteral("58")).id, first.id);  // replaces it
    EXPECT_EQ(PrinterConfigStore(TestWorld::kv()).forRole(PrinterRole::caisse).size(), 1);

    const PrinterStation k = PrinterIo::savePrinterStationFromDevice(PrinterConfigStore(TestWorld::kv()), world.clock, std::nullopt, dev, QStringLiteral("58"), PrinterRole::cuisine);
    // With neither a typed label nor a device name, the station is named after its role.
    EXPECT_EQ(k.name, PrinterRoles::label(PrinterRole::cuisine));
    PrinterIo::savePrinterStationFromDevice(PrinterConfigStore(TestWorld::kv()), world.clock, QStringLiteral("Grill"), dev, QStringLiteral("80"), PrinterRole::cuisine);
    // Same device and same role, so the station is replaced and not doubled. The till station at
    // that same address is a separate entry.
    ASSERT_EQ(PrinterConfigStore(TestWorld::kv()).forRole(PrinterRole::cuisine).size(), 1);
    EXPECT_EQ(PrinterConfigStore(TestWorld::kv()).forRole(PrinterRole::cuisine).first().customLabel, QStringLiteral("Grill"));
    // The same printer chosen again keeps the code page set on its station.
    PrinterStation grill = PrinterConfigStore(TestWorld::kv()).forRole(PrinterRole::cuisine).first();
    grill.codePage = EscPos::CodePage::wpc1252;
    PrinterConfigStore(TestWorld::kv()).updateStation(grill);
    PrinterIo::savePrinterStationFromDevice(PrinterConfigStore(TestWorld::kv()), world.clock, QStringLiteral("Grill"), dev, QStringLiteral("80"), PrinterRole::cuisine);
    EXPECT_EQ(PrinterConfigStore(TestWorld::kv()).forRole(PrinterRole::cuisine).first().codePage, EscPos::CodePage::wpc1252);

    PrinterDevice usb{QStringLiteral("ignored"), QStringLiteral("POS"), ConnectionType::USB, QStringLiteral("0416"), QStringLiteral("5011")};
    const PrinterStation u = PrinterIo::savePrinterStationFromDevice(PrinterConfigStore(TestWorld::kv()), world.clock, std::nullopt, usb, QStringLiteral("58"), PrinterRole::bar);
    // For USB the address is put together from the vendor and product ids, and the address carried
    // by the device is not used.
    EXPECT_EQ(u.address, QStringLiteral("0416:5011"));
    EXPECT_EQ(u.usbProductId, QStringLiteral("5011"));
}

// Stations are matched by address and role together. The kitchen station shares the address of c1
// and must outlive its removal.
TEST_F(PrinterIoTest, RemovingATillPrinterRemovesOnlyItsCaisseStationsAndWithTheLastTheLegacyKey) {
    PrinterConfigStore(TestWorld::kv()).saveStation(bleStation(QStringLiteral("c1")));
    PrinterConfigStore(TestWorld::kv()).saveStation(bleStation(QStringLiteral("c2")));
    PrinterStation kitchenAtC1 = bleStation(QStringLiteral("k"), PrinterRole::cuisine);
    kitchenAtC1.address = QStringLiteral("BT-c1");
    PrinterConfigStore(TestWorld::kv()).saveStation(kitchenAtC1);
    const auto device = [](const QString& id) {
        return PrinterDevice{QStringLiteral("BT-") + id, id, ConnectionType::BLE, std::nullopt, std::nullopt};
    };
    // An address that no till station has removes nothing and is not an error.
    PrinterIo::removePrinterToLocal(PrinterConfigStore(TestWorld::kv()), device(QStringLiteral("other")));
    EXPECT_EQ(PrinterConfigStore(TestWorld::kv()).forRole(PrinterRole::caisse).size(), 2);
    PrinterIo::removePrinterToLocal(PrinterConfigStore(TestWorld::kv()), device(QStringLiteral("c1")));
    ASSERT_EQ(PrinterConfigStore(TestWorld::kv()).forRole(PrinterRole::caisse).size(), 1);
    EXPECT_EQ(PrinterConfigStore(TestWorld::kv()).forRole(PrinterRole::caisse).first().id, QStringLiteral("c2"));
    // c2 is still a till station, so the legacy key has to stay for now.
    EXPECT_TRUE(world.kv().hasData(LocalKeys::printer));
    PrinterIo::removePrinterToLocal(PrinterConfigStore(TestWorld::kv()), device(QStringLiteral("c2")));
    EXPECT_FALSE(PrinterConfigStore(TestWorld::kv()).hasRole(PrinterRole::caisse));
    EXPECT_FALSE(world.kv().hasData(LocalKeys::printer));
    EXPECT_EQ(PrinterConfigStore(TestWorld::kv()).getAll().size(), 1);  // the kitchen station stays
}

TEST_F(PrinterIoTest, CurrentPrinterFromTheLegacyKeyWhenNoStation) {
    // The list is there but empty, so the printer found can come from the legacy key alone.
    world.kv().write(LocalKeys::printerStations, docdb::Array{});
    world.kv().write(LocalKeys::printer, QStringLiteral(R"({"adresse":"AA","name":"P","type":"80","connectionType":"BLE"})"));
    const std::optional<PrinterDevice> d = PrinterIo::getCurrentPrinter(PrinterConfigStore(TestWorld::kv()));
    ASSERT_TRUE(d);
    // The legacy "type" ends up in productId, which is where paperSizeFromPrinter looks for the
    // paper of a Bluetooth device.
    EXPECT_EQ(d->productId, QStringLiteral("80"));
    EXPECT_EQ(paperSizeFromPrinter(*d), PaperSize::mm80);
    // The value true says that a till printer exists but describes no device, so there is nothing
    // to return.
    world.kv().write(LocalKeys::printer, true);
    EXPECT_FALSE(PrinterIo::getCurrentPrinter(PrinterConfigStore(TestWorld::kv())));
}

}  // namespace
