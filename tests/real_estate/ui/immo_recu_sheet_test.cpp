// The invoice action sheet a payment opens over its caller: the number and reference shown, the
// invoice downloaded under its name, closing prints nothing.
#include "../pdf/real_estate_pdf_fixture.h"
#include "real_estate/immobilier_recu_service.h"
#include "real_estate/ui/immo_recu_sheet.h"
#include "support/recording_print_service.h"
#include "support/render_check.h"
#include "support/ui_theme_once.h"
#include "ui/modal_overlay.h"
#include "ui/toast_layer.h"

#include <QApplication>
#include <QPushButton>

namespace {

// Shows the invoice sheet over a plain host widget, with a recording printer in place of the real
// one, so that what would be shared or printed can be read back.
class ImmoRecuSheetTest : public RealEstatePdfFixture {
protected:
    void SetUp() override {
        testui::installTheme();
        // The print service is global to the program, so it is installed for each test and taken
        // away again in TearDown.
        pdf::setPrintService(printer);
        // The host is given a phone's size and shown before a sheet is opened over it, and its
        // picture is the one saved below.
        host.resize(renders::phone);
        host.show();
        QApplication::setActiveWindow(&host);
        settlePosted();
    }
    void TearDown() override {
        while (ModalOverlay::closeTop()) {}
        QCoreApplication::processEvents();
        pdf::setPrintService(nullptr);
    }
    // A settled payment with fixed dates and reference, so the texts and the file name can be
    // compared exactly.
    static TransactionImmobiliere paid() {
        TransactionImmobiliere t;
        t.id = QStringLiteral("t1");
        t.reference = QStringLiteral("TRX2025000042");
        t.montant = 3600000;
        t.statut = StatutTransaction::paye;
        t.datePrevue = QDateTime(QDate(2025, 3, 1), QTime(0, 0));
        t.datePaiement = QDateTime(QDate(2025, 3, 5), QTime(10, 0));
        return t;
    }
    // Opens the sheet for a payment whose order is numbered 42, and waits for it.
    QCoro::Task<void> opened(ImmoRecuOptionsView& view) {
        Commande order;
        order.numeroCommande = QStringLiteral("42");
        // The task is returned without being awaited. It stays pending while the sheet is open,
        // which lets the test press a button first and await the end afterwards.
        return view.showOptions(shop(), bail(), 3600000, QStringLiteral("Mars 2025"), paid(), order);
    }

    QWidget host;
    std::shared_ptr<RecordingPrintService> printer = std::make_shared<RecordingPrintService>();
    ToastCenter toasts{world.clock};
};

// In both languages: the English sheet holds no French word.
TEST_F(ImmoRecuSheetTest, ShowsTheNumberAndReferenceAndDownloadsTheInvoiceUnderItsName) {
    // Both languages run through the same steps, each with a view and a sheet of its own.
    for (const QString& locale : {AppTranslations::englishLocale, AppTranslations::fallbackLocale}) {
    AppTranslations::setLocale(locale);
    // The printer is shared by both turns. Without this the second turn would find two files where
    // one is expected.
    printer->shared.clear();
    const ImmobilierRecuService service(sources(), TestWorld::kv());
    ImmoRecuOptionsView view(service, toasts, &host);
    auto showing = opened(view);
    // The sheet appears some time after the task has started, so its pointer is null at first.
    waitOrFail([&] { return view.openSheet() != nullptr; }, "the sheet");
    ImmoRecuSheet* sheet = view.openSheet();
    settlePosted();
    // An empty string means that nothing was found wrong. The locale is added to the message to
    // tell which turn failed.
    EXPECT_EQ(renders::findingsIn(sheet, {.texts = {AppTranslations::tr("immo_recu_title"),
                                                    AppTranslations::trParams("immo_recu_message", {{"numero", "42"}, {"reference", "TRX2025000042"}}),
                                                    AppTranslations::tr("immo_recu_print"), AppTranslations::tr("immo_recu_download"),
                                                    AppTranslations::tr("close")},
                                          .objectNames = {"immoRecuPrint", "immoRecuDownload"},
                                          .english = true}),
              "")
        << locale.toStdString();
    EXPECT_TRUE(host.grab().save(renders::renderDir("real_estate") + "/recu_sheet_390_" + locale + ".png"));
    sheet->downloadButton()->click();
    // The click starts the download; awaiting the task makes sure it has finished before the
    // printer is read.
    await(std::move(showing));
    ASSERT_EQ(printer->shared.size(), 1u);
    // The name is made from the order's number, 42, and not from the payment's reference.
    EXPECT_EQ(printer->shared.front().first, "Facture_42.pdf");
    EXPECT_TRUE(printer->shared.front().second.startsWith("%PDF"));
    // Downloading goes through sharing, so nothing may reach the printer.
    EXPECT_TRUE(printer->printed.empty());
    }
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}

// Covers two ways to end without an invoice: the user closes the sheet, or the widget it would
// open over has been destroyed.
TEST_F(ImmoRecuSheetTest, ClosingPrintsNothingAndAGoneCallerIsShownNothing) {
    const ImmobilierRecuService service(sources(), TestWorld::kv());
    {
        ImmoRecuOptionsView view(service, toasts, &host);
        auto showing = opened(view);
        waitOrFail([&] { return view.openSheet() != nullptr; }, "the sheet");
        // Closing is enough to end the pending task, so the await that follows returns.
        view.openSheet()->closeButton()->click();
        await(std::move(showing));
    }
    EXPECT_TRUE(printer->shared.empty());
    EXPECT_TRUE(printer->printed.empty());
    auto* gone = new QWidget;
    ImmoRecuOptionsView view(service, toasts, gone);
    // The view outlives its caller here, as when a page is left while a payment is still being
    // saved. It has to notice by itself that the widget is gone.
    delete gone;
    EXPECT_FALSE(view.stillShown());
    // Nobody is there to press a button, so the task must end on its own; if it waited for a
    // sheet, this test would never finish.
    await(opened(view));
    EXPECT_EQ(view.openSheet(), nullptr);
}

}  // namespace
