/*
 * Builds the stock report of a small shop and checks it at two levels: the table rows that collect
 * returns, and the finished result of build with its outcome, count, summary and PDF text. Tests
 * put products into the two stored categories, set the request's role, filter or search, and
 * compare the text poppler extracts with expected names and totals. The last test skips the store
 * and lays out a table directly, to compare the row limit with real pages.
 */
#include "product_list/produit_stock_report.h"

#include "catalogue/produit_filters.h"
#include "foundation/money.h"
#include "reports/table_report.h"
#include "product_list/produit_figures_fixture.h"
#include "support/poppler.h"

#include <gtest/gtest.h>

namespace K = ProduitKeys;
namespace F = ProduitFilters;
using docdb::Map;
using docdb::Value;
using Outcome = ProduitStockReport::Built::Outcome;

namespace {
// The expected amount goes through the same squeeze as the extracted PDF text, so both sides of a
// comparison have the same spacing.
QString gnf(qint64 v) { return poppler::squeeze(Money::moneyFormat(Value(v), QStringLiteral("GNF"))); }

Map in(const QString& id, const QString& nom) { return Map{{"id", id}, {"nom", nom}, {"boutique", Map{{"id", "b1"}}}}; }

struct ReportWorld : FiguresWorld {
    // These two are the categories that exist as documents. A product naming another category id
    // counts as belonging to a deleted one.
    ReportWorld() {
        cw.put("categories/c1", Map{{"nom", "Boissons"}, {"boutique", Map{{"id", "b1"}}}});
        cw.put("categories/c2", Map{{"nom", "Epicerie"}, {"boutique", Map{{"id", "b1"}}}});
    }
    ProduitStockReport::Built build(ProduitStockReport::Request r = {}) {
        // A request without a shop id gets the world's shop, built at this moment, so anything
        // added to shopExtra earlier is included.
        if (r.shop.id.isEmpty()) r.shop = shop();
        return await(ProduitStockReport::build(r, cw.db(), cw.guard(), cw.world.http(), cw.world.clock));
    }
    static QString text(const ProduitStockReport::Built& b) { return poppler::squeeze(poppler::text(b.bytes)); }
};
}  // namespace

TEST(ProduitStockReport, EightColumnsRowsNumberedAcrossCategoriesAndADeletedCategoryLeftOut) {
    ReportWorld w;
    w.put("a", "Jus", {{K::suivreStock, true}, {K::stock, 4}, {K::prixVente, 1000}, {K::prixAchat, 600}, {K::categorie, in("c1", "Boissons")}});
    w.put("b", "Riz", {{K::suivreStock, true}, {K::stock, 2}, {K::prixVente, 500}, {K::prixAchat, 0}, {K::categorie, in("c2", "Epicerie")}});
    // No document "categories/gone" exists; the product still carries the category's name, but
    // that is not enough to be listed.
    w.put("c", "Sel", {{K::suivreStock, true}, {K::stock, 1}, {K::prixVente, 100}, {K::categorie, in("gone", "Ancienne")}});
    const auto rows = await(ProduitStockReport::collect({w.shop()}, w.cw.db(), w.cw.guard(), w.cw.world.clock));
    ASSERT_EQ(rows.rows.size(), 3u) << "a deleted category's product is not listed";
    // Two products against three rows: row 0 holds no product, and the products start at index 1.
    EXPECT_EQ(rows.count, 2);
    EXPECT_EQ(rows.rows[0].size(), 8);
    EXPECT_EQ(rows.rows[1].mid(0, 2), (QStringList{"1", "Jus"}));
    EXPECT_EQ(rows.rows[2].mid(0, 2), (QStringList{"2", "Riz"})) << "numbers run on into the next category";
    // A purchase price of 0: empty purchase cells, the sale value printed.
    EXPECT_EQ(rows.rows[2][4], "");
    EXPECT_EQ(rows.rows[2][7], "");
    EXPECT_FALSE(rows.rows[2][6].isEmpty());

    const auto built = w.build();
    ASSERT_EQ(built.outcome, Outcome::ready);
    EXPECT_EQ(built.fileName, "etat_stock_Kaloum.pdf");
    const QString text = ReportWorld::text(built);
    // "N°" is looked for as written, while the other entry is a translation key and is looked for
    // in its translated form.
    for (const char* header : {"N°", "stock_value_purchase"})
        EXPECT_TRUE(text.contains(header == QString("N°") ? QString(header) : AppTranslations::tr(header))) << header;
    EXPECT_TRUE(text.contains("RECAPITULATIF"));
    EXPECT_TRUE(text.contains("Page 1 / 1"));
    // 4 x 1000 for Jus and 2 x 500 for Riz make 5000; Sel would have raised it to 5100.
    EXPECT_TRUE(text.contains(gnf(5000))) << "the sale total, without the deleted category's product";
    EXPECT_FALSE(text.contains("Sel"));
    EXPECT_FALSE(text.contains("Ancienne"));
    EXPECT_EQ(built.summary.size(), 3);
    EXPECT_EQ(built.title, AppTranslations::tr("stock_status").remove(": {date}").trimmed());
}

TEST(ProduitStockReport, ACashierGetsFiveColumnsNoSummaryAndOneChip) {
    ReportWorld w;
    w.put("a", "Jus", {{K::suivreStock, true}, {K::stock, 4}, {K::prixVente, 1000}, {K::prixAchat, 600}, {K::categorie, in("c1", "Boissons")}});
    ProduitStockReport::Request r{w.shop()};
    // The product has a purchase price and a stock, so the missing columns below come from this
    // flag and not from missing data.
    r.cashier = true;
    const auto built = w.build(r);
    ASSERT_EQ(built.outcome, Outcome::ready);
    const QString text = ReportWorld::text(built);
    EXPECT_FALSE(text.contains(AppTranslations::tr("purchase_price")));
    EXPECT_FALSE(text.contains(AppTranslations::tr("stock_value_sale")));
    EXPECT_FALSE(text.contains("RECAPITULATIF"));
    EXPECT_EQ(built.summary.size(), 1);
    EXPECT_EQ(await(ProduitStockReport::collect(r, w.cw.db(), w.cw.guard(), w.cw.world.clock)).rows[0].size(), 5);
}

TEST(ProduitStockReport, ALaundryOfServicesShowsTheServiceTextAndNoSummaryButThreeChips) {
    ReportWorld w;
    // Must come before w.shop() is called below, because the shop is built from shopExtra at each
    // call and a request keeps the one it was given.
    w.shopExtra.insert("type_activite", "Pressing & blanchisserie");
    // The product has a stock of 5 but no suivreStock, and the report is expected to show the
    // service text.
    w.put("a", "Chemise", {{K::prixVente, 3000}, {K::prixAchat, 1000}, {K::stock, 5}, {K::categorie, in("c1", "Boissons")}});
    ProduitStockReport::Request r{w.shop()};
    r.pressing = true;
    const auto built = w.build(r);
    ASSERT_EQ(built.outcome, Outcome::ready);
    const QString text = ReportWorld::text(built);
    EXPECT_TRUE(text.contains(AppTranslations::tr("pressing_article_service")));
    EXPECT_FALSE(text.contains("RECAPITULATIF"));
    EXPECT_EQ(built.summary.size(), 3);
}

TEST(ProduitStockReport, FiltersAreTheQuerysAndBelowTheThresholdListsEveryProductWithOne) {
    ReportWorld w;
    w.put("a", "Jus", {{K::suivreStock, true}, {K::stock, 5}, {K::seuilCritique, 5}, {K::prixVente, 100}, {K::categorie, in("c1", "Boissons")}});
    w.put("b", "Riz", {{K::suivreStock, true}, {K::stock, 9}, {K::seuilCritique, 5}, {K::prixVente, 100}, {K::categorie, in("c1", "Boissons")}});
    w.put("c", "Sel", {{K::suivreStock, true}, {K::stock, 1}, {K::prixVente, 100}, {K::categorie, in("c1", "Boissons")}});
    // Untracked, so its threshold of 5 does not bring it into the first case nor its stock of 1
    // into the second. Sel above is the reverse: tracked, but without a threshold.
    w.put("d", "Thé", {{K::stock, 1}, {K::seuilCritique, 5}, {K::prixVente, 100}, {K::categorie, in("c2", "Epicerie")}});
    struct Case {
        const char* what;
        std::optional<QString> filter;
        QString search;
        QStringList listed;
        qint64 sale;
    };
    // Every price is 100, so a total is 100 times the stock listed: 5 + 9 gives 1400, 5 + 9 + 1
    // gives 1500, and Riz alone gives 900. Riz is in the first case although its stock of 9 is
    // above its threshold of 5.
    const std::vector<Case> cases = {
        {"below the threshold: tracked with one, whatever the stock", F::belowCriticalThreshold, {}, {"Jus", "Riz"}, 1400},
        {"in stock", F::inStock, {}, {"Jus", "Riz", "Sel"}, 1500},
        {"a search", std::nullopt, "ri", {"Riz"}, 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProduitStockReport::Request r{w.shop()};
        r.filter = c.filter;
        r.search = c.search;
        const auto built = w.build(r);
        ASSERT_EQ(built.outcome, Outcome::ready);
        EXPECT_EQ(built.count, c.listed.size());
        const QString text = ReportWorld::text(built);
        // Compares presence with the expected list in both directions, so a product wrongly listed
        // fails as well as one left out.
        for (const char* nom : {"Jus", "Riz", "Sel", "Thé"})
            EXPECT_EQ(text.contains(QString::fromUtf8(nom)), c.listed.contains(QString::fromUtf8(nom))) << nom;
        EXPECT_TRUE(text.contains(gnf(c.sale))) << "the sale total";
    }
    ProduitStockReport::Request none{w.shop()};
    none.search = "zz";
    EXPECT_EQ(w.build(none).outcome, Outcome::empty);
}

TEST(TableReport, TheRowsItMayHoldFillItsPagesAndNoMore) {
    Boutique shop;
    shop.nom = "Kaloum";
    const qsizetype most = TableReport::maxRows(shop, {}, 8, "Etat");
    EXPECT_GT(most, 20000);
    EXPECT_LT(most, 80000);
    // A hundredth of the page limit: the rows per page measured agree with the document laid out.
    const qsizetype perPage = most / (TableReport::kMaxPages - 1);
    // Ten pages' worth of rows and one more, each with the eight cells that maxRows was asked
    // about. The check below leaves one page of slack, hence 11.
    TableReport::Rows rows(size_t(perPage * 10) + 1, QVariantList(8, QString("0")));
    const pdf::Document doc = TableReport::document(shop, {}, rows, nullptr, "Etat");
    EXPECT_LE(doc.pageCount(), 11);
}
