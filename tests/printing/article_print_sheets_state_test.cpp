/*
 * Checks what the label sheet's state makes of its fields, and how the stock preview hands a
 * finished PDF to the print service. The sheet's setters take text as typed, and request() turns
 * it into the print request; quantityError and mayPrint judge the range separately. The preview is
 * tested with a recording service in place of a printer.
 */
#include "printing/article_print_sheets_state.h"

#include "pdf/pdf_layout.h"
#include "support/recording_print_service.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

namespace {

TEST(BarcodeLabelSheetState, UntouchedItPrintsOneLabelInLabelFormat) {
    EXPECT_EQ(BarcodeLabelSheetState(std::nullopt).request(), (BarcodeLabelRequest{1, false, false, true, std::nullopt}));
    BarcodeLabelSheetState s(QStringLiteral("6111234567890"));
    EXPECT_FALSE(s.showsBarcodeField());
    s.setBarcodeText("ignored");  // the product's own barcode wins
    s.setIncludePrice(true);
    s.setIncludeShopName(true);
    s.setLabelFormat(false);
    EXPECT_EQ(s.request(), (BarcodeLabelRequest{1, true, true, false, QStringLiteral("6111234567890")}));
}

TEST(BarcodeLabelSheetState, TheQuantityAndTheTypedBarcodeAsTheyRead) {
    struct Q {
        const char* text;
        int quantity;
    };
    BarcodeLabelSheetState s(std::nullopt);
    EXPECT_TRUE(s.showsBarcodeField());
    // Text that is no whole number falls back to 1, "3x" included, but "0" is a number and stays
    // 0. Refusing it is left to the range check below.
    for (const Q& q : {Q{"", 1}, Q{"abc", 1}, Q{"0", 0}, Q{"12", 12}, Q{"3x", 1}}) {
        s.setQuantityText(q.text);
        EXPECT_EQ(s.request().quantity, q.quantity) << q.text;
    }
    // Outside 1 to 1,000 the field holds its error and the sheet may not print.
    struct R {
        const char* text;
        bool refused;
    };
    // Both ends of the range are allowed. The empty field passes too, since it reads as 1.
    for (const R& r : {R{"0", true}, R{"-3", true}, R{"1001", true}, R{"100000", true}, R{"1", false}, R{"1000", false}, R{"", false}}) {
        s.setQuantityText(r.text);
        EXPECT_EQ(s.quantityError(), r.refused ? std::optional<QString>(QStringLiteral("quantity_labels_range")) : std::nullopt) << r.text;
        EXPECT_EQ(s.mayPrint(), !r.refused) << r.text;
    }
    struct B {
        const char* text;
        std::optional<QString> barcode;
    };
    // The typed code is trimmed, and one that is blank after trimming gives no barcode at all.
    for (const B& b : {B{"", std::nullopt}, B{"   ", std::nullopt}, B{"  ABC-12 ", QStringLiteral("ABC-12")}}) {
        s.setBarcodeText(b.text);
        EXPECT_EQ(s.request().barcode, b.barcode) << b.text;
    }
}

TEST(ArticleStockPreview, PrintsTheBytesAsTheyAreInLandscapeUnderTheNameWithoutPdf) {
    EXPECT_EQ(ArticleStockPreview::printName("etat_stock_X.pdf"), "etat_stock_X");
    // Every ".pdf" is taken out, not just the ending: the one in the middle goes as well.
    EXPECT_EQ(ArticleStockPreview::printName("etat.pdf_stock.pdf"), "etat_stock");
    EXPECT_EQ(ArticlePrintSummaryItem{}.chipColour(), QColor(0x0B, 0x8E, 0x36));

    auto service = std::make_shared<RecordingPrintService>();
    service->proposed = pdf::PageFormat::a4();  // the printer proposes portrait
    pdf::setPrintService(service);
    const QByteArray bytes = "%PDF-1.4 stand-in";
    await(ArticleStockPreview::print(bytes, "etat_stock_Kaloum.pdf"));
    // The service is registered outside this test's scope, so it is taken out again before the
    // checks, where a fatal failure would skip it. The local pointer keeps the recorded jobs
    // alive.
    pdf::setPrintService(nullptr);
    ASSERT_EQ(service->printed.size(), 1u);
    EXPECT_EQ(service->printed[0].jobName, "etat_stock_Kaloum");
    // The proposed portrait format must not win over landscape.
    EXPECT_EQ(service->printed[0].format, pdf::PageFormat::a4Landscape());
    EXPECT_EQ(service->printed[0].bytes, bytes);
}

}  // namespace
