// The catalogue and the product card as a person reads them, and the files they are shared as.
#include "social_fixture.h"

#include "foundation/app_translations.h"
#include "social/social_file_names.h"
#include "social/social_pdf_services.h"
#include "support/pdf_page_check.h"
#include "support/poppler.h"
#include "support/qr_decode.h"
#include "support/recording_print_service.h"
#include "support/render_dir.h"

#include <QFile>
#include <QTemporaryDir>

using docdb::Map;

namespace {

class SocialPdfTest : public SocialFixture {
protected:
    // The expected texts below are French, so the locale is set before each test builds its pages.
    void SetUp() override { AppTranslations::setLocale("fr_FR"); }
    // Prices follow the number, so "Produit 1" costs 1000 and "Produit 60" costs 60000. A text
    // check can therefore tie a price to its line.
    std::vector<Produit> produits(int n) {
        std::vector<Produit> out;
        for (int i = 1; i <= n; ++i) out.push_back(produit(QStringLiteral("P%1").arg(i), QStringLiteral("Produit %1").arg(i), 1000 * i));
        return out;
    }
    // Kept beside the renders for a look.
    static void keep(const QByteArray& pdf, const QString& name) {
        QFile f(renders::renderDir("social") + "/" + name);
        // A file that can't be opened is passed over: the copy is for the eye, and no check
        // depends on it.
        if (f.open(QIODevice::WriteOnly)) f.write(pdf);
    }
    // Pages count from 1 while the pictures count from 0, hence page - 1. A page past the last
    // gives an empty list, so the comparison fails instead of reading out of range.
    QStringList qrTexts(const QByteArray& pdf, int page) {
        const QStringList pngs = poppler::toPng(pdf, dir.filePath("page"), 150);
        if (page > pngs.size()) return {};
        return decodeQrCodes(QImage(pngs[page - 1]));
    }
    RecordingPrintService print;
    // Both services hand their files to the same print fake, so print.shared holds whatever either
    // of them shared, as pairs of file name and bytes.
    SocialCatalogExportService catalogue{presence, print};
    SocialProductCardService cards{presence, print};
    QTemporaryDir dir;
};

// Each unwanted character becomes its own underscore and runs are not merged: in "Riz / 25 kg" the
// space, the slash and the next space give three. The catalogue and the card keep capitals, while
// the QR picture's name is put in lower case. An empty or blank shop name falls back to
// "boutique".
TEST_F(SocialPdfTest, FileNamesCarryNoSeparator) {
    EXPECT_EQ(SocialFileNames::catalogue("Chez Awa"), "catalogue-Chez_Awa.pdf");
    EXPECT_EQ(SocialFileNames::productCard("Riz / 25 kg"), "dorvik-Riz___25_kg.pdf");
    EXPECT_EQ(SocialFileNames::qrImage(""), "qr-boutique.png");
    EXPECT_EQ(SocialFileNames::qrImage("  "), "qr-boutique.png");
    EXPECT_EQ(SocialFileNames::qrImage("Chez Nous"), "qr-chez_nous.png");
    EXPECT_EQ(SocialFileNames::qrImage(QString::fromUtf8("Café")), "qr-caf_.png");
}

// With no products the share ends before the print service is reached, so no empty catalogue is
// offered.
TEST_F(SocialPdfTest, AnEmptyListMakesNothing) {
    await(catalogue.shareCatalogPdf(shop(), {}));
    EXPECT_TRUE(print.shared.empty());
}

TEST_F(SocialPdfTest, SixtyProductsRunOverPagesWithTheHeaderOnce) {
    Map m = shopMap(Map{{"slug", "chez-awa"}, {"titre", "Chez Awa"}});
    m.insert("nom", "Chez Awa");
    const Boutique b = Boutique::fromJson("B1", m);
    await(catalogue.shareCatalogPdf(b, produits(60)));
    ASSERT_EQ(print.shared.size(), 1u);
    EXPECT_EQ(print.shared[0].first, "catalogue-Chez_Awa.pdf");
    const QByteArray pdf = print.shared[0].second;
    keep(pdf, "catalogue.pdf");
    const poppler::Info info = poppler::info(pdf);
    // A lower bound, since the exact number of pages depends on the layout. It has to stop the
    // test when it fails, because page 2 is read below.
    ASSERT_GE(info.pages, 2);
    EXPECT_EQ(info.title, QString::fromUtf8("Chez Awa — Catalogue (60 produits)"));
    EXPECT_NEAR(info.pageSize.width(), 595.28, 0.5);
    EXPECT_EQ(renders::report(renders::checkPage(pdf, 1, {"Chez Awa", "620000001", "https://shops.test/b/chez-awa", "Catalogue (60 produits)",
                                                          "Produit", "Prix", "Produit 1", "1 000 FG"})),
              "");
    // The last product and the closing sentence must share the last page, whatever its number.
    EXPECT_EQ(renders::report(renders::checkPage(pdf, info.pages, {"Produit 60", "Visitez la vitrine en ligne ou scannez le QR code."})), "");
    EXPECT_FALSE(poppler::pageText(pdf, 2).contains("Catalogue (60")) << "the title once";
    // Counted over all pages. The QR code carries the same address as a drawing, so it adds
    // nothing to the extracted text.
    EXPECT_EQ(poppler::text(pdf).count("https://shops.test/b/chez-awa"), 1) << "the header once";
    EXPECT_EQ(qrTexts(pdf, 1), QStringList{"https://shops.test/b/chez-awa"});
    EXPECT_EQ(catalogue.shareText(b), "Catalogue Chez Awa : https://shops.test/b/chez-awa");
}

// buildCatalogPdf returns the bytes directly, without a share. The first product costs 1000 and
// would read "1 000 FG" if the storefront's setting were ignored.
TEST_F(SocialPdfTest, HiddenPricesReadOnRequest) {
    const QByteArray pdf = catalogue.buildCatalogPdf(shop(Map{{"afficher_prix", false}}), produits(2));
    EXPECT_EQ(renders::report(renders::checkPage(pdf, 1, {"Prix sur demande"})), "");
    EXPECT_FALSE(poppler::text(pdf).contains("1 000 FG"));
}

TEST_F(SocialPdfTest, TheCardCutsItsDescriptionAndCarriesTheProductAddress) {
    // Twelve numbered sentences joined into one paragraph, more than the card can show, so the
    // numbers tell where the cut fell.
    QStringList lines;
    for (int i = 1; i <= 12; ++i) lines << QStringLiteral("Ligne numéro %1 de la description du produit").arg(i);
    const Produit riz = produit("P1", "Riz / 25 kg", 250000, Map{{"description", lines.join(' ')}});
    await(cards.shareProductCard(shop(Map{{"slug", "kaloum"}}), riz));
    ASSERT_EQ(print.shared.size(), 1u);
    EXPECT_EQ(print.shared[0].first, "dorvik-Riz___25_kg.pdf");
    const QByteArray pdf = print.shared[0].second;
    keep(pdf, "product_card.pdf");
    const poppler::Info info = poppler::info(pdf);
    EXPECT_EQ(info.pages, 1);
    // Just the start of the title is fixed here: the product's name and the dash.
    EXPECT_TRUE(info.title.startsWith(QString::fromUtf8("Riz / 25 kg — "))) << info.title.toStdString();
    EXPECT_NEAR(info.pageSize.width(), 360, 0.5);
    EXPECT_NEAR(info.pageSize.height(), 640, 0.5);
    // The header band runs to the page's edges by design: only its ink there is let through.
    QList<renders::Finding> findings = renders::checkPage(
        pdf, 1, {"Boutique Kaloum", "Découvrez sur la vitrine en ligne", "Riz / 25 kg", "250 000 FG", "Scannez pour voir le produit"});
    // Both conditions are needed: a finding that names a text off the page stays in the list and
    // still fails the test.
    findings.removeIf([](const renders::Finding& f) { return f.problem == "off the page" && f.text.isEmpty(); });
    EXPECT_EQ(renders::report(findings), "");
    const QString text = poppler::pageText(pdf, 1);
    // The space after the 1 matters: without it "Ligne numéro 10" or "11" would match as well.
    EXPECT_TRUE(text.contains("Ligne numéro 1 ")) << text.toStdString();
    EXPECT_FALSE(text.contains("Ligne numéro 12")) << "cut to four lines";
    EXPECT_EQ(qrTexts(pdf, 1), QStringList{"https://shops.test/b/kaloum/p/P1"});
    // The address is the last line of the share text, which section picks with -1.
    EXPECT_EQ(cards.shareText(shop(Map{{"slug", "kaloum"}}), riz).section('\n', -1), "https://shops.test/b/kaloum/p/P1");
}

}  // namespace
