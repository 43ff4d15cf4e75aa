/*
 * Runs a sale from the cart to tickets on loopback printers: the payment page loads the cart and
 * takes the payment, the checkout saves the order, and AutoPrintService prints it through the real
 * network transport. Each Station starts a virtual printer and saves itself in the printer
 * settings, so stations have to be created before printing. The tickets end up as files in the
 * station's folder, read back as decoded text or raw bytes. They may land after the print call
 * returns, so the tests wait for the printers' counts before reading.
 */
#include "checkout/checkout_save.h"
#include "checkout/checkout_world.h"
#include "foundation/local_keys.h"
#include "foundation/write_guard_service.h"
#include "printing/printer_auto_print_settings.h"
#include "printing/printer_config_store.h"
#include "printing/printer_devices.h"
#include "printing/tickets/auto_print_service.h"
#include "printing/tickets/kitchen_ledger.h"
#include "printing/tickets/print_sources.h"
#include "printing/virtual_printer.h"
#include "support/session_world.h"
#include "checkout/yes_questions.h"
#include "support/test_sale_write.h"
#include "support/render_dir.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using docdb::Array;
using docdb::Map;

// Answers the cheque number question at once with an empty text, so the page never waits for a
// user.
struct SilentPrompts : PaiementPageState::Prompts {
    QCoro::Task<QString> promptOptionalChequeNumber() override { co_return QString(); }
};

// A raw-port printer on loopback with its folder under the renders, as a "NET" station.
struct Station {
    QString folder;
    std::unique_ptr<VirtualPrinter> printer;
    Station(const QString& name, PrinterRole role, QStringList categories, std::optional<EscPos::CodePage> page = std::nullopt) {
        // One folder per test: ctest runs this file's tests side by side, each with a "caisse".
        const char* test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder = renders::renderDir("printing/sale_to_printers") + QLatin1Char('/') + QLatin1String(test) + QLatin1Char('/') + name;
        // Tickets of an earlier run are removed, since the tests read files by number and could
        // take an old one for their own.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        printer = std::make_unique<VirtualPrinter>(folder, 576);
        // EXPECT and not ASSERT: a failing ASSERT returns a value, which a constructor does not
        // allow.
        EXPECT_TRUE(printer->listen(QHostAddress::LocalHost));
        PrinterStation s;
        s.id = name;
        s.role = role;
        s.name = name;
        s.address = printer->stationAddress();
        s.connectionType = ConnectionType::NET;
        s.paperSize = QStringLiteral("80");
        s.categoryIds = categories;
        s.codePage = page;
        PrinterConfigStore(TestWorld::kv()).saveStation(s);
    }
    QString ticket(int n) const { return QString::fromUtf8(file(n, "txt")); }
    QByteArray bytes(int n) const { return file(n, "bin"); }
    QByteArray file(int n, const char* ext) const {
        // The number is padded to four digits: ticket 1 is 0001.txt or 0001.bin. A file that is
        // not there reads as empty, which a check for absent text would accept, so the ticket
        // counts have to be asserted first.
        QFile f(folder + QStringLiteral("/%1.%2").arg(n, 4, 10, QLatin1Char('0')).arg(QLatin1String(ext)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

class SaleToPrintersTest : public ::testing::Test, public CheckoutWorld {
protected:
    LogPrintFeedback logFeedback;
    PrinterDevices printers;  // the real transports: NET to the loopback printers
    PrintSources sources() { return PrintSources{world.db(), TestWorld::kv(), world.clock, QString(), world.guard(), printers, world.http()}; }
    SaleToPrintersTest() {
        useSession(world);
        await(world.db().collection("boutiques").doc("B1").set(
            Map{{"nom", "Le Maquis"}, {"telephone", "+224 620 00 00 09"}, {"caisse", true}, {"type_activite", "Restauration"},
                {"entreprise", Map{{"id", "E1"}}}}));
    }
    static Map dish(const QString& id, const QString& nom, qint64 prix, const QString& categorie) {
        return Map{{"id", id}, {"nom", nom}, {"prix_vente", prix}, {"passage_cuisine", true},
                   {"categorie", Map{{"id", categorie}, {"nom", categorie}}}};
    }
    // The price stands in the product and again in the conditionnement; both come from the one
    // product map, so they agree.
    static Map cartLine(const Map& p, qint64 q) {
        return Map{{"id", p.value("id").toString() + "-l"}, {"produit", p}, {"quantite", q},
                   {"conditionnement", Map{{"prix_vente", p.value("prix_vente")}}}};
    }
    // Waits for the printers to have stored what was sent on loopback.
    void arrive(const std::vector<const Station*>& stations, const std::vector<int>& counts,
                std::source_location at = std::source_location::current()) {
        // counts is matched to stations by position and must be at least as long. The wait ends at
        // that many tickets or more, so a surplus ticket shows only in the exact counts checked
        // afterwards.
        waitOrFail([&] {
            bool all = true;
            for (size_t s = 0; s < stations.size(); ++s) all = all && stations[s]->printer->ticketCount() >= counts[s];
            return all;
        }, "the tickets on the printers", at);
        settlePosted(at);
    }
    // The restaurant as the selling screen holds it.
    Boutique restaurant() { return Boutique::fromJson("B1", await(world.db().collection("boutiques").doc("B1").get()).data()); }
    // Does not settle by itself, so a test that has just printed settles first.
    int ledgerSize() { return int(await(world.db().collection(KitchenLedger::collection).get()).docs().size()); }
};

TEST_F(SaleToPrintersTest, ASavedRestaurantSalePrintsItsReceiptAndEachStationItsOwnKitchenLinesOnce) {
    Station caisse(QStringLiteral("caisse"), PrinterRole::caisse, {});
    Station kitchen(QStringLiteral("cuisine"), PrinterRole::cuisine, {QStringLiteral("A")});
    Station bar(QStringLiteral("bar"), PrinterRole::bar, {QStringLiteral("B")});

    ASSERT_TRUE(await(Caisse::openDailyCashRegister(restaurant(), 0, till())));
    // The cart goes into the local store under the user's key and has to be there before
    // loadData(). 2 x 45 000 + 3 x 10 000 = 120 000, the amount paid in cash below.
    world.kv().write(LocalKeys::panier(user.id),
                     docdb::Value(Array{cartLine(dish("poulet", "Poulet yassa", 45000, "A"), 2),
                                        cartLine(dish("bissap", "Jus de bissap", 10000, "B"), 3)}));
    CheckoutArgs args;
    args.boutique = restaurant();
    PaiementPageState page(world.clock, TestWorld::kv(), world.db(), world.guard(), &world.session(), args, std::make_shared<SilentPrompts>());
    await(page.loadData());
    await(page.choosePaymentMethod(Map{{"nom", "Cash"}}, 120000));
    YesQuestions questions;
    const CheckoutSave::Outcome saved = await(CheckoutSave::saveCommande(page, questions, worldSaleWrite(world)));
    settle();
    // Asserted, because the result is dereferenced right after.
    ASSERT_TRUE(saved.result) << saved.message.toStdString();
    const Map stored = saved.result->value(CheckoutResultKeys::commande).toMap();
    // The order is rebuilt from the map the save returned, so the tickets are printed from the
    // saved sale and not from the cart.
    const Commande commande = Commande::fromJson(stored.value("id").toString(), stored, world.clock);

    PrinterAutoPrintSettings settings;  // kitchen tickets by default; the receipt switched on
    settings.autoPrintCaisse = true;
    await(AutoPrintService::printAfterSale(sources(), logFeedback, restaurant(), commande, settings));
    arrive({&caisse, &kitchen, &bar}, {1, 1, 1});
    ASSERT_EQ(caisse.printer->ticketCount(), 1);
    ASSERT_EQ(kitchen.printer->ticketCount(), 1);
    ASSERT_EQ(bar.printer->ticketCount(), 1);
    EXPECT_TRUE(caisse.ticket(1).contains("Poulet yassa x 2"));
    EXPECT_TRUE(caisse.ticket(1).contains("Jus de bissap x 3"));
    EXPECT_TRUE(kitchen.ticket(1).contains("TICKET DE CUISINE"));
    EXPECT_TRUE(kitchen.ticket(1).contains("Poulet yassa x 2"));
    // Lower case, because the name on the line is Jus de bissap.
    EXPECT_FALSE(kitchen.ticket(1).contains("bissap"));
    EXPECT_TRUE(bar.ticket(1).contains("Jus de bissap x 3"));
    EXPECT_FALSE(bar.ticket(1).contains("Poulet"));
    settle();
    // One entry for the kitchen and one for the bar; the receipt at the caisse adds none.
    EXPECT_EQ(ledgerSize(), 2);

    // Again, the kitchen switch alone: the stations have nothing new and nothing is recorded.
    await(AutoPrintService::printAfterSale(sources(), logFeedback, restaurant(), commande, PrinterAutoPrintSettings()));
    settleFor(500);  // a ticket wrongly sent again would land now
    EXPECT_EQ(kitchen.printer->ticketCount(), 1);
    EXPECT_EQ(bar.printer->ticketCount(), 1);
    EXPECT_EQ(caisse.printer->ticketCount(), 1);
    EXPECT_EQ(ledgerSize(), 2);
}

// A station set to another code page than the standard one gets its tickets selected and encoded in
// it, and one without the setting the standard page; the printer reads the letters back either way.
TEST_F(SaleToPrintersTest, AStationsTicketsAreInItsOwnCodePage) {
    Station caisse(QStringLiteral("caisse"), PrinterRole::caisse, {}, EscPos::CodePage::wpc1252);
    // A shop whose receipt prints the notes typed on the lines, as they were typed.
    await(world.db().collection("boutiques").doc("B1").set(Map{{"nom", "Le Comptoir"}, {"telephone", "+224 620 00 00 09"},
                                                               {"caisse", true}, {"type_activite", "Commerce générale"},
                                                               {"entreprise", Map{{"id", "E1"}}}}));
    // restaurant() reads the stored shop anew at each call, so here it gives the retail shop just
    // written, despite its name.
    ASSERT_TRUE(await(Caisse::openDailyCashRegister(restaurant(), 0, till())));
    // The accented note is what the test is about: its letters have different bytes in the two
    // code pages.
    const Map piment{{"id", "piment"}, {"nom", "Piment"}, {"prix_vente", 5000}, {"note", "très épicé"}};
    world.kv().write(LocalKeys::panier(user.id), docdb::Value(Array{cartLine(piment, 2)}));
    CheckoutArgs args;
    args.boutique = restaurant();
    PaiementPageState page(world.clock, TestWorld::kv(), world.db(), world.guard(), &world.session(), args, std::make_shared<SilentPrompts>());
    await(page.loadData());
    await(page.choosePaymentMethod(Map{{"nom", "Cash"}}, 10000));
    YesQuestions questions;
    const CheckoutSave::Outcome saved = await(CheckoutSave::saveCommande(page, questions, worldSaleWrite(world)));
    ASSERT_TRUE(saved.result) << saved.message.toStdString();
    const Map stored = saved.result->value(CheckoutResultKeys::commande).toMap();
    const Commande commande = Commande::fromJson(stored.value("id").toString(), stored, world.clock);
    PrinterAutoPrintSettings settings;
    settings.autoPrintCaisse = true;
    // n is the number of tickets since the printer started, not those of this call. The result of
    // the wait is returned so that ASSERT_TRUE can end the test before missing files are read.
    const auto print = [&](int n) {
        await(AutoPrintService::printAfterSale(sources(), logFeedback, restaurant(), commande, settings));
        return waitUntil([&] { return caisse.printer->ticketCount() >= n; }, "the tickets printed");
    };
    ASSERT_TRUE(print(1));
    // The setting taken off again: the station is as one stored before it.
    PrinterStation standard = *PrinterConfigStore(TestWorld::kv()).getById(QStringLiteral("caisse"));
    // An empty codePage means the standard page. updateStation() has to write the change back,
    // since the next print works from the stored station.
    standard.codePage.reset();
    PrinterConfigStore(TestWorld::kv()).updateStation(standard);
    ASSERT_TRUE(print(2));

    // ESC t 16 selects WPC1252 and ESC t 19 selects PC858. The accented letters are E8 and E9 in
    // the first, 8A and 82 in the second, so one note gives different bytes on the two tickets.
    const struct {
        int ticket;
        char escT;
        QByteArray note;
    } cases[] = {{1, 16, QByteArray("tr\xe8s \xe9pic\xe9")}, {2, 19, QByteArray("tr\x8as \x82pic\x82")}};
    for (const auto& c : cases) {
        const QByteArray bytes = caisse.bytes(c.ticket);
        // ESC @ resets the printer, and with it the code page, so the page has to be selected
        // after it and before any text.
        EXPECT_TRUE(bytes.startsWith(QByteArray("\x1b@\x1bt", 4) + c.escT)) << c.ticket;
        EXPECT_TRUE(bytes.contains(c.note)) << c.ticket;
        // The decoded text is the same for both tickets, which shows that the printer followed the
        // page each one selected.
        EXPECT_TRUE(caisse.ticket(c.ticket).contains(QStringLiteral("très épicé"))) << caisse.ticket(c.ticket).toStdString();
    }
}

}  // namespace
