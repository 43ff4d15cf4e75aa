// Rendered PDFs need the GUI application: the order documents run with the screen's tests.
#include "order_management/bon_livraison_menu.h"

#include "documents/print_sheet_state.h"
#include "foundation/app_translations.h"
#include "foundation/write_guard_service.h"
#include "printing/tickets/document_print_entry_points.h"
#include "support/recording_print_service.h"

#include "../order_management_fixture.h"

#include <gtest/gtest.h>

using namespace order_screen_fixture;

namespace {

// What the sheet's toasts and wait dialog were told, in order.
struct Told {
    // One flat list keeps the order of calls across all four callbacks, so a test can check that
    // the wait closes before an error is told, not just that both happened.
    std::vector<QString> events;
    ReceiptSheetFeedback feedback() {
        // The callbacks capture this, so the Told must outlive every feedback it hands out; as a
        // fixture member it does. They receive the message first and the title second, but the
        // recorded text puts the title first, as in "error:title:message".
        ReceiptSheetFeedback f;
        f.showWait = [this] { events.push_back("wait"); };
        f.closeWait = [this] { events.push_back("closeWait"); };
        f.success = [this](const QString& m, const QString& t) { events.push_back("success:" + t + ":" + m); };
        f.error = [this](const QString& m, const QString& t) { events.push_back("error:" + t + ":" + m); };
        return f;
    }
};

class OrderDocumentsTest : public OrderScreenTest {
protected:
    std::shared_ptr<RecordingPrintService> printer = std::make_shared<RecordingPrintService>();
    // Built with the fixture, before SetUp runs, and stored in the world only by putShop there.
    Boutique b = shop("B1", {}, {{"suivre_livraison", true}});
    Told told;
    void SetUp() override {
        OrderScreenTest::SetUp();
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
        // The print service is set through a free function and would stay installed after the
        // test, so TearDown clears it again.
        pdf::setPrintService(printer);
        putShop(b);
    }
    void TearDown() override { pdf::setPrintService(nullptr); }
    CommandeDocumentPorts ports() {
        // Each call builds a new set of ports. A test that replaces one port must keep its own
        // copy and pass that same copy on.
        return CommandeDocumentPorts::defaults(PrintSources{world.db(), TestWorld::kv(), world.clock, QString(), world.guard(), world.printers(), world.http()});
    }
    // The id is "c1" for every order; only the number changes, and the expected file names come
    // from it.
    Commande order(const QString& numero) { return Commande::fromJson("c1", orderMap(b, numero, world.clock.now()), world.clock); }
    static QString tr(const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); }
};

}  // namespace

// Without a receipt printer the mini receipt stops at the message and prints nothing; "OK"
// closes the message and the dialog.
TEST_F(OrderDocumentsTest, MiniReceiptWithoutAPrinterShowsTheMessageAndPrintsNothing) {
    int receipts = 0;
    CommandeDocumentPorts p = ports();
    // The whole test rests on there being no receipt printer, so it stops here if the default
    // ports report one.
    ASSERT_FALSE(p.hasCaisse());
    p.miniReceipt = [&receipts](Commande) -> QCoro::Task<PrintOutcome> {
        ++receipts;
        co_return PrintOutcome::sent;
    };
    PrintSheetState sheet(p.printSheet(order("12")));
    await(sheet.miniReceipt());
    EXPECT_TRUE(sheet.showsNoPrinterMessage());
    EXPECT_FALSE(sheet.isClosed());
    EXPECT_EQ(receipts, 0);
    EXPECT_TRUE(printer->printed.empty());
    sheet.acknowledgeNoPrinter();
    EXPECT_TRUE(sheet.isClosed());
}

TEST_F(OrderDocumentsTest, TheInvoiceIsPrintedOrSharedThroughTheKit) {
    PrintSheetState sheet(ports().printSheet(order("12")));
    await(sheet.printInvoice());
    ASSERT_EQ(printer->printed.size(), 1u);
    // A second sheet keeps whatever state printing left behind out of the download.
    PrintSheetState again(ports().printSheet(order("12")));
    await(again.downloadInvoice());
    ASSERT_EQ(printer->shared.size(), 1u);
    EXPECT_EQ(printer->shared[0].first, "facture_12.pdf");
}

// The shared note is named after its order once, the extension added once; a number that
// holds a path keeps it in the name handed to the kit, which reduces it before any file.
TEST_F(OrderDocumentsTest, TheSharedDeliveryNoteIsNamedAfterItsOrder) {
    // The three numbers give bon_livraison_12.pdf twice, once with the extension added and once
    // with it already there, then bon_livraison_../12/x.pdf with its path untouched.
    for (const QString& numero : {QStringLiteral("12"), QStringLiteral("12.pdf"), QStringLiteral("../12/x")}) {
        // The recorder and the event list live across the passes; without clearing, the exact
        // counts below would fail on the second number.
        printer->shared.clear();
        told.events.clear();
        await(BonLivraisonMenu::run("share", order(numero), ports(), told.feedback()));
        ASSERT_EQ(printer->shared.size(), 1u) << numero.toStdString();
        const QString expected = numero.endsWith(".pdf") ? "bon_livraison_" + numero : "bon_livraison_" + numero + ".pdf";
        EXPECT_EQ(printer->shared[0].first, expected);
        EXPECT_TRUE(printer->shared[0].second.startsWith("%PDF"));
        // A share that succeeds opens and closes the wait and adds no success toast.
        EXPECT_EQ(told.events, (std::vector<QString>{"wait", "closeWait"}));
    }
    // The printed list was not cleared in the loop, so a count of one also shows that the three
    // shares printed nothing.
    await(BonLivraisonMenu::run("pdf", order("12"), ports(), told.feedback()));
    EXPECT_EQ(printer->printed.size(), 1u);
}

TEST_F(OrderDocumentsTest, DownloadAndShareReportInTheirOwnToasts) {
    CommandeDocumentPorts p = ports();
    await(BonLivraisonMenu::telechargerBonLivraison(order("12"), p, told.feedback()));
    ASSERT_EQ(printer->shared.size(), 1u);
    EXPECT_EQ(printer->shared[0].first, "bon_livraison_12.pdf");
    EXPECT_EQ(told.events.back(), "success:" + tr("download_successful") + ":" + tr("delivery_note_downloaded"));

    // Makes a port that fails when awaited. The generic parameters let one stub fit ports with
    // different arguments, and the co_return after the throw, though never reached, makes the
    // lambda a coroutine, so the exception travels through the task.
    const auto failing = [](QString text) {
        return [text](auto&&...) -> QCoro::Task<void> {
            throw std::runtime_error(text.toStdString());
            co_return;
        };
    };
    p.bonLivraison = failing("disque plein");
    told.events.clear();
    await(BonLivraisonMenu::telechargerBonLivraison(order("12"), p, told.feedback()));
    // A single event means the download path raises no wait dialog, unlike sharing, and gives no
    // success toast after a failure.
    ASSERT_EQ(told.events.size(), 1u);
    EXPECT_TRUE(told.events[0].startsWith("error:" + tr("download_error_title") + ":"));
    EXPECT_TRUE(told.events[0].contains("disque plein"));

    // The bonLivraison port of p still fails with "disque plein", so finding "annulé" in the toast
    // shows that the error told is the one from the share port.
    p.share = failing("annulé");
    told.events.clear();
    await(BonLivraisonMenu::partagerBonLivraison(order("12"), p, told.feedback()));
    ASSERT_EQ(told.events.size(), 3u);
    EXPECT_EQ(told.events[1], "closeWait");
    EXPECT_EQ(told.events[2], "error:" + tr("share_error_title") + ":" + QString(tr("share_error_occurred")).replace("{error}", "annulé"));
}

// The receipt printer's note tells through the sheet's toasts; without a printer, that it has none.
TEST_F(OrderDocumentsTest, TheThermalNoteWithoutAPrinterSaysSo) {
    await(BonLivraisonMenu::run("thermal", order("12"), ports(), told.feedback()));
    // Calling back() on an empty vector is undefined, so the test must stop here if nothing was
    // told.
    ASSERT_FALSE(told.events.empty());
    EXPECT_TRUE(told.events.back().startsWith("error:")) << told.events.back().toStdString();
    EXPECT_TRUE(told.events.back().endsWith(DocumentPrintEntryPoints::noPrinterMessage));
    EXPECT_EQ(BonLivraisonMenu::entries().size(), 4u);
    // With the first argument false, the second alone decides whether the menu is shown.
    EXPECT_TRUE(BonLivraisonMenu::shown(false, true));
    EXPECT_FALSE(BonLivraisonMenu::shown(false, false));
}
