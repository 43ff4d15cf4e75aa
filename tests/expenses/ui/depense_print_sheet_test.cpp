/*
 * Checks the expense page's print options from the list the page state offers down to the
 * documents handed over. A recording print service takes the place of the real one, so a test
 * opens the sheet, taps a row and then reads what was printed or shared. Reports finish
 * asynchronously, so the tap helper waits on the test clock before returning. Other cases inject a
 * failed database read and look at the resulting toast, or save pictures of the sheet in two
 * languages and two window sizes.
 */
#include "expenses/ui/depense_print_sheet.h"

#include "expenses/ui/depense_page.h"
#include "expenses_ui_fixture.h"
#include "foundation/app_translations.h"
#include "pdf/pdf_printing.h"
#include "support/poppler.h"
#include "support/recording_print_service.h"
#include "support/render_check.h"
#include "ui/bottom_sheet.h"
#include "ui/toast_layer.h"
#include "ui/wait_overlay.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

// Gives each test its own recorder with empty lists, since the test framework builds a new fixture
// object per test. The counts expected below rely on that.
class DepensePrintSheetTest : public ExpensesUiTest {
protected:
    void SetUp() override {
        ExpensesUiTest::SetUp();
        pdf::setPrintService(printer);
    }
    void TearDown() override {
        // The print service is set outside the fixture, so it has to be taken out again or this
        // test's recorder would stay in place for the next one.
        pdf::setPrintService(nullptr);
        ExpensesUiTest::TearDown();
    }
    // Taps an option row of the open sheet and lets the report run until it was handed over.
    void choose(BottomSheet* sheet, int option) {
        QWidget* row = sheet->findChild<QWidget*>(QStringLiteral("printOption%1").arg(option));
        ASSERT_TRUE(row);
        // An option may either print or share, so both lists are counted together. On a second tap
        // the sum starts at 1, and only reaching 2 shows that this tap's report came through.
        const size_t before = printer->printed.size() + printer->shared.size();
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        // Both conditions are needed. The overlay is also hidden before the report starts, and a
        // document may be recorded while the overlay is still up.
        waitOrFail(world.clock, 100, [&] { return !WaitOverlay::isShown() && printer->printed.size() + printer->shared.size() > before; },
                   "the report handed over");
    }

    // Writes one expense under a fixed id. Its number, DEP-1, is what the print test looks for in
    // the PDF text, so the two must change together. Call it before building the page, so that the
    // first loads find it.
    void store() {
        Map m = entry(4500, "Caisse", true, "Loyer de janvier");
        m.insert("numero_depense", "DEP-1");
        await(world.db().collection("depenses").doc("d1").set(m));
    }

    std::shared_ptr<RecordingPrintService> printer = std::make_shared<RecordingPrintService>();
};

}  // namespace

TEST_F(DepensePrintSheetTest, FourOptionsLiveTwoInAnArchive) {
    auto live = page(renders::desktop);
    const auto options = live->state().printOptions();
    // Stops the test when the size is wrong, because the lines below index the list directly.
    ASSERT_EQ(options.size(), 4u);
    EXPECT_EQ(options[0].title, "Imprimer l'état");
    EXPECT_FALSE(options[0].share);
    EXPECT_TRUE(options[1].share);
    EXPECT_EQ(options[2].report, DepensePageState::Report::rentabilite);
    EXPECT_EQ(options[3].title, "Partager rapport de rentabilité");

    DepensePageArgs args;
    args.archiveId = "arch1";
    args.archiveDevise = "XOF";
    // page() passes this loader on when it builds the page, so it must be assigned first. The
    // empty array stands for an archive without rows, which is enough to test the options.
    archive = [](QString) -> QCoro::Task<Array> { co_return Array{}; };
    auto archived = page(renders::desktop, args);
    const auto two = archived->state().printOptions();
    ASSERT_EQ(two.size(), 2u);
    for (const auto& o : two) EXPECT_EQ(o.report, DepensePageState::Report::etatCaisse);
    // Asked all the same, the profitability report is refused in an archive.
    EXPECT_FALSE(await(DepensePageState::printReport(QPointer<DepensePageState>(&archived->state()),
                                                     DepensePageState::Report::rentabilite, false)));
}

TEST_F(DepensePrintSheetTest, PrintingAndSharingHandTheSameReportOver) {
    store();
    auto p = page(renders::desktop);
    // Row numbers follow the order of printOptions(): 0 prints the till report, 1 shares it and 3
    // shares the profitability report.
    choose(p->showPrintOptions(), 0);
    ASSERT_EQ(printer->printed.size(), 1u);
    EXPECT_FALSE(WaitOverlay::isShown());
    // The text is kept to compare with the shared copy further down. Comparing extracted text
    // instead of bytes means the two PDFs need to agree only in what they say.
    const QString printed = poppler::squeeze(poppler::text(printer->printed.front().bytes));
    EXPECT_TRUE(printed.contains(QStringLiteral("ÉTAT CAISSE")));
    EXPECT_TRUE(printed.contains(QStringLiteral("DEP-1")));

    choose(p->showPrintOptions(), 1);
    ASSERT_EQ(printer->shared.size(), 1u);
    EXPECT_EQ(printer->shared.front().first, "etat_caisse_du_15_janv._2026.pdf");
    EXPECT_EQ(poppler::squeeze(poppler::text(printer->shared.front().second)), printed);

    choose(p->showPrintOptions(), 3);
    ASSERT_EQ(printer->shared.size(), 2u);
    EXPECT_EQ(printer->shared.back().first, "rapport_categories_produits_du_15_janv._2026.pdf");
    EXPECT_TRUE(poppler::text(printer->shared.back().second).contains(QStringLiteral("RAPPORT DE RENTABILITÉ")));

    // Cancelled: nothing runs.
    BottomSheet* sheet = p->showPrintOptions();
    QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("printSheetCancel")), Qt::LeftButton);
    // Ten rounds of 100 ms let the sheet close, and would also give a report started by mistake
    // the time to show up in the count.
    settle();
    EXPECT_FALSE(sheet->isOpen());
    // The total is still the one print and two shares made above.
    EXPECT_EQ(printer->printed.size() + printer->shared.size(), 3u);
}

TEST_F(DepensePrintSheetTest, AFailedReadClosesTheWaitAndShowsTheError) {
    auto p = page(renders::desktop);
    // Drops any toast left from loading the page, so the last one seen below belongs to the
    // report.
    toasts.clear();
    // The failure is switched on after page() has done its first loads, so it hits the report's
    // read and not the opening of the screen.
    world.faulty->failWith(docdb::FaultyClient::Kind::QueryRead, docdb::Error(docdb::Code::PermissionDenied, "refused"));
    EXPECT_FALSE(await(p->runReport(DepensePageState::Report::rentabilite, false)));
    world.faulty->clearFailure(docdb::FaultyClient::Kind::QueryRead);
    EXPECT_FALSE(WaitOverlay::isShown());
    EXPECT_TRUE(printer->printed.empty());
    const auto shown = toasts.visible();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().kind, ToastCenter::Kind::Error);
    EXPECT_EQ(shown.back().title, "Erreur d'impression");
    EXPECT_EQ(shown.back().message, "Une erreur est survenue lors de la génération du rapport d'analyse.");
}

TEST_F(DepensePrintSheetTest, Renders) {
    // The locale is set before each page is built, so its texts are created in that language.
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            auto p = page(size);
            BottomSheet* sheet = p->showPrintOptions();
            settle();
            const QString tag = locale + "_" + QString::number(size.width());
            EXPECT_TRUE(p->grab().save(renders::renderDir("expenses") + "/depenses_print_options_" + tag + ".png"));
            // An empty result means no findings. The option labels are expected in French under
            // both locales, while the cancel text is looked up in the current one.
            EXPECT_EQ(renders::findingsIn(sheet, {{"Options d'impression", "Imprimer l'état", "Imprimer directement le rapport",
                                                   "Partager l'état", "Rapport de rentabilité",
                                                   "Analyse des bénéfices par catégorie et produit",
                                                   "Partager rapport de rentabilité", AppTranslations::tr("cancel")},
                                                  {"printSheetCancel"},
                                                  {}}),
                      "")
                << tag.toStdString();
            // 90 % of the window's height.
            EXPECT_NEAR(sheet->panelGeometry().height(), size.height() * 0.9, 2) << tag.toStdString();
            // Closes this page's overlays one by one until none is left, before the page itself is
            // destroyed at the end of the pass.
            while (ModalOverlay::closeTop(QVariant(), p.get())) {}
        }
    }
    // The locale is shared by the whole process, so later tests would otherwise run in English.
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}
