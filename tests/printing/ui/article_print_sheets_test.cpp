/*
 * Opens the barcode label sheet and the stock PDF preview in a real window and works their buttons
 * as a user would. Label answers come back through a callback into a list held by the fixture,
 * while print and share jobs of the preview land in a recording print service set for the test.
 * Sheets open, close and hand over their results through posted events, so the checks come after
 * those events have been run or after a wait. The last test saves pictures of both sheets in two
 * languages and two window sizes.
 */
#include "printing/ui/article_print_sheets.h"

#include "foundation/app_translations.h"
#include "pdf/pdf_layout.h"
#include "pdf/ui/pdf_preview_view.h"
#include "ui/bottom_sheet.h"
#include "ui/field_box.h"
#include "ui/modal_overlay.h"

#include "support/recording_print_service.h"
#include "ui_theme_once.h"
#include "support/render_dir.h"
#include "support/pdf_preview_wait.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Takes the first descendant whose trimmed text matches exactly, and gives null when none does.
// The texts passed in are translated ones, so they must be looked up under the locale the sheet
// was built in.
QPushButton* button(QWidget* in, const QString& text) {
    for (QPushButton* b : in->findChildren<QPushButton*>())
        if (b->text().trimmed() == text) return b;
    return nullptr;
}

// Builds a landscape PDF with a title and 30 rows, whose stock figures run from 3 to 90. Every row
// has four cells to match the four columns and the four headings.
QByteArray stockList() {
    pdf::Document doc(pdf::PageFormat::a4Landscape());
    std::vector<QStringList> rows;
    for (int i = 1; i <= 30; ++i)
        rows.push_back({QStringLiteral("Produit %1").arg(i), QStringLiteral("Épicerie"), QString::number(i * 3), QStringLiteral("2 500 FG")});
    doc.add(pdf::text(QStringLiteral("État du stock — Boutique Kaloum"), pdf::TextStyle{}.withSize(16)));
    doc.add(pdf::space(12));
    doc.add(pdf::table({{3}, {2}, {1}, {1}}, {"Produit", "Catégorie", "Stock", "Prix"}, rows));
    return doc.render();
}

class ArticlePrintSheetsTest : public ::testing::Test {
protected:
    QWidget window;
    // Filled by the callback that labels() passes. It keeps growing over the sheets opened in one
    // test, so the sizes checked there are running totals.
    std::vector<BarcodeLabelRequest> printed;
    void SetUp() override {
        testui::installTheme();
        window.resize(1280, 800);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    void TearDown() override {
        // Closes sheets until none is left on this window, then runs the posted events while the
        // window still exists.
        while (ModalOverlay::closeTop(QVariant(), &window)) {}
        settlePosted();
    }
    // Opens the sheet and settles it, so the caller can look up its fields at once. Without a
    // barcode the sheet has a field asking for one.
    BottomSheet* labels(std::optional<QString> barcode) {
        BottomSheet* s = ArticlePrintSheets::showBarcodeLabelPrintSheet(
            &window, barcode, [this](const BarcodeLabelRequest& r) { printed.push_back(r); }, "Riz parfumé 25 kg");
        settlePosted();
        return s;
    }
    void render(const QString& name) {
        const QString dir = renders::renderDir("printing");
        settlePosted();
        window.grab().save(dir + "/" + name + ".png");
    }
};

TEST_F(ArticlePrintSheetsTest, ThePrintButtonClosesTheSheetThenHandsOverTheAnswers) {
    BottomSheet* withCode = labels(QStringLiteral("6111234567890"));
    // The code is already known, so there is nothing to type.
    EXPECT_EQ(withCode->findChild<QLineEdit*>("labelBarcode"), nullptr);
    button(withCode, AppTranslations::tr("print"))->click();
    settlePosted();
    EXPECT_FALSE(withCode->isOpen());
    ASSERT_EQ(printed.size(), 1u);
    // Untouched, the sheet asks for one label with the code it was given.
    EXPECT_EQ(printed[0], (BarcodeLabelRequest{1, false, false, true, QStringLiteral("6111234567890")}));

    BottomSheet* without = labels(std::nullopt);
    QLineEdit* quantity = without->findChild<QLineEdit*>("labelQuantity");
    without->findChild<QLineEdit*>("labelBarcode")->setText("  ABC-12 ");
    without->findChild<QWidget*>("includePrice")->findChild<SwitchButton*>()->setChecked(true);
    // Outside 1 to 1,000 the field says so and the sheet stays, printing nothing.
    for (const char* refused : {"0", "-3", "1001"}) {
        // 0 and 1001 lie just outside the two ends of the range, and -3 checks a negative number.
        // The count stays at 1, left by the first sheet.
        quantity->setText(refused);
        button(without, AppTranslations::tr("print"))->click();
        settlePosted();
        EXPECT_TRUE(without->isOpen()) << refused;
        // The message is kept by the FieldBox around the line edit, hence the step up to the
        // parent.
        EXPECT_EQ(qobject_cast<FieldBox*>(quantity->parentWidget())->error(), AppTranslations::tr("quantity_labels_range")) << refused;
        EXPECT_EQ(printed.size(), 1u) << refused;
    }
    quantity->setText("7");
    EXPECT_EQ(qobject_cast<FieldBox*>(quantity->parentWidget())->error(), "") << "put right, the error goes";
    button(without, AppTranslations::tr("print"))->click();
    settlePosted();
    ASSERT_EQ(printed.size(), 2u);
    // The spaces typed around ABC-12 are gone, and the first flag is now true because the price
    // switch was turned on.
    EXPECT_EQ(printed[1], (BarcodeLabelRequest{7, true, false, true, QStringLiteral("ABC-12")}));

    BottomSheet* cancelled = labels(std::nullopt);
    button(cancelled, AppTranslations::tr("cancel"))->click();
    settlePosted();
    EXPECT_FALSE(cancelled->isOpen());
    EXPECT_EQ(printed.size(), 2u);
}

TEST_F(ArticlePrintSheetsTest, ThePreviewShowsTheBytesAndPrintingLeavesItOpen) {
    // The service is set for the whole process. The test keeps its own share of it to read what
    // was recorded, and clears the setting at the end.
    auto service = std::make_shared<RecordingPrintService>();
    pdf::setPrintService(service);
    const QByteArray bytes = stockList();
    BottomSheet* s = ArticlePrintSheets::showArticleStockPdfPreview(&window, "etat_stock_Kaloum.pdf", bytes, "15/01/2026 10:30", {},
                                                                    "État du stock");
    settlePosted();
    EXPECT_EQ(s->findChild<QWidget*>("summaryChips"), nullptr);  // no summary, no chips
    auto* preview = s->findChild<PdfPreviewView*>();
    ASSERT_NE(preview, nullptr);
    EXPECT_GE(preview->pageCount(), 1);
    s->findChild<QPushButton*>("previewPrintButton")->click();
    // The print job arrives after the click returns, so its record has to be waited for.
    ASSERT_TRUE(waitUntil([&] { return !service->printed.empty(); }, "the printed sheet"));
    EXPECT_TRUE(s->isOpen());
    ASSERT_EQ(service->printed.size(), 1u);
    // The job name drops the .pdf ending, while sharing below keeps the full file name.
    EXPECT_EQ(service->printed[0].jobName, "etat_stock_Kaloum");
    EXPECT_EQ(service->printed[0].bytes, bytes);
    preview->share();
    ASSERT_TRUE(waitUntil([&] { return !service->shared.empty(); }, "the shared sheet"));
    ASSERT_EQ(service->shared.size(), 1u);
    EXPECT_EQ(service->shared[0].first, "etat_stock_Kaloum.pdf");
    pdf::setPrintService(nullptr);
}

TEST_F(ArticlePrintSheetsTest, Renders) {
    const QByteArray bytes = stockList();
    const QList<ArticlePrintSummaryItem> summary = {
        {"Produits", "30", "inventory_2", std::nullopt},
        {"Valeur du stock", "1 240 000 FG", "payments", QColor(0x15, 0x65, 0xC0)},
        {"En rupture", "3", "warning", QColor(0xC6, 0x28, 0x28)}};
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        // Two locales and two sizes make four rounds with two pictures each, and the tag of locale
        // and width keeps their file names apart.
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            window.resize(size);
            settlePosted();
            const QString tag = locale + "_" + QString::number(size.width());
            labels(std::nullopt);
            render("barcode_label_sheet_" + tag);
            // The label sheet must be gone before the preview opens, or both would be in the next
            // picture.
            ModalOverlay::closeTop(QVariant(), &window);
            settlePosted();
            ArticlePrintSheets::showArticleStockPdfPreview(&window, "etat_stock_Kaloum.pdf", bytes, "15/01/2026 10:30", summary,
                                                           "État du stock — Boutique Kaloum");
            // Waits for the pages to be drawn, so the picture does not show an empty preview.
            EXPECT_TRUE(previewPagesDrawn(&window));
            render("stock_preview_sheet_" + tag);
            ModalOverlay::closeTop(QVariant(), &window);
            settlePosted();
        }
    }
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}

}  // namespace
