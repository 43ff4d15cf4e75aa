/*
 * Opens the after-sale print sheet over a real window for one fixed order and checks what its
 * buttons, and a tap outside it, lead to. The helper starts the sheet's coroutine and settles
 * posted events; a test then clicks, settles again and reads whether the task has finished, which
 * overlay is on top and which jobs the recording printing object holds. The key-value store is
 * reached statically through TestWorld, so a printer written there changes what the receipt button
 * does. The last test saves pictures in each locale at two window sizes.
 */
#include "documents/print_sheet_state.h"
#include "foundation/app_translations.h"
#include "foundation/local_keys.h"
#include "foundation/navigator.h"
#include "selling/selling_neighbours.h"
#include "selling/selling_routes.h"
#include "selling/ui/after_sale_print_sheet.h"
#include "selling/ui/selling_ui.h"
#include "selling/selling_stand_ins.h"
#include "support/test_util.h"
#include "support/test_world.h"
#include "support/ui_theme_once.h"
#include "ui/message_box_dialog.h"
#include "ui/modal_overlay.h"
#include "ui/route_table.h"
#include "support/render_dir.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using docdb::Map;

namespace {

using selling_fixture::RecordingPrinting;

struct NoNavigator : Navigator {
    void push(const QString&, const docdb::Map& = {}) override {}
    void replaceAll(const QString&, const docdb::Map& = {}) override {}
    void back() override {}
};

class PrintSheet : public ::testing::Test {
protected:
    TestWorld world;
    // The sheet gets this same object, so what it asks for can be read back here as recorded order
    // ids.
    std::shared_ptr<RecordingPrinting> printing = std::make_shared<RecordingPrinting>(TestWorld::kv());
    QWidget window;
    Commande order = Commande::fromJson("C7", Map{{"numero_commande", "N-7"}, {"boutique", Map{{"id", "B1"}}}}, world.clock);

    void SetUp() override {
        testui::installTheme();
        window.resize(1280, 800);
        window.show();
    }
    void TearDown() override {
        // A test stopped by a failed ASSERT can leave a sheet or message box open, so overlays are
        // closed from the top until closeTop reports none left.
        while (ModalOverlay::closeTop(QVariant(), &window)) {}
        settle();
        // The locale is set statically and outlives the fixture, so it is put back for the tests
        // that follow.
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
    }
    // The default argument is evaluated where settle is called, so settlePosted receives the
    // test's own line and not this one.
    static void settle(std::source_location at = std::source_location::current()) { settlePosted(at); }
    // The caller keeps the task, since isReady on it tells whether the sheet has finished. The
    // result is null when the top overlay is no print sheet, hence the ASSERT after each call.
    AfterSalePrintSheet* openSheet(QCoro::Task<void>& shown) {
        shown = AfterSalePrintSheetUi::show(order, printing, &window);
        settle();
        auto* sheet = qobject_cast<AfterSalePrintSheet*>(ModalOverlay::top(&window));
        EXPECT_NE(sheet, nullptr);
        return sheet;
    }
};

}  // namespace

TEST_F(PrintSheet, EachActionClosesTheSheetAndRunsItsJob) {
    struct Case {
        const char* name;
        std::function<QPushButton*(AfterSalePrintSheet&)> button;
        // Expected order ids with a flag: false for a print, true for a download.
        std::vector<std::pair<QString, bool>> pdfs;
    };
    const std::vector<Case> cases{{"print", &AfterSalePrintSheet::printButton, {{"C7", false}}},
                                  {"download", &AfterSalePrintSheet::downloadButton, {{"C7", true}}},
                                  {"cancel", &AfterSalePrintSheet::cancelButton, {}}};
    for (const Case& k : cases) {
        // The recorder is shared by the cases, so the previous case's job must go before this one
        // is compared.
        printing->pdfs.clear();
        QCoro::Task<void> shown;
        AfterSalePrintSheet* sheet = openSheet(shown);
        ASSERT_TRUE(sheet);
        EXPECT_FALSE(shown.isReady());
        QTest::mouseClick(k.button(*sheet), Qt::LeftButton);
        settle();
        EXPECT_TRUE(shown.isReady()) << k.name;
        EXPECT_EQ(ModalOverlay::top(&window), nullptr) << k.name;
        EXPECT_EQ(printing->pdfs, k.pdfs) << k.name;
    }
}

TEST_F(PrintSheet, ATapOutsideDismissesIt) {
    QCoro::Task<void> shown;
    AfterSalePrintSheet* sheet = openSheet(shown);
    ASSERT_TRUE(sheet);
    // The click lands on the sheet widget itself, near its corner, and must close it without
    // starting a job.
    QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(20, 20));
    settle();
    EXPECT_TRUE(shown.isReady());
    EXPECT_TRUE(printing->pdfs.empty());
}

TEST_F(PrintSheet, TheMiniReceiptWithoutAPrinterShowsTheMessageAndOkClosesBoth) {
    QCoro::Task<void> shown;
    AfterSalePrintSheet* sheet = openSheet(shown);
    ASSERT_TRUE(sheet);
    QTest::mouseClick(sheet->receiptButton(), Qt::LeftButton);
    settle();
    auto* box = qobject_cast<MessageBoxDialog*>(ModalOverlay::top(&window));
    ASSERT_NE(box, nullptr);
    // The message lies over the sheet, so the sheet stays open and its task pending until OK ends
    // both.
    EXPECT_TRUE(sheet->isOpen());
    EXPECT_FALSE(shown.isReady());
    QStringList texts;
    for (QLabel* l : box->findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.contains(AppTranslations::tr("no_printer_connected")));
    QPushButton* ok = nullptr;
    for (QPushButton* b : box->findChildren<QPushButton*>())
        if (b->text() == "OK") ok = b;
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    settle();
    EXPECT_TRUE(shown.isReady());
    EXPECT_EQ(ModalOverlay::top(&window), nullptr);
    EXPECT_TRUE(printing->receipts.empty());

    // With a printer stored, the same button records the receipt and finishes without a message in
    // between.
    TestWorld::kv().write(LocalKeys::printer, Map{{"name", "caisse"}});
    sheet = openSheet(shown);
    ASSERT_TRUE(sheet);
    QTest::mouseClick(sheet->receiptButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(shown.isReady());
    EXPECT_EQ(printing->receipts, std::vector<QString>{"C7"});
}

TEST_F(PrintSheet, Renders) {
    for (const QString& locale : AppTranslations::locales()) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            window.resize(size);
            settle();
            QCoro::Task<void> shown;
            AfterSalePrintSheet* sheet = openSheet(shown);
            ASSERT_TRUE(sheet);
            // For example, fr_FR at width 390 gives fr_FR_390.
            const QString tag = QStringLiteral("%1_%2").arg(locale).arg(size.width());
            EXPECT_TRUE(window.grab().save(renders::renderDir("selling") + "/print_sheet_" + tag + ".png"));
            QTest::mouseClick(sheet->receiptButton(), Qt::LeftButton);
            settle();
            EXPECT_TRUE(window.grab().save(renders::renderDir("selling") + "/print_sheet_no_printer_" + tag + ".png"));
            // Both the message and the sheet must go before the next size opens its own sheet.
            while (ModalOverlay::closeTop(QVariant(), &window)) {}
            settle();
        }
    }
}
