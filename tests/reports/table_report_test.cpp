/*
 * Checks the generic table report: conversion of cell values to text, the landscape layout with
 * letterhead and page numbers, the summary footer, and the choice of logo. Rows go with a shop, an
 * optional footer and a title into generateDocument, which works asynchronously against the test
 * world's database, guard and http client. The tests await its bytes and read text, word positions
 * and page data back through poppler. The first row of the table is its heading, which the layout
 * tests count on.
 */
#include "reports/table_report.h"

#include "pdf/pdf_image_bytes.h"
#include "platform/deployment_settings.h"
#include "support/png_bytes.h"
#include "support/poppler.h"
#include "support/render_dir.h"
#include "support/test_util.h"
#include "support/test_world.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// The id is fixed because the logo test stores its document under boutiques/b1 and the lookup has
// to find it.
Boutique shopNamed(const QString& nom) {
    Boutique b;
    b.id = QStringLiteral("b1");
    b.nom = nom;
    return b;
}

// Row 0 holds the headings, so n = 0 still gives one row. Stock is twice the index, and the last
// column is null to cover empty cells in a real layout.
TableReport::Rows stockRows(int n) {
    TableReport::Rows rows{{QStringLiteral("N°"), QStringLiteral("Article"), QStringLiteral("Catégorie"), QStringLiteral("Stock"),
                            QStringLiteral("Valeur")}};
    for (int i = 1; i <= n; ++i)
        rows.push_back({i, QStringLiteral("Article %1").arg(i), QStringLiteral("Boissons"), i * 2, QVariant()});
    return rows;
}

QByteArray png(const QColor& colour) { return pngBytes(colour); }

}  // namespace

// A null value keeps its place as an empty text, so later cells stay under their headings, and an
// empty row stays a row.
TEST(TableReport, ValuesBecomeTextsAndNoneAnEmptyCell) {
    const auto cells = TableReport::normalizePdfTableData({{1, 2.5, QVariant(), QStringLiteral("x")}, {}});
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0], (QStringList{"1", "2.5", "", "x"}));
    EXPECT_TRUE(cells[1].isEmpty());
}

TEST(TableReport, LongTablesContinueOverNumberedLandscapePages) {
    TestWorld world;
    Boutique shop = shopNamed(QStringLiteral("Chez Vuz"));
    shop.adresse = QStringLiteral("Kaloum, Conakry");
    shop.telephone = QStringLiteral("620000001");
    shop.email = QStringLiteral("vuz@example.com");
    const QByteArray bytes = await(TableReport::generateDocument(world.db(), world.guard(), world.http(), shop, stockRows(500), nullptr,
                                                                 QStringLiteral("ETAT DU STOCK")));
    const poppler::Info info = poppler::info(bytes);
    // Fatal, because the page loop below proves nothing about continued tables if there are too
    // few pages.
    ASSERT_GT(info.pages, 3);
    EXPECT_NEAR(info.pageSize.width(), 841.89, 0.01);
    EXPECT_NEAR(info.pageSize.height(), 595.28, 0.01);
    EXPECT_EQ(info.title, "ETAT DU STOCK");
    const QString first = poppler::squeeze(poppler::pageText(bytes, 1));
    for (const QString& s : {QStringLiteral("Chez Vuz"), QStringLiteral("Adresse: Kaloum, Conakry"), QStringLiteral("Tel: 620000001"),
                             QStringLiteral("Email: vuz@example.com"), QStringLiteral("ETAT DU STOCK"), QStringLiteral("Article 1 Boissons 2")})
        EXPECT_TRUE(first.contains(s)) << s.toStdString();
    for (int p = 1; p <= info.pages; ++p) {
        const QString page = poppler::squeeze(poppler::pageText(bytes, p));
        // Every page shows the total as well as its own number, so the total has to be right on
        // page 1 already.
        EXPECT_TRUE(page.contains(QStringLiteral("Page %1 / %2").arg(p).arg(info.pages))) << p;
        // The headings are printed again on every page the table continues on.
        EXPECT_TRUE(page.contains(QStringLiteral("Article Catégorie Stock Valeur"))) << p;
    }
    const QString all = poppler::text(bytes);
    // The space after the number stops "Article 1" from matching "Article 10". A count of exactly
    // one means no row was lost or printed twice at a page break.
    for (int i : {1, 250, 499, 500}) EXPECT_EQ(all.count(QRegularExpression(QStringLiteral("Article %1 ").arg(i))), 1) << i;
    // The figure columns are right-aligned (2, 1.2, 1 and 1 shares after the index's 22 points),
    // the index centred in its column.
    const auto words = poppler::words(bytes);
    // The page is 841.89 wide with 20 points of margin on each side and 22 for the index, which
    // leaves 779.89 for 5.2 shares. Stock ends after 2 + 1.2 + 1 = 4.2 of them, about 629.9
    // further on, so its right edge is near 671.9.
    const double stockRight = 20 + 22 + (841.89 - 40 - 22) * 4.2 / 5.2;
    // 1000 is the stock of row 500. The 5 points taken off are the space between the text and the
    // cell's edge.
    EXPECT_NEAR(poppler::word(words, QStringLiteral("1000")).box.right(), stockRight - 5, 1.5);
    EXPECT_NEAR(poppler::word(words, QStringLiteral("N°")).box.center().x(), 20 + 11, 1.5);
    const QStringList pages = poppler::toPng(bytes, renders::renderDir(QStringLiteral("reports")) + QStringLiteral("/table_report"), 60);
    EXPECT_EQ(pages.size(), info.pages);
}

// A shop registered before the e-mail was left empty holds its owner's sign-in address.
TEST(TableReport, TheLetterheadNeverPrintsTheSignInAddress) {
    TestWorld world;
    world.setSetting(platform::Setting::signInEmailDomain, QStringLiteral("comptes.dorvik.local"));
    // The second address has its domain in capitals, so the comparison with the setting must
    // ignore case.
    for (const char* email : {"224620000001@comptes.dorvik.local", "224620000001@COMPTES.DORVIK.LOCAL"}) {
        Boutique shop = shopNamed(QStringLiteral("Chez Vuz"));
        shop.telephone = QStringLiteral("620000001");
        shop.email = QString::fromLatin1(email);
        const QString text = poppler::squeeze(poppler::text(
            await(TableReport::generateDocument(world.db(), world.guard(), world.http(), shop, stockRows(3), nullptr, QStringLiteral("ETAT DU STOCK")))));
        // The phone must stay: only the e-mail line goes, label included, not the whole contact
        // block.
        EXPECT_TRUE(text.contains(QStringLiteral("Tel: 620000001"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Email:"))) << email << "\n" << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("dorvik.local"), Qt::CaseInsensitive)) << email;
    }
}

TEST(TableReport, ShopWithoutContactsSummaryAndEmptyTables) {
    TestWorld world;
    const Boutique shop = shopNamed(QStringLiteral("Boutique Nue"));
    // The argument is a list of rows, each a list of label and value pairs; here one row with
    // three cells.
    const pdf::BlockPtr footer = TableReport::buildStockReportSummaryFooter(
        {{{QStringLiteral("Articles"), QStringLiteral("500")},
          {QStringLiteral("Valeur de vente"), QStringLiteral("1 000 000 FG")},
          {QStringLiteral("Valeur achat"), QStringLiteral("700 000 FG")}}});
    const QByteArray withSummary =
        await(TableReport::generateDocument(world.db(), world.guard(), world.http(), shop, stockRows(3), footer, QStringLiteral("ETAT DU STOCK")));
    const QString text = poppler::squeeze(poppler::text(withSummary));
    EXPECT_TRUE(text.contains(QStringLiteral("Boutique Nue")));
    // An empty contact field must take its label with it, so that no bare "Tel:" is printed.
    for (const char* absent : {"Adresse:", "Tel:", "Email:"}) EXPECT_FALSE(text.contains(QString::fromLatin1(absent))) << absent;
    EXPECT_TRUE(text.contains(QStringLiteral("RECAPITULATIF")));
    // The three cells side by side, in the order given.
    const auto words = poppler::words(withSummary);
    // "Valeur" appears in two labels, so the cells are located by the words that tell them apart,
    // "vente" and "achat".
    const poppler::Word a = poppler::word(words, QStringLiteral("Articles")), v = poppler::word(words, QStringLiteral("vente")),
                        c = poppler::word(words, QStringLiteral("achat"));
    // Tops within a point of each other mean one row, and rising left edges give the order.
    // Vertical positions grow downwards, so a top beyond the title's bottom puts the cells below
    // it.
    EXPECT_NEAR(a.box.top(), v.box.top(), 1);
    EXPECT_LT(a.box.left(), v.box.left());
    EXPECT_LT(v.box.left(), c.box.left());
    EXPECT_GT(a.box.top(), poppler::word(words, QStringLiteral("RECAPITULATIF")).box.bottom());

    // No rows: the letterhead and the title only; a heading row alone: no data rows.
    const QString bare = poppler::squeeze(poppler::text(
        await(TableReport::generateDocument(world.db(), world.guard(), world.http(), shop, {}, nullptr, QStringLiteral("RAPPORT VIDE")))));
    EXPECT_TRUE(bare.contains(QStringLiteral("Boutique Nue")) && bare.contains(QStringLiteral("RAPPORT VIDE")));
    EXPECT_FALSE(bare.contains(QStringLiteral("RECAPITULATIF")));
    EXPECT_TRUE(bare.contains(QStringLiteral("Page 1 / 1")));
    const QString headingOnly = poppler::squeeze(poppler::text(
        await(TableReport::generateDocument(world.db(), world.guard(), world.http(), shop, stockRows(0), nullptr, QStringLiteral("T")))));
    EXPECT_TRUE(headingOnly.contains(QStringLiteral("Article Catégorie Stock Valeur")));
    EXPECT_FALSE(headingOnly.contains(QStringLiteral("Boissons")));
}

TEST(TableReport, TheLogoComesFromTheShopThenItsDocumentThenTheBrand) {
    TestWorld world;
    const QByteArray brand = PdfImageBytes::fallbackLogo();
    ASSERT_FALSE(brand.isEmpty());
    // Neither the shop nor a document: the brand icon.
    EXPECT_EQ(await(TableReport::loadBoutiqueLogoBytes(world.db(), world.guard(), world.http(), shopNamed(QStringLiteral("A")))), brand);
    // The stored document's logo when the shop copy has none.
    await(world.db().doc(QStringLiteral("boutiques/b1")).set(docdb::Map{{"nom", "A"}, {"logo", QString::fromLatin1(png(Qt::red).toBase64())}}));
    // One pixel's colour is compared and not the bytes, so the check does not depend on the image
    // coming back byte for byte.
    const QImage stored = QImage::fromData(await(TableReport::loadBoutiqueLogoBytes(world.db(), world.guard(), world.http(), shopNamed(QStringLiteral("A")))));
    EXPECT_EQ(stored.pixelColor(1, 1), QColor(Qt::red));
    // The shop's own logo first.
    Boutique own = shopNamed(QStringLiteral("A"));
    // The red logo is still stored at this point, so getting blue shows that the shop's own logo
    // wins over the document's.
    own.logo = docdb::Value(QString::fromLatin1(png(Qt::blue).toBase64()));
    EXPECT_EQ(QImage::fromData(await(TableReport::loadBoutiqueLogoBytes(world.db(), world.guard(), world.http(), own))).pixelColor(1, 1), QColor(Qt::blue));
}
