/*
 * Exercises what follows a finished checkout: openPrintDialog takes the checkout result and sets
 * off the automatic printing, the print sheet, the customer's SMS and the finalising of a draft.
 * The fixture's doubles only record calls, and the tests compare those lists. Print switches and
 * the printer come from the local key-value store, the sender id and the draft from the document
 * database, so each case writes them before the call. Some steps outlive the awaited call, hence
 * settle() before the results are read. The last two tests drive the sheet's state object
 * directly.
 */
#include "selling_world.h"

#include "clock/clock.h"
#include "selling/after_sale_print_ports.h"
#include "support/wait_until.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace selling_fixture;

namespace {

class AfterSale : public ::testing::Test, public World {
protected:
    std::vector<QString> smsPhones;
    std::vector<QString> smsShopSids;

    void SetUp() override {
        // Replaces the fixture's SMS sender with a recorder. It keeps the sender id of the shop it
        // receives, which shows which copy of the shop was used; a missing id is recorded as an
        // empty string.
        sms = [this](QString phone, Boutique shop, Map) -> QCoro::Task<void> {
            smsPhones.push_back(phone);
            smsShopSids.push_back(shop.sid.value_or(QString()));
            co_return;
        };
    }
    // Rewrites the stored shop document and leaves the fixture's shop member as it was, so the two
    // can differ. Without a value the key is removed, not set to an empty text.
    void storeShopWithSid(const std::optional<QString>& sid) {
        Map doc = shop.toDocumentJson();
        if (sid) doc.insert("sid", *sid);
        else doc.remove("sid");
        await(Boutique::find(TestWorld::current().db(), shop.id).set(doc));
    }
    // The started steps (SMS, draft) run on the event loop: let them finish.
    static void settle(std::source_location at = std::source_location::current()) { settlePosted(at); }
    // The smallest order these steps need: C7 is the id the printing double records, and the
    // customer's phone is the number the SMS must go to.
    static Map commande(bool withClient) {
        Map m{{"id", "C7"}, {"numero_commande", "N-7"}, {"boutique", Map{{"id", "B1"}}}, {"montant_total", 5000}};
        if (withClient) m.insert("client", Map{{"id", "K1"}, {"nom", "Fanta"}, {"telephone", "+224620000001"}});
        return m;
    }
};

}  // namespace

TEST_F(AfterSale, TheSheetShowsUnlessTheDeviceSwitchedItOff) {
    struct Case {
        std::optional<Value> stored;
        bool sheet;
    };
    // An absent setting, a map without this switch and unreadable text all show the sheet.
    // Settings stored as JSON text are understood like a map, so the third row hides it.
    const std::vector<Case> cases{{std::nullopt, true},
                                  {Value(Map{{"autoPrintCaisse", true}}), true},
                                  {Value(QString("{\"showPrintDialogAfterSale\": false}")), false},
                                  {Value(QString("not json")), true},
                                  // A switch that is not a boolean: every switch at its default.
                                  {Value(Map{{"showPrintDialogAfterSale", "false"}}), true}};
    auto c = controller();
    for (const Case& k : cases) {
        // The absent case removes the key, since the store still holds what an earlier case wrote.
        if (k.stored) TestWorld::kv().write(LocalKeys::printerAutoPrintSettings, *k.stored);
        else TestWorld::kv().remove(LocalKeys::printerAutoPrintSettings);
        printSheets.clear();
        printing->afterSale.clear();
        await(c->openPrintDialog(CheckoutResult{{"commande", commande(false)}}));
        settle();
        EXPECT_EQ(printSheets.size(), k.sheet ? 1u : 0u);
        EXPECT_EQ(printing->afterSale, std::vector<QString>{"C7"});  // the automatic printing always runs
    }
}

TEST_F(AfterSale, SwitchedOffTheStepEndsOnlyWhenTheAutomaticPrintingHas) {
    // Printing that lasts 1500 ms on the fake clock, so it cannot finish until the test advances
    // the time.
    struct SlowPrinting : RecordingPrinting {
        SlowPrinting(platform::KeyValueStore& s, platform::Clock& c) : RecordingPrinting(s), clock(c) {}
        platform::Clock& clock;
        bool done = false;
        QCoro::Task<void> printAfterSale(Boutique, Commande, PrinterAutoPrintSettings) override {
            co_await platform::sleepFor(1500, clock);
            done = true;
        }
    };
    auto slow = std::make_shared<SlowPrinting>(world.kv(), world.clock);
    printing = slow;
    TestWorld::kv().write(LocalKeys::printerAutoPrintSettings, Map{{"showPrintDialogAfterSale", false}});
    auto c = controller();
    // The task is kept, not awaited: awaiting it here would wait for a clock that moves only
    // further down.
    QCoro::Task<void> step = c->openPrintDialog(CheckoutResult{{"commande", commande(false)}});
    settle();
    // Everything that could run has run, so a step still pending is waiting for the printing.
    EXPECT_FALSE(step.isReady());
    world.clock.advance(1500);
    await(std::move(step));
    EXPECT_TRUE(slow->done);
    EXPECT_TRUE(printSheets.empty());
}

TEST_F(AfterSale, TheSmsNeedsACustomerTheCashiersAskAndTheShopsSenderId) {
    struct Case {
        bool client;
        std::optional<Value> sms;
        std::optional<QString> sid;
        bool sent;
    };
    // Only the first row has all three: a customer, a boolean true and a sender id. The text
    // "true" does not count as a yes, and a sender id of two spaces counts as none.
    const std::vector<Case> cases{{true, Value(true), QString("DORVIK"), true},
                                  {true, std::nullopt, QString("DORVIK"), false},
                                  {true, Value(false), QString("DORVIK"), false},
                                  {true, Value("true"), QString("DORVIK"), false},
                                  {false, Value(true), QString("DORVIK"), false},
                                  {true, Value(true), std::nullopt, false},
                                  {true, Value(true), QString("  "), false}};
    auto c = controller();  // the screen's copy of the shop has no sender id: the document's counts
    for (const Case& k : cases) {
        storeShopWithSid(k.sid);
        smsPhones.clear();
        CheckoutResult r{{"commande", commande(k.client)}, {"number", "N-7"}};
        if (k.sms) r.insert("sms", *k.sms);
        await(c->openPrintDialog(r));
        settle();
        EXPECT_EQ(smsPhones.size(), k.sent ? 1u : 0u) << k.client << k.sid.value_or("-").toStdString();
        if (k.sent) {
            EXPECT_EQ(smsPhones.front(), "+224620000001");
            // This list is not cleared between cases, so the latest entry is the one to read.
            EXPECT_EQ(smsShopSids.back(), "DORVIK");
        }
    }
}

TEST_F(AfterSale, ADraftIsFinalisedOnlyWithBothItsKeys) {
    // Stores the draft afresh, so each incomplete result is tried on one that still reads
    // brouillon.
    const auto storeDraft = [&] {
        await(world.db().collection("commandes_brouillon").doc("D1").set(Map{{"statut", "brouillon"}, {"boutique", Map{{"id", "B1"}}}}));
    };
    const auto statut = [&] {
        return await(world.db().collection("commandes_brouillon").doc("D1").get()).data().value("statut").toString();
    };
    auto c = controller();
    const Map draft{{"statut", "brouillon"}};
    // In turn: neither key, the draft without its id, the id without its draft. None may touch the
    // stored document.
    for (const CheckoutResult& r : {CheckoutResult{{"commande", commande(false)}},
                                    CheckoutResult{{"commande", commande(false)}, {"brouillon", draft}},
                                    CheckoutResult{{"commande", commande(false)}, {"brouillon_id", "D1"}}}) {
        storeDraft();
        await(c->openPrintDialog(r));
        settle();
        EXPECT_EQ(statut(), "brouillon");
    }
    // The stored draft still reads brouillon from the last round, so the change seen below comes
    // from this call. It also copies the order into the draft.
    await(c->openPrintDialog(CheckoutResult{{"commande", commande(false)}, {"brouillon", draft}, {"brouillon_id", "D1"}}));
    settle();
    const Map stored = await(world.db().collection("commandes_brouillon").doc("D1").get()).data();
    EXPECT_EQ(stored.value("statut").toString(), "finalisee");
    EXPECT_EQ(stored.value("commande").toMap().value("id").toString(), "C7");
}

TEST_F(AfterSale, ThePrintSheetsActionsCloseItBeforeTheirJob) {
    const Commande order = Commande::fromJson("C7", commande(false), world.clock);
    // Each recorded pair is the order's id and a flag, false for printing and true for
    // downloading; cancelling produces no PDF.
    struct Case {
        const char* action;
        std::vector<std::pair<QString, bool>> pdfs;
    };
    for (const Case& k : {Case{"print", {{"C7", false}}}, Case{"download", {{"C7", true}}}, Case{"cancel", {}}}) {
        printing->pdfs.clear();
        PrintSheetState sheet(afterSalePrintPorts(order, printing));
        bool closedBeforeJob = false;
        // Samples the PDF list at the moment the sheet asks to close. The flag starts false, so it
        // also fails if the signal is not emitted; for cancel, where the list stays empty, that is
        // all it proves.
        QObject::connect(&sheet, &PrintSheetState::closeRequested, [&] { closedBeforeJob = printing->pdfs.empty(); });
        const QString a = QString::fromLatin1(k.action);
        if (a == "print") await(sheet.printInvoice());
        else if (a == "download") await(sheet.downloadInvoice());
        else sheet.cancel();
        EXPECT_TRUE(sheet.isClosed());
        EXPECT_TRUE(closedBeforeJob) << k.action;
        EXPECT_EQ(printing->pdfs, k.pdfs) << k.action;
    }
}

TEST_F(AfterSale, TheMiniReceiptWithoutAPrinterKeepsTheSheetBehindTheMessage) {
    const Commande order = Commande::fromJson("C7", commande(false), world.clock);
    PrintSheetState sheet(afterSalePrintPorts(order, printing));
    int messages = 0;
    QObject::connect(&sheet, &PrintSheetState::noPrinterMessageRequested, [&] { ++messages; });
    // With no printer stored, the receipt job is not started: the message is requested once and
    // the sheet stays open until the message is acknowledged, which closes both.
    await(sheet.miniReceipt());
    EXPECT_EQ(messages, 1);
    EXPECT_TRUE(sheet.showsNoPrinterMessage());
    EXPECT_FALSE(sheet.isClosed());
    EXPECT_TRUE(printing->receipts.empty());
    sheet.acknowledgeNoPrinter();
    EXPECT_TRUE(sheet.isClosed());
    EXPECT_FALSE(sheet.showsNoPrinterMessage());

    // A stored printer sends the receipt straight out. A second state is needed because the first
    // one is already closed.
    TestWorld::kv().write(LocalKeys::printer, Map{{"name", "caisse"}});
    PrintSheetState withPrinter(afterSalePrintPorts(order, printing));
    await(withPrinter.miniReceipt());
    EXPECT_TRUE(withPrinter.isClosed());
    EXPECT_EQ(printing->receipts, std::vector<QString>{"C7"});
}
