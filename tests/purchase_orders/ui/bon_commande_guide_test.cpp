/*
 * Opens the guide and share sheets of the purchase orders over an empty host window and checks
 * what they show and do. Each pass builds a host of the wanted size, shows a sheet on it, lets the
 * posted events settle, then saves a picture and asks findingsIn for missing or wrong texts. For
 * sharing, a click travels through BonCommandeDocuments to a recording print service, whose list
 * of shared files the test reads. That service, the documents folder and the locale are set for
 * the whole process, so they are put back when a test is done.
 */
#include "purchase_orders/ui/bon_commande_guide.h"
#include "purchase_orders/ui/bon_commande_share_sheet.h"

#include "foundation/app_translations.h"
#include "pdf/pdf_printing.h"
#include "support/recording_print_service.h"
#include "support/render_check.h"
#include "support/test_world.h"
#include "support/ui_theme_once.h"
#include "support/wait_until.h"
#include "ui/bottom_sheet.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The check of an English screen: no French word left.
renders::Expect inEnglish(renders::Expect e) {
    e.english = true;
    return e;
}

// Ignores waits and successes but keeps the error messages, so the sharing test can assert at its
// end that none was reported.
class SilentFeedback : public PrintFeedback {
public:
    QStringList errors;
    void showWait() override {}
    void closeWait() override {}
    void success(const QString&, const QString&) override {}
    void error(const QString& m, const QString&) override { errors << m; }
};

class BonCommandeSheetsTest : public ::testing::Test {
protected:
    void SetUp() override { testui::installTheme(); }
    // Reset here and not in the test body, so that a test that stops at a failed assertion cannot
    // leave its language to the next one.
    void TearDown() override { AppTranslations::setLocale(AppTranslations::fallbackLocale); }
    // Returns a shown, active and settled window, so a sheet opened on it measures its final size.
    // The caller owns it and must keep it alive while the sheet is open.
    static std::unique_ptr<QWidget> host(QSize size) {
        auto w = std::make_unique<QWidget>();
        w->resize(size);
        w->show();
        QApplication::setActiveWindow(w.get());
        settlePosted();
        return w;
    }
};

}  // namespace

TEST_F(BonCommandeSheetsTest, TheGuideShowsItsSixSectionsWhole) {
    const QString dir = renders::renderDir("purchase_orders");
    for (const QString& locale : AppTranslations::locales()) {
        // Set before the expected titles are built, because each tr() below takes the language
        // current at its call.
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            auto page = host(size);
            BottomSheet* sheet = BonCommandeGuide::show(page.get());
            settlePosted();
            const QString tag = locale + "_" + QString::number(size.width());
            EXPECT_TRUE(page->grab().save(dir + "/guide_" + tag + ".png"));
            // The panel takes four fifths of the window's height, give or take 2 pixels for
            // rounding: a window 900 high would allow 718 to 722.
            EXPECT_NEAR(sheet->panelGeometry().height(), 0.8 * size.height(), 2) << tag.toStdString();
            EXPECT_EQ(page->findChildren<QWidget*>("guideSection").size(), 6);
            // The whole column, scrolled or not, is what a reader gets: every title and text there.
            EXPECT_EQ(renders::findingsIn(page.get(), inEnglish({{tr("usage_guide"), tr("create_purchase_order_guide"),
                                                        tr("create_purchase_order_guide_content"), tr("purchase_order_statuses"),
                                                        tr("product_reception"), tr("filtering_and_search"), tr("display_modes"),
                                                        tr("printing_and_sharing"), tr("printing_and_sharing_guide_content")},
                                                       {"bonCommandeGuideSheet", "sheetHeader"}, {}})),
                      "")
                << tag.toStdString();
            // The sheet is closed and its events run while its host still exists; the host is
            // destroyed at the end of this pass.
            sheet->close();
            settlePosted();
        }
    }
}

// Each channel closes the sheet and shares the order's file.
TEST_F(BonCommandeSheetsTest, TheShareSheetOffersThreeChannels) {
    TestWorld world;
    QTemporaryDir tmp;
    // Shared ownership lets the test keep reading the recorder after handing it over as the
    // process's print service.
    auto printer = std::make_shared<RecordingPrintService>();
    pdf::setPrintService(printer);
    // Files go to a temporary folder that is deleted with tmp, so the setting is cleared at the
    // end of the test.
    DorvikPrinting::setDocumentsFolder(tmp.path());
    auto feedback = std::make_shared<SilentFeedback>();
    auto documents = std::make_shared<BonCommandeDocuments>(
        PrintSources{world.db(), TestWorld::kv(), world.clock, QString(), world.guard(), world.printers(), world.http()},
        QStringLiteral("GNF"), feedback);
    BonCommande order;
    // The shared file's name is made from this number: BC000042 gives bon_commande_BC000042.pdf.
    // The order lives in memory only and is not written to the world's store.
    order.numero = QStringLiteral("BC000042");
    order.date = QDateTime(QDate(2025, 3, 7), QTime(9, 0));
    order.boutique = docdb::Map{{"id", "B1"}, {"nom", "Boutique Kaloum"}};
    order.fournisseur = docdb::Map{{"nom", "Sow Import"}};
    const QString dir = renders::renderDir("purchase_orders");
    for (const QSize size : {renders::desktop, renders::phone}) {
        auto page = host(size);
        // Follows the position in the list of buttons and is compared with the recorded channel's
        // numeric value: email 0, WhatsApp 1, other 2. The names must therefore stay in that
        // order.
        int channel = 0;
        for (const char* name : {"shareByEmail", "shareByWhatsapp", "shareOther"}) {
            // A QPointer turns null if closing deletes the sheet, so the later check can accept
            // either a deleted sheet or a hidden one.
            QPointer<BottomSheet> sheet = BonCommandeShareSheet::show(page.get(), documents, order);
            settlePosted();
            // The same sheet is opened for each of the three channels, so one picture and one text
            // check per width are enough.
            if (channel == 0) {
                EXPECT_TRUE(page->grab().save(dir + "/share_" + QString::number(size.width()) + ".png"));
                EXPECT_EQ(renders::findingsIn(page.get(), inEnglish({{tr("share_purchase_order"), tr("send_by_email"), tr("send_by_whatsapp"),
                                                            tr("other_dots")},
                                                           {"bonCommandeShareSheet"}, {}})),
                          "");
            }
            auto* b = sheet->findChild<QPushButton*>(QString::fromLatin1(name));
            ASSERT_TRUE(b) << name;
            // The recorder keeps adding across both widths and all channels, so the wait looks for
            // growth over this count and not for a fixed size.
            const size_t before = printer->sharedVia.size();
            b->click();
            ASSERT_TRUE(waitUntil([&] { return printer->sharedVia.size() > before; }, "the file shared"));
            settlePosted();
            EXPECT_TRUE(sheet.isNull() || !sheet->isVisible()) << name;
            EXPECT_EQ(printer->sharedVia.back().fileName, "bon_commande_BC000042.pdf");
            EXPECT_EQ(int(printer->sharedVia.back().channel), channel) << name;
            ++channel;
        }
    }
    EXPECT_TRUE(feedback->errors.isEmpty());
    // The recorder was set for the whole process; clearing it keeps later tests from sharing into
    // this one.
    pdf::setPrintService(nullptr);
    DorvikPrinting::setDocumentsFolder({});
}
