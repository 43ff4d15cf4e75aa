// The returns report read back from its PDF: its figures and summaries, the product rows summed
// and ordered by amount, a dash for an absent customer, landscape A4 pages, and the print of the
// page's filtered list under "rapport_retours".
#include "../retour_screens_fixture.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "pdf/pdf_image_bytes.h"
#include "stock_control/retour_defectueux_page_state.h"
#include "stock_control/retours_report_pdf.h"
#include "support/pdf_page_check.h"
#include "support/poppler.h"
#include "support/recording_print_service.h"
#include "support/render_dir.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using C = CompensationRetourDefectueux;

namespace {

// Builds a return in memory, without the store. The number is put together from the quantity and
// the id: "a1" with quantity 1 gives "RET-1234-1-A1". Date, reason and operator are the same for
// each, so the tests differ only in what they pass. A client of nullopt means there is none, which
// is not the same as an empty name.
RetourDefectueux rrpRetour(const QString& id, const QString& produit, qint64 quantite, qint64 montant, C comp,
                        std::optional<QString> client = QStringLiteral("Mamadou Diallo")) {
    RetourDefectueux r;
    r.id = id;
    r.numero = "RET-1234-" + QString::number(quantite) + "-" + id.toUpper();
    r.commandeNumero = "1234";
    r.produitNom = produit;
    r.quantite = quantite;
    r.montant = montant;
    r.motif = MotifRetourDefectueux::ecran;
    r.compensation = comp;
    r.date = QDateTime(QDate(2026, 3, 5), QTime(9, 30));
    r.clientNom = std::move(client);
    r.operateurNom = QStringLiteral("Awa Camara");
    return r;
}

// The name is looked for on the first page, and the currency matches the one rrpMoney formats
// with.
Boutique rrpKaloum() {
    Boutique b;
    b.id = "B1";
    b.nom = "Boutique Kaloum";
    b.devise = "GNF";
    return b;
}

// Renders the whole report to PDF bytes. The period is passed as ready text and the logo is the
// built-in fallback, so no test needs a store or an image.
QByteArray rrpRender(const std::vector<RetourDefectueux>& retours) {
    return RetoursReportPdf::document(rrpKaloum(), PdfImageBytes::fallbackLogo(), "du 1 mars 2026 au 17 mars 2026", retours).render();
}
// Reads the text back out of the PDF and squeezes it, so that a table row can be looked for as one
// string with single spaces between its cells.
QString rrpPlain(const QByteArray& pdf) { return poppler::squeeze(poppler::text(pdf)); }
QString rrpMoney(qint64 v) { return Money::moneyFormat(docdb::Value(v), "GNF"); }

}  // namespace

// The amounts are chosen so that the order depends on the sums: Chargeur's 6000 is more than
// either Téléphone X return (5000 and 3000), but less than the two together (8000).
TEST(RetoursReportPdfTest, ProductsAreSummedAndOrderedByAmount) {
    const std::vector<RetourDefectueux> retours = {rrpRetour("a1", "Téléphone X", 1, 5000, C::echange), rrpRetour("a2", "Chargeur", 1, 6000, C::avoir),
                                                   rrpRetour("a3", "Téléphone X", 2, 3000, C::remboursement)};
    // The key function decides what is grouped, here the product's name.
    const std::vector<RetoursReportPdf::GroupRow> rows =
        RetoursReportPdf::groupBy(retours, [](const RetourDefectueux& r) { return r.produitNom; });
    // Each row holds the name, the number of returns, the units and the amount. Téléphone X has 2
    // returns, 1 + 2 = 3 units and 5000 + 3000 = 8000: a return's amount is added as it stands and
    // not multiplied by its quantity.
    EXPECT_EQ(rows, (std::vector<RetoursReportPdf::GroupRow>{{"Téléphone X", 2, 3, 8000}, {"Chargeur", 1, 1, 6000}}));

    const QByteArray pdf = rrpRender(retours);
    const QString text = rrpPlain(pdf);
    // The figures cover the whole list: 3 returns, 1 + 1 + 2 = 4 units and 5000 + 6000 + 3000 =
    // 14000. The period was passed in lower case and is printed in capitals.
    for (const QString& line : {AppTranslations::tr("retour_def_report"), QString("DU 1 MARS 2026 AU 17 MARS 2026"),
                                AppTranslations::tr("store") + " : Boutique Kaloum",
                                AppTranslations::tr("retour_def_report_count") + " : 3",
                                AppTranslations::tr("retour_def_report_qty") + " : 4",
                                AppTranslations::tr("retour_def_report_amount") + " : " + rrpMoney(14000)})
        EXPECT_TRUE(text.contains(line)) << line.toStdString() << "\n" << text.toStdString();
    const qsizetype byProduct = text.indexOf(AppTranslations::tr("retour_def_report_by_product"));
    const qsizetype details = text.indexOf(AppTranslations::tr("retour_def_report_details"));
    ASSERT_GT(byProduct, 0);
    ASSERT_GT(details, byProduct);
    // The product names also occur in the details, so both rows have to lie between the two
    // headings, in order of amount. A row that is missing gives -1 and fails the same comparison.
    const qsizetype first = text.indexOf("Téléphone X 2 3 " + rrpMoney(8000), byProduct);
    const qsizetype second = text.indexOf("Chargeur 1 1 " + rrpMoney(6000), byProduct);
    EXPECT_TRUE(first > byProduct && second > first && second < details) << text.toStdString();
    for (const char* heading : {"retour_def_report_by_compensation", "retour_def_report_by_motif"})
        EXPECT_TRUE(text.contains(AppTranslations::tr(heading))) << heading;
    EXPECT_EQ(renders::report(renders::checkPage(pdf, 1, {AppTranslations::tr("retour_def_report"), "Boutique Kaloum"})), "");
    // Pages after the first are checked without any expected text. If the report fits on one page
    // the loop does not run.
    for (int page = 2; page <= poppler::info(pdf).pages; ++page) EXPECT_EQ(renders::report(renders::checkPage(pdf, page, {})), "") << page;
    poppler::toPng(pdf, renders::renderDir("stock_control") + "/rapport_retours", 96);
}

TEST(RetoursReportPdfTest, AnAbsentCustomerPrintsADashAndAnEmptyOneNothing) {
    // The first return has no customer at all, the second has one whose name is empty. The
    // optional keeps the two cases apart down to the printed row.
    const QString text = rrpPlain(rrpRender({rrpRetour("b1", "Radio", 1, 4000, C::echange, std::nullopt),
                                       rrpRetour("b2", "Lampe", 1, 3500, C::echange, QString())}));
    // The three \S+ stand for the words between the amount's digits and the customer, whose
    // wording is not under test here.
    EXPECT_TRUE(QRegularExpression("Radio 1 4 000 \\S+ \\S+ \\S+ — Awa Camara").match(text).hasMatch()) << text.toStdString();
    // The same three words, then the operator directly. A dash printed for the empty name would be
    // a fourth word and break the match.
    EXPECT_TRUE(QRegularExpression("Lampe 1 3 500 \\S+ \\S+ \\S+ Awa Camara").match(text).hasMatch()) << text.toStdString();
}

TEST(RetoursReportPdfTest, ALongListFlowsOverLandscapeA4Pages) {
    std::vector<RetourDefectueux> retours;
    // 120 different products, so the summary by product is as long as the details. The index is
    // padded to three digits, 7 giving "c007", and the amounts rise from 1000 to 1119.
    for (int i = 0; i < 120; ++i) retours.push_back(rrpRetour(QString("c%1").arg(i, 3, 10, QChar('0')), QString("Article %1").arg(i), 1, 1000 + i, C::avoir));
    const QByteArray pdf = rrpRender(retours);
    const poppler::Info info = poppler::info(pdf);
    EXPECT_GE(info.pages, 3);
    // A4 in PDF points, the long side across: 297 mm is 841.89 and 210 mm is 595.28. One point of
    // rounding is allowed.
    EXPECT_NEAR(info.pageSize.width(), 841.89, 1);
    EXPECT_NEAR(info.pageSize.height(), 595.28, 1);
    // Article 119 has the highest amount, so the product summary puts it first. Finding it on the
    // last page therefore shows that the details were not sorted and that no row was cut off.
    // Pages count from 1, so info.pages is the last.
    EXPECT_TRUE(poppler::pageText(pdf, info.pages).contains("Article 119")) << "the detail keeps the given order to the end";
    for (int page = 1; page <= info.pages; ++page) EXPECT_EQ(renders::report(renders::checkPage(pdf, page, {})), "") << page;
}

// A suite of its own, because GoogleTest does not let TEST and TEST_F share one suite name and the
// tests above need no fixture.
class RetoursReportPrintTest : public RetourScreensFixture {};

TEST_F(RetoursReportPrintTest, ThePagePrintsItsFilteredListAsRapportRetours) {
    const QDateTime day(QDate(2026, 3, 5), QTime(10, 0));
    storeRapport({"r1", "P", 1, 5000, "echange", day});
    storeRapport({"r2", "Q", 2, 7000, "avoir", day.addSecs(60)});
    // The page's state is used without its widget. Start and end are the same moment, yet r2, one
    // minute later, has to be in the list: the period reaches beyond the time passed as its end.
    RetourDefectueuxPageState s(screenSources(), shopOf("B1"), RetourDefectueuxPageState::Period{day, day});
    await(s.load());
    // Set after the load, so the print has to follow the filtered list and not everything that was
    // loaded.
    s.setFilter(C::avoir);
    auto printer = std::make_shared<RecordingPrintService>();
    pdf::setPrintService(printer);
    // print() is awaited here, so the job is already recorded when the next checks run and no
    // polling is needed.
    EXPECT_EQ(await(s.print()), RetourDefectueuxPageState::PrintOutcome::printed);
    pdf::setPrintService(nullptr);
    ASSERT_EQ(printer->printed.size(), 1u);
    EXPECT_EQ(printer->printed[0].jobName, RetoursReportPdf::fileName);
    // The page format goes to the printer separately from the PDF, so it has to be landscape as
    // well.
    EXPECT_TRUE(printer->printed[0].format.size.width() > printer->printed[0].format.size.height()) << "landscape";
    const QString text = rrpPlain(printer->printed[0].bytes);
    EXPECT_TRUE(text.contains("Produit Q")) << text.toStdString();
    EXPECT_FALSE(text.contains("Produit P")) << "the filter narrows the print";
    // The figures follow the filter too: 1 return, not the 2 in the period.
    EXPECT_TRUE(text.contains(AppTranslations::tr("retour_def_report_count") + " : 1"));
}
