/*
 * Tests the two receipt sheets, one for customer account movements and one for order payments, by
 * what they call and what they tell the user. Most tests plug in fake ports that log each call and
 * end with a chosen outcome or exception, then compare the log and the recorded toasts. The last
 * two use the default ports instead, with a recording print service and loopback sockets, to
 * follow a receipt as far as the PDF or the printer. The fixture owns the log and the toasts, so
 * both outlive any sheet under test.
 */
#include "documents/compte_client_recu_sheet_state.h"

#include "docdb/json.h"
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "foundation/write_guard_service.h"
#include "pdf/pdf_printing.h"
#include "support/poppler.h"
#include "support/recording_print_service.h"
#include "support/test_util.h"
#include "support/test_world.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <stdexcept>

using docdb::Map;

namespace {

struct Toast {
    QString kind, message, title;
    // Lets a whole toast be compared at once, so the right text under a wrong title or kind still
    // fails.
    bool operator==(const Toast&) const = default;
};

class ReceiptSheetStatesTest : public ::testing::Test {
protected:
    TestWorld world;
    std::vector<QString> calls;  // the ports and the wait dialog, in order
    std::vector<Toast> toasts;
    Boutique shop = Boutique::fromJson("B1", Map{{"id", "B1"}, {"nom", "Boutique Kaloum"}, {"devise", "GNF"},
                                                 {"entreprise", Map{{"id", "E1"}}}});
    // The id gives the receipt number AB12CD34, and the type and date give the job name
    // recu_depot_20240131_154500, both looked for in the tests that use the default ports.
    MouvementCompteClient depot = MouvementCompteClient::fromJson(
        "ab12-cd34", Map{{"type", "depot"}, {"montant", 50000}, {"solde_apres", 125000}, {"client", Map{{"nom", "Mariama"}}},
                         {"date", QDateTime(QDate(2024, 1, 31), QTime(15, 45, 0))}}, world.clock);

    // The wait dialog logs into the same list as the ports, which makes their relative order
    // checkable. Messages go to toasts instead, so a list of expected calls stays free of them.
    ReceiptSheetFeedback feedback() {
        ReceiptSheetFeedback f;
        f.showWait = [this] { calls.push_back("wait"); };
        f.closeWait = [this] { calls.push_back("/wait"); };
        f.success = [this](const QString& m, const QString& t) { toasts.push_back({"success", m, t}); };
        f.error = [this](const QString& m, const QString& t) { toasts.push_back({"error", m, t}); };
        return f;
    }
    // caisse decides whether printThermal() takes the ticket or the roll. Each port logs before it
    // throws or returns, so a document that fails still shows as attempted.
    CompteClientRecuPorts accountPorts(bool caisse, PrintOutcome outcome = PrintOutcome::sent, bool failA4 = false) {
        CompteClientRecuPorts p;
        p.hasCaisse = [caisse] { return caisse; };
        // A lambda coroutine reads its captures from the lambda object, not from its own frame, so
        // the port has to outlive the task it starts. The bodies here finish without suspending.
        p.generateA4 = [this, failA4](Boutique, MouvementCompteClient m, bool download) -> QCoro::Task<void> {
            calls.push_back(QString(download ? "share " : "a4 ") + m.id);
            if (failA4) throw std::runtime_error("disque plein");
            co_return;
        };
        p.printRollPdf = [this](Boutique, MouvementCompteClient) -> QCoro::Task<void> {
            calls.push_back("roll");
            co_return;
        };
        p.printTicket = [this, outcome](Boutique, MouvementCompteClient) -> QCoro::Task<PrintOutcome> {
            calls.push_back("ticket");
            co_return outcome;
        };
        return p;
    }
    // bind() later fixes the order, the payment and its index. The index is logged with the
    // payment's id so that a test notices one that was shifted or lost on the way.
    PaymentReceiptPorts paymentPorts(bool caisse, PrintOutcome outcome = PrintOutcome::sent, bool failProducer = false) {
        PaymentReceiptPorts p;
        p.hasCaisse = [caisse] { return caisse; };
        p.generate = [this, failProducer](Commande, bool download, Map paiement, qsizetype index) -> QCoro::Task<void> {
            calls.push_back(QString(download ? "download " : "print ") + paiement.value("id").toString() + " " + QString::number(index));
            if (failProducer) throw std::runtime_error("paiement introuvable");
            co_return;
        };
        p.printMiniReceipt = [this, outcome](Commande, Map paiement, qsizetype index) -> QCoro::Task<PrintOutcome> {
            calls.push_back("mini " + paiement.value("id").toString() + " " + QString::number(index));
            co_return outcome;
        };
        return p;
    }
};

// The closeRequested handler finds the log still empty, so the sheet closes before even the wait
// dialog opens. Afterwards the document must stand between "wait" and "/wait". The two
// printThermal() rows differ in caisse alone: false leads to the roll, true to the ticket.
TEST_F(ReceiptSheetStatesTest, EachAccountReceiptActionClosesTheSheetThenRunsInTheWaitDialog) {
    struct Case {
        const char* name;
        bool caisse;
        std::function<QCoro::Task<void>(CompteClientRecuSheetState&)> act;
        std::vector<QString> calls;
    };
    const std::vector<Case> cases = {
        {"a4", false, [](auto& s) { return s.printA4(); }, {"wait", "a4 ab12-cd34", "/wait"}},
        {"share", true, [](auto& s) { return s.shareA4(); }, {"wait", "share ab12-cd34", "/wait"}},
        {"roll without a till printer", false, [](auto& s) { return s.printThermal(); }, {"wait", "roll", "/wait"}},
        {"ticket with one", true, [](auto& s) { return s.printThermal(); }, {"wait", "ticket", "/wait"}},
    };
    for (const Case& c : cases) {
        calls.clear();
        CompteClientRecuSheetState s(shop, depot, accountPorts(c.caisse), feedback());
        int closes = 0;
        QObject::connect(&s, &CompteClientRecuSheetState::closeRequested, [&] {
            ++closes;
            EXPECT_TRUE(calls.empty()) << c.name;  // closed before anything runs
        });
        await(c.act(s));
        EXPECT_EQ(closes, 1) << c.name;
        EXPECT_EQ(calls, c.calls) << c.name;
    }
    // The sheet's message gives 50000 in GNF as a plain 50 000 FG, without the plus sign that the
    // printed receipt carries.
    EXPECT_EQ(CompteClientRecuSheetState::messageOf(shop, depot), "Mariama · 50 000 FG");
}

TEST_F(ReceiptSheetStatesTest, TheTicketIsAnnouncedOnlyWhenItReachedThePrinter) {
    struct Case {
        PrintOutcome outcome;
        Toast toast;
    };
    // caisse is true for each case, so printThermal() reaches the ticket port that returns the
    // outcome. An outcome of notConnected and one of failed end in the same toast, so the user
    // cannot tell them apart.
    for (const Case& c : {Case{PrintOutcome::sent, {"success", AppTranslations::tr("compte_client_receipt_thermal_sent"),
                                                    AppTranslations::tr("operation_successful")}},
                          Case{PrintOutcome::notConnected, {"error", AppTranslations::tr("printer_connect_error"), AppTranslations::tr("error")}},
                          Case{PrintOutcome::failed, {"error", AppTranslations::tr("printer_connect_error"), AppTranslations::tr("error")}}}) {
        toasts.clear();
        CompteClientRecuSheetState s(shop, depot, accountPorts(true, c.outcome), feedback());
        await(s.printThermal());
        ASSERT_EQ(toasts.size(), 1u);
        EXPECT_EQ(toasts[0], c.toast);
    }
}

TEST_F(ReceiptSheetStatesTest, AFailingDocumentClosesTheWaitAndShowsItsText) {
    // The exception's text becomes the message unchanged. The "/wait" entry after the failed call
    // matters as much: without it the dialog would stay open behind the error.
    CompteClientRecuSheetState s(shop, depot, accountPorts(false, PrintOutcome::sent, true), feedback());
    await(s.printA4());
    EXPECT_EQ(calls, (std::vector<QString>{"wait", "a4 ab12-cd34", "/wait"}));
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0], (Toast{"error", "disque plein", AppTranslations::tr("error")}));
}

TEST_F(ReceiptSheetStatesTest, ThePaymentSheetPassesTheSameIndexToItsThreeDocuments) {
    const Map paiement{{"id", "p2"}, {"montant", 3000}};
    for (auto act : std::vector<std::function<QCoro::Task<void>(PrintSheetState&)>>{
             [](auto& s) { return s.printInvoice(); }, [](auto& s) { return s.downloadInvoice(); },
             [](auto& s) { return s.miniReceipt(); }}) {
        // The index 2 must reach each document as 2, not turned into a position counted from one.
        // The log is not cleared between turns, so the final list also proves that each action ran
        // its own document once. This sheet is given the error callback alone, hence no wait
        // entries.
        PrintSheetState s(paymentPorts(true).bind(Commande{}, paiement, 2), feedback().error);
        await(act(s));
        EXPECT_TRUE(s.isClosed());
    }
    EXPECT_EQ(calls, (std::vector<QString>{"print p2 2", "download p2 2", "mini p2 2"}));
    EXPECT_TRUE(toasts.empty());
}

TEST_F(ReceiptSheetStatesTest, WithoutATillPrinterTheMiniReceiptAsksAndOkClosesTheSheet) {
    PrintSheetState s(paymentPorts(false).bind(Commande{}, Map{{"id", "p1"}}, 0), feedback().error);
    int asked = 0;
    QObject::connect(&s, &PrintSheetState::noPrinterMessageRequested, [&] { ++asked; });
    // The await returns although nothing was printed: the sheet stays open to show its message,
    // and the acknowledgement below is what closes it.
    await(s.miniReceipt());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(s.showsNoPrinterMessage());
    EXPECT_FALSE(s.isClosed());
    EXPECT_TRUE(calls.empty());  // the printer code is never reached
    s.acknowledgeNoPrinter();
    EXPECT_TRUE(s.isClosed());
}

// Two kinds of failure end in the same place. The first is an exception from the producer, shown
// with its own text; the second is a returned outcome, turned into the translated connection
// error. Each sheet is destroyed at the end of its block, before the toasts are checked.
TEST_F(ReceiptSheetStatesTest, APaymentReceiptFailureIsToldOnceTheSheetIsGone) {
    {
        PrintSheetState s(paymentPorts(true, PrintOutcome::sent, true).bind(Commande{}, Map{{"id", "p1"}}, 0), feedback().error);
        await(s.printInvoice());
    }
    {
        PrintSheetState s(paymentPorts(true, PrintOutcome::notConnected).bind(Commande{}, Map{{"id", "p1"}}, 0), feedback().error);
        await(s.miniReceipt());
    }
    ASSERT_EQ(toasts.size(), 2u);
    EXPECT_EQ(toasts[0], (Toast{"error", "paiement introuvable", AppTranslations::tr("error")}));
    EXPECT_EQ(toasts[1], (Toast{"error", AppTranslations::tr("printer_connect_error"), AppTranslations::tr("error")}));
}

// The real producers behind the sheet: without any printer station the till receipt is the
// roll PDF through the print path, named after the movement.
TEST_F(ReceiptSheetStatesTest, WithoutAStationTheDefaultsPrintTheRollThroughThePrintPath) {
    auto service = std::make_shared<RecordingPrintService>();
    // The service is set outside the fixture, so it is put back to nullptr before the checks; a
    // failing ASSERT returns early and would otherwise leave the recorder in place for the next
    // test.
    pdf::setPrintService(service);
    CompteClientRecuSheetState s(shop, depot, CompteClientRecuPorts::defaults(PrintSources{world.db(), TestWorld::kv(), world.clock, QString(), world.guard(), world.printers(), world.http()}), feedback());
    await(s.printThermal());
    await(s.printA4());
    pdf::setPrintService(nullptr);
    ASSERT_EQ(service->printed.size(), 2u);
    EXPECT_EQ(service->printed[0].jobName, "recu_depot_20240131_154500");
    EXPECT_TRUE(service->printed[0].format.roll);
    EXPECT_EQ(service->printed[1].jobName, "recu_depot_20240131_154500");  // a printed A4 keeps its own name too
    EXPECT_FALSE(service->printed[1].format.roll);
    EXPECT_TRUE(toasts.empty());
    // Read back: the roll and the page both carry the receipt's number and the signed amount.
    for (const auto& printed : service->printed) {
        // The text is read from the PDF bytes handed to the print service, so this covers the path
        // from the movement to the finished document, not just the job's name.
        const QString text = poppler::squeeze(poppler::text(printed.bytes));
        EXPECT_TRUE(text.contains("AB12CD34")) << text.toStdString();
        EXPECT_TRUE(text.contains("+ 50 000")) << text.toStdString();
    }
    EXPECT_EQ(poppler::info(service->printed[1].bytes).pages, 1);
}

// The older single-printer setting is a till printer: the ticket goes to it, not the roll PDF,
// and one that cannot be reached is told as such, never as sent.
TEST_F(ReceiptSheetStatesTest, ALegacyPrinterTakesTheTicketAndAnUnreachableOneIsNotAnnounced) {
    // Listening and closing again yields a port number that was free a moment ago. With nothing
    // listening there, the printer address is well formed but cannot be reached.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 closed = probe.serverPort();
    probe.close();
    const Map legacy{{"adresse", QString("127.0.0.1:%1").arg(closed)}, {"name", "POS-80"}, {"type", "80"}, {"connectionType", "NET"}};
    world.kv().write(LocalKeys::printer, QString::fromUtf8(docdb::json::write(docdb::Value(legacy))));
    auto service = std::make_shared<RecordingPrintService>();
    pdf::setPrintService(service);
    CompteClientRecuSheetState s(shop, depot, CompteClientRecuPorts::defaults(PrintSources{world.db(), TestWorld::kv(), world.clock, QString(), world.guard(), world.printers(), world.http()}), feedback());
    await(s.printThermal());
    pdf::setPrintService(nullptr);
    EXPECT_TRUE(service->printed.empty());
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0], (Toast{"error", AppTranslations::tr("printer_connect_error"), AppTranslations::tr("error")}));

    // A printer on loopback that takes the ticket: now it is announced.
    QTcpServer printer;
    ASSERT_TRUE(printer.listen(QHostAddress::LocalHost));
    QByteArray received;
    QObject::connect(&printer, &QTcpServer::newConnection, [&] {
        QTcpSocket* c = printer.nextPendingConnection();
        // c is captured by value because it is a local of the outer handler and is gone by the
        // time data arrives. The ticket may come in several reads, so the bytes are appended.
        QObject::connect(c, &QTcpSocket::readyRead, [&, c] { received += c->readAll(); });
    });
    Map reachable = legacy;
    reachable.insert("adresse", QString("127.0.0.1:%1").arg(printer.serverPort()));
    // Any stations entry is removed before the printer setting is rewritten, so the second sheet
    // cannot find the closed port through one.
    world.kv().remove(LocalKeys::printerStations);
    world.kv().write(LocalKeys::printer, QString::fromUtf8(docdb::json::write(docdb::Value(reachable))));
    toasts.clear();
    CompteClientRecuSheetState again(shop, depot, CompteClientRecuPorts::defaults(PrintSources{world.db(), TestWorld::kv(), world.clock, QString(), world.guard(), world.printers(), world.http()}), feedback());
    await(again.printThermal());
    // This test's own event loop reads the socket, possibly after printThermal() has returned, so
    // the check waits for the receipt number instead of looking at the buffer once.
    EXPECT_TRUE(waitUntil([&] { return received.contains("AB12CD34"); }, "the receipt at the printer"));
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0], (Toast{"success", AppTranslations::tr("compte_client_receipt_thermal_sent"), AppTranslations::tr("operation_successful")}));
}

}  // namespace
