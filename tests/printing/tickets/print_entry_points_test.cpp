/*
 * Checks which printers get a receipt or a kitchen ticket for an order, what the ticket says and
 * what is recorded afterwards. The printing tests save stations in the key-value store, store an
 * order, call a print entry point and read what the fake transport took. The kitchen ledger links
 * successive prints of one order: a second print carries only what the first did not record.
 * Stations and orders therefore have to be stored before the call. The last test covers the stored
 * print switches alone.
 */
#include "fake_printer_transport.h"
#include "foundation/local_keys.h"
#include "printing/printer_auto_print_settings.h"
#include "printing/printer_config_store.h"
#include "printing/tickets/auto_print_service.h"
#include "printing/tickets/kitchen_ledger.h"
#include "printing/tickets/print_entry_points.h"
#include "ticket_fixtures.h"
#include "support/wait_until.h"

namespace {

using PrintEntryPoints::printPOSReceipt;

// The fake transport keeps what it took under the address, so received("k") reads what went to
// BT-k. With cats left empty the station is not limited to one category: tests that do so still
// get the dish of category A.
PrinterStation station(const QString& id, PrinterRole role, QStringList cats = {}) {
    PrinterStation s;
    s.id = id;
    s.role = role;
    s.name = id;
    s.address = QStringLiteral("BT-") + id;
    s.paperSize = QStringLiteral("80");
    s.categoryIds = cats;
    return s;
}

class PrintEntryPointsTest : public TicketTest {
protected:
    LogPrintFeedback logFeedback;
    // The fake exists when this body runs although it is declared further down, since default
    // member initialisers run first.
    PrintEntryPointsTest() {
        storeShop(QStringLiteral("Restauration"));
        printers = PrinterDevices(fake);
    }
    // passage_cuisine is what makes a line a kitchen line; one built with line() alone gets no
    // kitchen ticket.
    docdb::Map dish(const QString& nom, qint64 q, const QString& category) const {
        return line(nom, q, 10000, {{QStringLiteral("passage_cuisine"), true},
                                   {QStringLiteral("categorie"), docdb::Map{{QStringLiteral("id"), category}}}});
    }
    // Stored, so that the entry points find it again by its number.
    Commande saved(const docdb::Array& lignes, const QString& numero = QStringLiteral("CMD-0042")) {
        Commande c = order(lignes, {{QStringLiteral("numero_commande"), numero}, {QStringLiteral("montant_total"), 30000}});
        docdb::Map m = c.toJson();
        await(world.db().doc(QStringLiteral("commandes/") + c.id).set(m));
        return c;
    }
    // The default argument is evaluated at the call, so settlePosted() gets the line of the test
    // that called.
    void settle(std::source_location at = std::source_location::current()) { settlePosted(at); }
    // Ledger entries may still be on their way when a print returns, so posted work is settled
    // before counting.
    int ledgerSize() {
        settle();
        return int(await(world.db().collection(KitchenLedger::collection).get()).docs().size());
    }
    QString received(const QString& id) {
        return text(fake->received(QStringLiteral("BT-") + id), PaperSize::mm80);
    }
    std::shared_ptr<FakePrinterTransport> fake = std::make_shared<FakePrinterTransport>();
};

// The caisse station is saved, so the silence can only come from the order not being stored.
TEST_F(PrintEntryPointsTest, AnOrderNoLongerStoredPrintsNothing) {
    PrinterConfigStore(TestWorld::kv()).saveStation(station(QStringLiteral("c"), PrinterRole::caisse));
    await(printPOSReceipt(sources(), order({dish(QStringLiteral("Riz"), 1, QStringLiteral("A"))})));
    EXPECT_TRUE(fake->order.isEmpty());
}

TEST_F(PrintEntryPointsTest, KitchenTicketsGoByCategoryAndCarryOnlyWhatIsNew) {
    PrinterConfigStore(TestWorld::kv()).saveStation(station(QStringLiteral("k"), PrinterRole::cuisine, {QStringLiteral("A")}));
    PrinterConfigStore(TestWorld::kv()).saveStation(station(QStringLiteral("b"), PrinterRole::bar, {QStringLiteral("B")}));
    Commande c = saved({dish(QStringLiteral("Poulet"), 2, QStringLiteral("A")), dish(QStringLiteral("Bissap"), 1, QStringLiteral("B"))});
    await(printPOSReceipt(sources(), c, true));
    EXPECT_TRUE(received(QStringLiteral("k")).contains(QStringLiteral("Poulet x 2")));
    EXPECT_FALSE(received(QStringLiteral("k")).contains(QStringLiteral("Bissap")));
    EXPECT_TRUE(received(QStringLiteral("b")).contains(QStringLiteral("Bissap x 1")));
    EXPECT_EQ(ledgerSize(), 2);

    // The dish goes from 2 to 5, so the next ticket must say 3, the difference from what is
    // already recorded. The order is stored again because the print looks up the stored one.
    c.lignes[0].mapRef().insert(QStringLiteral("quantite"), 5);
    await(world.db().doc(QStringLiteral("commandes/") + c.id).set(c.toJson()));
    fake->chunks.clear();
    await(printPOSReceipt(sources(), c, true));
    EXPECT_TRUE(received(QStringLiteral("k")).contains(QStringLiteral("Poulet x 3")));
    EXPECT_TRUE(fake->chunks.value(QStringLiteral("BT-b")).isEmpty());  // nothing new for the bar
    fake->chunks.clear();
    await(printPOSReceipt(sources(), c, true));
    EXPECT_TRUE(fake->chunks.isEmpty());
}

TEST_F(PrintEntryPointsTest, OnlyStationsThatTookTheirTicketGetTheirLinesRecorded) {
    PrinterConfigStore(TestWorld::kv()).saveStation(station(QStringLiteral("k"), PrinterRole::cuisine, {QStringLiteral("A")}));
    PrinterConfigStore(TestWorld::kv()).saveStation(station(QStringLiteral("b"), PrinterRole::bar, {QStringLiteral("B")}));
    // The bar refuses the connection, so only the kitchen's line is recorded. Recording the bar's
    // line as well would lose the drink, as the next print would take it for sent.
    fake->refuseConnect.insert(QStringLiteral("BT-b"));
    const Commande c = saved({dish(QStringLiteral("Poulet"), 2, QStringLiteral("A")), dish(QStringLiteral("Bissap"), 1, QStringLiteral("B"))});
    await(printPOSReceipt(sources(), c, true));
    EXPECT_EQ(ledgerSize(), 1);
    fake->refuseConnect.clear();
    fake->chunks.clear();
    await(printPOSReceipt(sources(), c, true));
    EXPECT_TRUE(received(QStringLiteral("b")).contains(QStringLiteral("Bissap x 1")));  // sent again, now taken
    EXPECT_TRUE(fake->chunks.value(QStringLiteral("BT-k")).isEmpty());
}

TEST_F(PrintEntryPointsTest, WithoutKitchenStationsTheCaissePrintsTheKitchenFormAndWithoutAnyNothingIsRecorded) {
    const Commande c = saved({dish(QStringLiteral("Poulet"), 2, QStringLiteral("A"))});
    await(printPOSReceipt(sources(), c, true));
    EXPECT_TRUE(fake->order.isEmpty());
    EXPECT_EQ(ledgerSize(), 0);  // the next print carries the lines again
    PrinterConfigStore(TestWorld::kv()).saveStation(station(QStringLiteral("c"), PrinterRole::caisse));
    await(printPOSReceipt(sources(), c, true));
    EXPECT_TRUE(received(QStringLiteral("c")).contains(QStringLiteral("TICKET DE CUISINE")));
    EXPECT_EQ(ledgerSize(), 1);
}

TEST_F(PrintEntryPointsTest, RetailShopsAndOrdersWithoutKitchenLinesGetNoKitchenTicket) {
    PrinterConfigStore(TestWorld::kv()).saveStation(station(QStringLiteral("k"), PrinterRole::cuisine));
    // No passage_cuisine on this line, so even a restaurant prints no kitchen ticket for it.
    const Commande plain = saved({line(QStringLiteral("Eau"), 1, 1000)});
    await(printPOSReceipt(sources(), plain, true));
    // The other way round: a kitchen dish, but in a retail shop. The second order has its own
    // number, so that the lookup cannot return the first.
    storeShop(QStringLiteral("Commerce générale"));
    const Commande retail = saved({dish(QStringLiteral("Poulet"), 1, QStringLiteral("A"))}, QStringLiteral("CMD-0043"));
    await(printPOSReceipt(sources(), retail, true));
    EXPECT_TRUE(fake->order.isEmpty());
    EXPECT_EQ(ledgerSize(), 0);
}

TEST_F(PrintEntryPointsTest, AnAutomaticAndAManualKitchenPrintStartedTogetherSendEachLineOnce) {
    PrinterConfigStore(TestWorld::kv()).saveStation(station(QStringLiteral("k"), PrinterRole::cuisine));
    const Commande c = saved({dish(QStringLiteral("Poulet"), 2, QStringLiteral("A"))});
    // Both prints are started before either is awaited, so they overlap. Awaited one after the
    // other, the second would find the line already recorded and the test would miss the case it
    // is for.
    auto automatic = AutoPrintService::printKitchenOnDraft(sources(), c.boutique, c);
    auto manual = printPOSReceipt(sources(), c, true);
    await(std::move(automatic));
    await(std::move(manual));
    // Counted, since contains() would pass just as well with the line printed twice. The text
    // looked for is plain ASCII, so Latin-1 decoding is enough.
    EXPECT_EQ(QString::fromLatin1(fake->received(QStringLiteral("BT-k"))).count(QStringLiteral("Poulet x 2")), 1);
    EXPECT_EQ(ledgerSize(), 1);
}

TEST_F(PrintEntryPointsTest, TheReceiptGoesToTheCaisseStationAtItsWidth) {
    PrinterStation c58 = station(QStringLiteral("c"), PrinterRole::caisse);
    c58.paperSize = QStringLiteral("58");
    PrinterConfigStore(TestWorld::kv()).saveStation(c58);
    const Commande c = saved({line(QStringLiteral("Eau"), 1, 1000)});
    await(printPOSReceipt(sources(), c));
    const QByteArray bytes = fake->received(QStringLiteral("BT-c"));
    // 58 mm paper has 32 columns here. This check alone would also pass on the end of a longer
    // rule, such as one of 48 dashes, so the next one forbids a run of 33.
    EXPECT_TRUE(bytes.contains(QByteArray(32, '-') + "\n"));
    EXPECT_FALSE(bytes.contains(QByteArray(33, '-')));
}

TEST_F(PrintEntryPointsTest, AutoPrintRules) {
    PrinterConfigStore(TestWorld::kv()).saveStation(station(QStringLiteral("k"), PrinterRole::cuisine));
    const Commande c = saved({dish(QStringLiteral("Poulet"), 2, QStringLiteral("A"))});
    const PrinterAutoPrintSettings defaults;
    EXPECT_TRUE(defaults.showPrintDialogAfterSale);
    await(AutoPrintService::printAfterSale(sources(), logFeedback, c.boutique, c, defaults));
    EXPECT_TRUE(received(QStringLiteral("k")).contains(QStringLiteral("TICKET DE CUISINE")));
    EXPECT_EQ(fake->chunks.size(), 1);  // no receipt: the kitchen printer only took its ticket

    PrinterConfigStore(TestWorld::kv()).removeStation(QStringLiteral("k"));
    fake->chunks.clear();
    PrinterAutoPrintSettings receipt;
    receipt.autoPrintCaisse = true;
    receipt.autoPrintKitchen = false;
    await(AutoPrintService::printAfterSale(sources(), logFeedback, c.boutique, c, receipt));  // no caisse printer: nothing
    EXPECT_TRUE(fake->chunks.isEmpty());
}

TEST_F(PrintEntryPointsTest, StoredSwitchesReadStrictly) {
    auto& kv = world.kv();
    kv.write(LocalKeys::printerAutoPrintSettings, QStringLiteral(R"({"autoPrintCaisse":true,"autoPrintKitchen":false})"));
    PrinterAutoPrintSettings s = PrinterAutoPrintSettings::load(TestWorld::kv());
    EXPECT_TRUE(s.autoPrintCaisse);
    EXPECT_FALSE(s.autoPrintKitchen);
    EXPECT_FALSE(s.autoPrintCargo);  // missing: its default
    // A text where a boolean belongs spoils the whole object, not just its own switch:
    // autoPrintKitchen is a proper false here and still goes back to its default of true.
    kv.write(LocalKeys::printerAutoPrintSettings, docdb::Map{{QStringLiteral("autoPrintCaisse"), QStringLiteral("true")},
                                                             {QStringLiteral("autoPrintKitchen"), false}});
    EXPECT_EQ(PrinterAutoPrintSettings::load(TestWorld::kv()), PrinterAutoPrintSettings());  // a text: all six defaults
    s.autoPrintCargo = true;
    s.save(TestWorld::kv());
    EXPECT_EQ(PrinterAutoPrintSettings::load(TestWorld::kv()), s);
    // The keys are compared in order as well as by name, so a renamed, missing or moved key fails.
    EXPECT_EQ(s.toJson().keys(), (QStringList{"autoPrintCaisse", "autoPrintKitchen", "autoPrintLivraison", "autoPrintCargo",
                                              "showPrintDialogAfterSale", "printKitchenOnDraftSave"}));
}

}  // namespace
