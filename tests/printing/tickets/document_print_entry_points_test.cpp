/*
 * Runs the print entry points from a saved station, or a terminal's built-in printer, down to the
 * bytes that reach a recording fake. Document tickets report their progress through the feedback
 * object, while receipts return a PrintOutcome and leave the feedback alone; the tests hold both
 * habits. Expected bytes are built by calling the ticket builders directly with the same data and
 * paper size, so these tests check routing, width and messages rather than layout. Stations, fault
 * switches and recorded chunks persist within a test, so the order of steps matters and the
 * records are cleared between prints.
 */
#include "fake_printer_transport.h"
#include "printing/printer_auto_print_settings.h"
#include "printing/printer_config_store.h"
#include "printing/tickets/auto_print_service.h"
#include "printing/tickets/document_print_entry_points.h"
#include "printing/tickets/document_tickets.h"
#include "printing/tickets/receipt_ticket.h"
#include "terminal_fakes.h"
#include "ticket_fixtures.h"

namespace {

using namespace DocumentPrintEntryPoints;

const QString k(const char* s) { return QString::fromUtf8(s); }

// The id, role and address stay fixed while paper and connection vary. The fakes' fault sets and
// received() use the same DEV-c address, so a change here must be made there too.
PrinterStation caisse(const QString& paper = k("80"), ConnectionType type = ConnectionType::BLE) {
    PrinterStation s;
    s.id = k("c");
    s.role = PrinterRole::caisse;
    s.name = k("Caisse");
    s.address = k("DEV-c");
    s.paperSize = paper;
    s.connectionType = type;
    return s;
}

class DocumentPrintTest : public TicketTest {
protected:
    // The fakes are declared further down but are ready here, since default member initialisers
    // run before the constructor body. Every transport is replaced, so no test in this class
    // reaches a device.
    DocumentPrintTest() {
        printers = PrinterDevices(fake, sunmi, std::make_shared<MethodChannelNyxPrinter>(channel));
        // The device kind is global rather than part of the fixture; left set, it would send later
        // tests to a terminal printer instead of their station.
        world.atEnd([] { TerminalPrinters::setDeviceKind(std::nullopt); });
    }
    // One line of 2 x 30000 gives the 60000 repeated in the three totals.
    Commande note() const {
        return order({line(k("Pagne wax"), 2, 30000)},
                     {{k("montant_total"), 60000}, {k("montant_ttc"), 60000}, {k("montant_ht"), 60000},
                      {k("client"), docdb::Map{{k("nom"), k("Fatoumata Diallo")}}}});
    }
    // Payments of 30000 and 20000 add up to the 50000 paid of 100000, leaving 50000 on credit. The
    // amounts differ, so a receipt for the wrong payment would have different bytes.
    Commande paidTwice() const {
        docdb::Array paiements{docdb::Map{{k("montant"), 30000}, {k("methode"), k("Espèces")}},
                               docdb::Map{{k("montant"), 20000}, {k("methode"), k("Espèces")}}};
        return order({line(k("Ciment"), 2, 50000)},
                     {{k("montant_total"), 100000}, {k("montant_ttc"), 100000}, {k("montant_ht"), 100000},
                      {k("montant_payer"), 50000}, {k("credit"), 50000}, {k("montant_rembourse_sav"), 20000},
                      {k("paiements"), paiements}});
    }
    // The balance after the deposit equals its amount, 5000, as for an account that started at
    // zero.
    MouvementCompteClient depot() const {
        return MouvementCompteClient::fromJson(k("ab12-cd34"), docdb::Map{{k("type"), k("depot")}, {k("montant"), 5000},
                                                                           {k("solde_apres"), 5000},
                                                                           {k("date"), QDateTime(QDate(2026, 1, 20), QTime(9, 0))}}, world.clock);
    }
    QByteArray received() const { return fake->received(k("DEV-c")); }

    std::shared_ptr<FakePrinterTransport> fake = std::make_shared<FakePrinterTransport>();
    std::shared_ptr<RecordingFeedback> feedback = std::make_shared<RecordingFeedback>();
    std::shared_ptr<RecordingNyxChannel> channel = std::make_shared<RecordingNyxChannel>();
    std::shared_ptr<RecordingSunmi> sunmi = std::make_shared<RecordingSunmi>();
};

// Walks one note through each outcome in turn: no station, connection refused, write failed,
// printed. Each fault is lifted before the next is set, and the events are cleared so that each
// list belongs to one attempt.
TEST_F(DocumentPrintTest, DocumentTicketsSayWhatBecameOfThem) {
    await(printBonLivraisonThermal(sources(), *feedback, note()));
    EXPECT_EQ(feedback->events, QStringList{k("error: Aucune imprimante configuree")});  // and no wait dialog

    PrinterConfigStore(TestWorld::kv()).saveStation(caisse());
    fake->refuseConnect.insert(k("DEV-c"));
    feedback->events.clear();
    await(printBonLivraisonThermal(sources(), *feedback, note()));
    // A single event means the wait dialog opens only after the connection is made; a refused
    // connection therefore has nothing to close.
    EXPECT_EQ(feedback->events, QStringList{k("error: Impossible de se connecter a l'imprimante")});

    fake->refuseConnect.clear();
    fake->failWrites.insert(k("DEV-c"));
    feedback->events.clear();
    await(printBonLivraisonThermal(sources(), *feedback, note()));
    ASSERT_EQ(feedback->events.size(), 3);
    // The dialog must be closed before the error is shown, or the user would be left behind a wait
    // that never ends.
    EXPECT_EQ(feedback->events[1], k("close"));
    EXPECT_TRUE(feedback->events[2].startsWith(k("error: Erreur lors de l'impression: "))) << feedback->events[2].toStdString();

    fake->failWrites.clear();
    feedback->events.clear();
    await(printBonLivraisonThermal(sources(), *feedback, note()));
    EXPECT_EQ(feedback->events, (QStringList{k("wait"), k("close"), k("success: Bon de livraison imprime avec succes")}));
    // The chunks were not cleared since the start, so equality also requires the failed attempts
    // to have left no bytes behind.
    EXPECT_EQ(received(), await(DocumentTickets::createBonLivraisonReceip(sources(), note(), PaperSize::mm80)));  // laid out for 80 mm
}

TEST_F(DocumentPrintTest, EachDocumentTicketPrintsItsOwnBytesAtTheStationWidth) {
    // A 58 mm USB station differs from the helper's defaults in both respects, so a width fixed at
    // 80 mm would show up as different bytes.
    PrinterConfigStore(TestWorld::kv()).saveStation(caisse(k("58"), ConnectionType::USB));
    PurchaseOrderTicket bc;
    bc.numero = k("BC-1");
    bc.statut = k("Valide");
    bc.boutique = shopMap(shopType);
    bc.date = QDateTime(QDate(2026, 1, 12), QTime(9, 0));
    bc.utilisateur = k("Awa");
    bc.fournisseur = k("Bah");
    await(printBonCommandeThermal(sources(), *feedback, bc));
    EXPECT_EQ(received(), await(DocumentTickets::createBonCommandeReceip(sources(), bc, PaperSize::mm58)));
    // Received bytes add up for an address; without this the second comparison would see the
    // purchase order as well.
    fake->chunks.clear();
    await(printBonExpeditionCargo(sources(), *feedback, note()));
    EXPECT_EQ(received(), await(DocumentTickets::createBonExpeditionReceip(world.db(), world.guard(), note(), PaperSize::mm58)));
    EXPECT_EQ(feedback->events.filter(k("success")),
              (QStringList{k("success: Bon de commande imprime avec succes"), k("success: Bon d'expedition imprime avec succes")}));
}

TEST_F(DocumentPrintTest, OnANyxTerminalTheShippingNoteIsOneLine) {
    // No station is saved in this test: the terminal kind alone must be enough to find a printer.
    TerminalPrinters::setDeviceKind(TerminalPrinters::Kind::nyx);
    await(printBonExpeditionCargo(sources(), *feedback, note()));
    EXPECT_EQ(channel->texts(), QStringList{k("Bon expedition cargo - CMD-0042")});
    EXPECT_EQ(channel->calls.size(), 1);
    // The built-in printer replaces the station transport rather than adding to it, so nothing may
    // be recorded there.
    EXPECT_TRUE(fake->order.isEmpty());
    EXPECT_EQ(feedback->events.last(), k("success: Bon d'expedition imprime avec succes"));
}

TEST_F(DocumentPrintTest, ReceiptsTellTheirCallerWhetherTheyWereSent) {
    const Commande c = paidTwice();
    // The second payment goes with index 1, counted from zero; the expected ticket below is built
    // from the same pair.
    const docdb::Map second = c.paiements[1].toMap();
    EXPECT_EQ(await(printPaymentReceipt(sources(), c, second, 1)), PrintOutcome::noStation);
    PrinterConfigStore(TestWorld::kv()).saveStation(caisse());
    fake->refuseConnect.insert(k("DEV-c"));
    EXPECT_EQ(await(printPaymentReceipt(sources(), c, second, 1)), PrintOutcome::notConnected);
    EXPECT_EQ(await(printCompteClientRecuThermal(sources(), c.boutique, depot())), PrintOutcome::notConnected);
    // Two refused receipts, one for a payment and one for an account, must leave no trace on the
    // transport.
    EXPECT_TRUE(fake->order.isEmpty());
    fake->refuseConnect.clear();
    fake->failWrites.insert(k("DEV-c"));
    EXPECT_EQ(await(printPaymentReceipt(sources(), c, second, 1)), PrintOutcome::failed);
    fake->failWrites.clear();
    EXPECT_EQ(await(printPaymentReceipt(sources(), c, second, 1)), PrintOutcome::sent);
    ReceiptTicket::Options o;
    o.paiement = second;
    o.paymentIndex = 1;
    EXPECT_EQ(received(), await(ReceiptTicket::createReceip(sources(), c, PaperSize::mm80, o)));
    fake->chunks.clear();
    EXPECT_EQ(await(printCompteClientRecuThermal(sources(), c.boutique, depot())), PrintOutcome::sent);
    EXPECT_TRUE(received().contains("RECU DE DEPOT"));
    EXPECT_TRUE(feedback->events.isEmpty());  // receipts show nothing themselves
}

TEST_F(DocumentPrintTest, OnASunmiTerminalTicketsGoToItsPrinterInChunksAt58mm) {
    TerminalPrinters::setDeviceKind(TerminalPrinters::Kind::sunmi);
    const Commande c = paidTwice();
    EXPECT_EQ(await(printPaymentReceipt(sources(), c, c.paiements[0].toMap(), 0)), PrintOutcome::sent);
    // The payment index is left at its default, which must give the same ticket as the index 0
    // passed to the entry point.
    ReceiptTicket::Options o;
    o.paiement = c.paiements[0].toMap();
    const QByteArray expected = await(ReceiptTicket::createReceip(sources(), c, PaperSize::mm58, o));
    // The ticket has to be longer than one chunk, otherwise the 512-byte limit and the joining
    // order would go untested.
    ASSERT_GT(sunmi->chunks.size(), 1);
    QByteArray joined;
    for (const QByteArray& chunk : sunmi->chunks) {
        EXPECT_LE(chunk.size(), 512);
        joined += chunk;
    }
    EXPECT_EQ(joined, expected);
    EXPECT_TRUE(fake->order.isEmpty());
}

TEST_F(DocumentPrintTest, AutoPrintGivesEachBusinessItsOwnNote) {
    PrinterConfigStore(TestWorld::kv()).saveStation(caisse());
    struct Case {
        const char* type;
        bool livraison, cargo;
        const char* expected;  // the title that prints, or nothing
    };
    // Crosses the two kinds of business with the two settings. A note prints only when the setting
    // matches the business: a cargo company with only the delivery setting on prints nothing, and
    // the other way round.
    for (const Case& t : std::vector<Case>{{"Entreprise de livraison", true, false, "BON DE LIVRAISON"},
                                           {"Entreprise de cargo", false, true, "BON D'EXPEDITION CARGO"},
                                           {"Entreprise de cargo", true, false, nullptr},
                                           {"Entreprise de livraison", false, true, nullptr}}) {
        // The stored shop and the Boutique passed to the service are given the same type, so both
        // sources agree whichever is read.
        storeShop(k(t.type));
        // Cleared for each case, so that empty bytes mean this case printed nothing rather than
        // that an earlier one did.
        fake->chunks.clear();
        PrinterAutoPrintSettings s;
        s.autoPrintLivraison = t.livraison;
        s.autoPrintCargo = t.cargo;
        const Commande c = note();
        await(AutoPrintService::printAfterSale(sources(), *feedback, Boutique::fromJson(k("b1"), shopMap(k(t.type))), c, s));
        const QString printed = text(received(), PaperSize::mm80);
        if (t.expected) EXPECT_TRUE(printed.contains(k(t.expected))) << t.type;
        else EXPECT_TRUE(received().isEmpty()) << t.type;
    }
}

}  // namespace
