/*
 * Builds the sales and stock history PDFs from small hand-made order snapshots and checks the
 * text, page size and page count that come out. A snapshot goes through a compute service, its
 * result into a report's build, and the rendered bytes back through poppler as text. The last
 * tests call generate instead, which runs the same path from raw orders and hands the file to the
 * print service. The fixture puts a recording printer in that global place, so those tests read
 * what was shared or printed once await has finished.
 */
#include "reports/daily_report_pdf.h"
#include "reports/rapport_vente.h"
#include "reports/stock_history_report_pdf.h"
#include "reports/stock_history_service.h"

#include "errors/error.h"
#include "foundation/app_translations.h"
#include "support/pdf_page_check.h"
#include "support/poppler.h"
#include "support/recording_print_service.h"
#include "support/render_dir.h"
#include "support/test_util.h"
#include "platform/deployment_settings.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

namespace {

using docdb::Array;
using docdb::Map;
using docdb::Value;

// The NFKC step turns no-break spaces into plain ones, so expected texts such as "3 000 FG" can be
// typed with ordinary spaces whichever kind the number format puts between the thousands.
QString plain(const QString& s) { return poppler::squeeze(s).normalized(QString::NormalizationForm_KC); }
QString textOf(const QByteArray& pdf) { return plain(poppler::text(pdf)); }

// The product sits inside the line as it stood at the sale, so stock is the level before the
// line's quantity is taken off: 12 with quantity 1 leads to the 11 expected in the stock history.
Map ligne(const QString& id, const QString& nom, const QString& categorie, qint64 prix, qint64 quantite, qint64 stock) {
    return Map{{"produit", Map{{"id", id}, {"nom", nom}, {"categorie", Map{{"nom", categorie}}}, {"prix_vente", prix}, {"stock", stock}}},
               {"quantite", quantite}};
}
// The payment carries the order's own date, so by default it does not count as paid on another
// day. The paid amount stays 3000 whatever the lines add up to.
Map order(const QString& numero, const QString& date, Array lignes, Map extra = {}) {
    Map m{{"numero_commande", numero}, {"date_commande", date}, {"montant_payer", 3000}, {"benefice", 600}, {"lignes", lignes},
          {"paiements", Array{Map{{"methode", "Espèces"}, {"montant", 3000}, {"date_paiement", date}}}},
          {"client", Map{{"nom", "Mamadou Diallo"}, {"telephone", "620001122"}}}, {"caissier", Map{{"nom", "Awa"}}}};
    // Extras go in last so that a test can replace a default such as the client or the cashier,
    // not just add keys.
    for (const auto& [k, v] : extra) m.insert(k, v);
    return m;
}
// Riz makes one third of the line amounts.
SalesStatisticsService::Snapshot small(bool wholesale) {
    // Amounts are 1 x 1000 and 2 x 1000, which add up to the 3000 paid, so the line totals and the
    // order total agree in the report.
    return {order("C1", "2026-03-05T10:00:00", {ligne("P1", "Riz", "Céréales", 1000, 1, 12), ligne("P2", "Huile", "Épicerie", 1000, 2, 30)},
                  wholesale ? Map{{"commande_en_gros", true}} : Map{})};
}

// Each test gets its own world, printer and shop. The shop's GNF currency is why amounts are
// expected to end in "FG".
class ReportPdfTest : public ::testing::Test {
protected:
    TestWorld world;
    std::shared_ptr<RecordingPrintService> printer = std::make_shared<RecordingPrintService>();
    Boutique shop = Boutique::fromJson("B1", Map{{"nom", "Chez Awa"}, {"devise", "GNF"}, {"entreprise", Map{{"id", "E1"}}}});

    // The locale has to be set before a report is built, because both the labels looked up with T
    // and the expected French amounts depend on it.
    ReportPdfTest() {
        AppTranslations::setLocale("fr_FR");
        pdf::setPrintService(printer);
    }
    // The print service is global and outlives the test, so it is cleared here; otherwise the next
    // test could still reach this one's printer.
    ~ReportPdfTest() override { pdf::setPrintService(nullptr); }

    // Writes the pages as images for a person to look at and checks for A4 upright: 210 x 297 mm
    // at 72 points per inch is 595.28 x 841.89. The checks are not fatal, so the caller's text
    // checks still run after a failure.
    void keep(const QByteArray& pdf, const QString& name) {
        const QStringList pngs = poppler::toPng(pdf, renders::renderDir("reports") + QLatin1Char('/') + name);
        EXPECT_FALSE(pngs.isEmpty());
        const poppler::Info info = poppler::info(pdf);
        EXPECT_NEAR(info.pageSize.width(), 595.28, 0.5);
        EXPECT_NEAR(info.pageSize.height(), 841.89, 0.5);
    }
};

}  // namespace

// A label with both "du" and "au" is a period and one with "du" alone is a day. An upper-case
// weekday label also counts as a day, while English text and a bare date fall back to the general
// title.
TEST(ReportTitles, ChooseByTheWordsOfTheLabel) {
    AppTranslations::setLocale("fr_FR");
    struct Case {
        const char* label;
        const char* key;
    } cases[] = {
        {"du 1 déc. 2026 au 14 déc. 2026", "periodic_report"},
        {"du 13 déc. 2026", "daily_report"},
        {"VEN. 13 DÉC. 2026", "daily_report"},
        {"from 1 Dec 2026 to 14 Dec 2026", "report"},
        {"13 déc. 2026", "report"},  // the test is case-sensitive
    };
    for (const Case& c : cases) EXPECT_EQ(StockHistoryReportPdf::determinerTitreRapport(QString::fromUtf8(c.label)), T(c.key)) << c.label;
}

// A run of refused characters becomes one underscore, and none is left at either end: ?" between c
// and d gives a single one, and a label of only slashes and spaces leaves the bare prefix. Dots
// and accented letters stay, so "../../etc" keeps its dots but loses its slashes.
TEST(ReportFileNames, KeepOnlySafeRuns) {
    struct Case {
        const char* prefix;
        const char* label;
        const char* name;
    } cases[] = {
        {"rapport", "du 1 déc. 2026 au 14 déc. 2026", "rapport_du_1_déc._2026_au_14_déc._2026"},
        {"rapport", " / // ", "rapport"},
        {"historique_stock", "  /\\  ", "historique_stock"},
        {"rapport", "a:b*c?\"d<e>f|g,h", "rapport_a_b_c_d_e_f_g_h"},
        {"rapport", "_x__y_", "rapport_x_y"},
        {"historique_stock", "../../etc", "historique_stock_.._.._etc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RapportVente::reportFileName(QString::fromUtf8(c.prefix), QString::fromUtf8(c.label)), QString::fromUtf8(c.name)) << c.label;
}

// Day, month and hour are padded to two digits, and a missing date gives an empty text instead of
// a placeholder.
TEST(ReportStockDates, DayMonthYearHourMinute) {
    EXPECT_EQ(RapportVente::formatStockDate(QDateTime(QDate(2026, 3, 5), QTime(14, 7))), "05/03/2026 14:07");
    EXPECT_EQ(RapportVente::formatStockDate(QDateTime(QDate(2026, 12, 31), QTime(9, 0))), "31/12/2026 09:00");
    EXPECT_EQ(RapportVente::formatStockDate(std::nullopt), "");
}

TEST_F(ReportPdfTest, TheSalesReportShowsItsSummaryAndSections) {
    const QByteArray pdf =
        DailyReportPdf::build("du 5 mars 2026", shop, SalesStatisticsService::compute(small(false), false)).render();
    keep(pdf, "sales_report");
    const QString t = textOf(pdf);
    EXPECT_TRUE(t.contains(T("daily_report"))) << t.toStdString();
    EXPECT_TRUE(t.contains("DU 5 MARS 2026"));
    EXPECT_TRUE(t.contains(T("store") + " : Chez Awa"));
    EXPECT_TRUE(t.contains(T("total_sales_ttc") + " : 3 000 FG")) << t.toStdString();
    EXPECT_TRUE(t.contains(T("profit") + " : 600 FG"));
    EXPECT_TRUE(t.contains(T("total_orders") + " : 1"));
    // The figures after the name are units, amount and share of the line total: 1000 of 3000 is
    // 33,3 % and 2000 of 3000 is 66,7 %. Épicerie has a single line of two units, so the 2 counts
    // units and not lines.
    EXPECT_TRUE(t.contains("Céréales 1 1 000 FG 33,3 % -")) << t.toStdString();
    EXPECT_TRUE(t.contains("Épicerie 2 2 000 FG 66,7 % -"));
    EXPECT_TRUE(t.contains("Mamadou Diallo 620001122 1 3 000 FG"));
    EXPECT_TRUE(t.contains("Espèces 3 000 FG"));
    // The order is neither wholesale nor paid on another day, so both optional sections must stay
    // out, title included.
    EXPECT_FALSE(t.contains(T("wholesale_sales_stats")));
    EXPECT_FALSE(t.contains(T("prior_order_payments_title")));
    for (const char* section : {"payment_methods", "sales_by_category", "top_10_articles", "revenue_by_client", "revenue_by_agent",
                                "revenue_by_product", "most_sold_products", "least_sold_products"})
        EXPECT_TRUE(t.contains(T(section))) << section;
    // Fewer than five products: the two rankings in opposite orders.
    const int most = t.indexOf(T("most_sold_products")), least = t.indexOf(T("least_sold_products"));
    // Product names can occur in other tables too, so each search starts at the heading of its own
    // ranking. Huile sold 2 and Riz 1, hence Huile leads the first ranking and Riz the second.
    EXPECT_LT(t.indexOf("Huile 2", most), t.indexOf("Riz 1", most));
    EXPECT_LT(t.indexOf("Riz 1", least), t.indexOf("Huile 2", least));
    const auto findings = renders::checkPage(pdf, 1, {T("sales_summary"), T("payment_methods")});
    EXPECT_TRUE(findings.isEmpty()) << renders::report(findings);
}

// A cashier's account address is his sign-in name; the agents' table leaves it out, and keeps a real one.
TEST_F(ReportPdfTest, TheAgentsTableNeverPrintsASignInAddress) {
    // The setting must be in place before the report is built, since it decides which addresses
    // count as sign-in names.
    world.setSetting(platform::Setting::signInEmailDomain, QStringLiteral("comptes.dorvik.local"));
    const Array lines{ligne("P1", "Riz", "Céréales", 1000, 1, 12)};
    const SalesStatisticsService::Snapshot orders{
        order("C1", "2026-03-05T10:00:00", lines, {{"caissier", Map{{"nom", "Awa"}, {"email", "224620000002@comptes.dorvik.local"}}}}),
        order("C2", "2026-03-05T11:00:00", lines, {{"caissier", Map{{"nom", "Binta"}, {"email", "binta@example.test"}}}})};
    const QString t = textOf(DailyReportPdf::build("x", shop, SalesStatisticsService::compute(orders, false)).render());
    // The real address must show, otherwise a table that printed no address at all would pass the
    // next check.
    EXPECT_TRUE(t.contains(QStringLiteral("binta@example.test"))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("@comptes"))) << t.toStdString();
}

TEST_F(ReportPdfTest, TheWholesaleBoxAndPriorDaySectionComeOnlyWithTheirFigures) {
    const QString wholesale = textOf(DailyReportPdf::build("x", shop, SalesStatisticsService::compute(small(true), false)).render());
    EXPECT_TRUE(wholesale.contains(T("wholesale_sales_stats")));
    EXPECT_TRUE(wholesale.contains(T("wholesale_orders_count") + " : 1"));
    SalesStatisticsService::Snapshot later = small(false);
    // The new list replaces the default payment. Its date, 7 March, is two days after the order's
    // 5 March, which is what brings up the section for earlier orders.
    later[0].insert("paiements", Array{Map{{"methode", "Wave"}, {"montant", 500}, {"date_paiement", "2026-03-07T10:00:00"}}});
    const QString prior = textOf(DailyReportPdf::build("x", shop, SalesStatisticsService::compute(later, false)).render());
    EXPECT_TRUE(prior.contains(T("prior_order_payments_title")));
    EXPECT_TRUE(prior.contains("C1")) << prior.toStdString();
    EXPECT_TRUE(prior.contains("Wave 500 FG"));
}

TEST_F(ReportPdfTest, TheStockHistoryReportListsEachSale) {
    const QByteArray pdf = StockHistoryReportPdf::build("du 1 mars 2026 au 5 mars 2026", shop,
                                                        StockHistoryService::compute(small(false), false))
                               .render();
    keep(pdf, "stock_history_report");
    const QString t = textOf(pdf);
    EXPECT_TRUE(t.contains(T("stock_history")));
    EXPECT_TRUE(t.contains(T("periodic_report")));
    EXPECT_TRUE(t.contains(T("category_colon") + ": Céréales"));
    // After the date and order number come the stock before, the quantity and the stock after: 12
    // - 1 = 11, and 30 - 2 = 28 for Huile.
    EXPECT_TRUE(t.contains("05/03/2026 10:00 C1 12 1 11")) << t.toStdString();
    EXPECT_TRUE(t.contains("05/03/2026 10:00 C1 30 2 28"));
    // Riz is the order's first line, yet Huile comes first: products are listed by name, not in
    // the order sold.
    EXPECT_LT(t.indexOf("Huile"), t.indexOf("Riz"));
    const QString empty = textOf(StockHistoryReportPdf::build("x", shop, {}).render());
    EXPECT_TRUE(empty.contains(T("no_product_found_orders")));
}

TEST_F(ReportPdfTest, ALongPeriodFlowsOverA4PagesAndIsShared) {
    SalesStatisticsService::Snapshot year;
    // Each order has its own client but the same product, so the length comes from 2000 client
    // rows in the sales report and 2000 sales of one product in the stock history. Stock starts at
    // 5000 - i, so it never runs out.
    for (int i = 0; i < 2000; ++i)
        year.push_back(order(QString("C%1").arg(i), "2026-03-05T10:00:00", {ligne("P1", "Riz", "Céréales", 1000, 1, 5000 - i)},
                             {{"client", Map{{"nom", QString("Client %1").arg(i)}}}}));
    // With true as second argument the file is shared, with false, as further down, it is printed.
    // The shared entry pairs a file name, made from the label, with the bytes.
    await(DailyReportPdf::generate("du 1 janv. 2026 au 31 déc. 2026", true, false, shop, year));
    ASSERT_EQ(printer->shared.size(), 1u);
    EXPECT_EQ(printer->shared[0].first, "rapport_du_1_janv._2026_au_31_déc._2026.pdf");
    const poppler::Info info = poppler::info(printer->shared[0].second);
    EXPECT_GT(info.pages, 10);
    EXPECT_NEAR(info.pageSize.width(), 595.28, 0.5);
    // The client table's header comes again on the next page.
    EXPECT_TRUE(plain(poppler::pageText(printer->shared[0].second, info.pages)).contains(T("total_amount")));

    await(StockHistoryReportPdf::generate("x", false, false, shop, year));
    ASSERT_EQ(printer->printed.size(), 1u);
    EXPECT_GT(poppler::info(printer->printed[0].bytes).pages, 10);
}

TEST_F(ReportPdfTest, AReportPastThePageCapFailsToTheCaller) {
    SalesStatisticsService::Snapshot huge;
    Array lignes;
    // Every line has its own product id, so the stock history has to lay out 15000 separate
    // products, which is too much for the page cap.
    for (int i = 0; i < 15000; ++i) lignes.push_back(ligne(QString("P%1").arg(i), QString("Produit %1").arg(i), "C", 10, 1, 1));
    huge.push_back(order("C1", "2026-03-05T10:00:00", lignes));
    bool failed = false;
    // Only this error type with this code counts as the expected failure; another exception leaves
    // the try block and fails the test.
    try {
        await(StockHistoryReportPdf::generate("x", false, false, shop, huge));
    } catch (const dorvik::Error& e) {
        failed = dorvik::hasCode(e, "invalid-argument");
    }
    EXPECT_TRUE(failed);
    // The failure must come before the print step, so that no partial document reaches the
    // printer.
    EXPECT_TRUE(printer->printed.empty());
}
