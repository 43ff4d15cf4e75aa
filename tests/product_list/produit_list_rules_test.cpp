/*
 * Checks the rules that decide what the product list shows, without a page or a database. The
 * small builders make a shop, a product from a field map and a viewer, and the tests hand these to
 * the functions in R and compare the answer. The shop type, the shop's expiry flag and the user's
 * role reach most rules through the viewer, so a test changes one of them and keeps the product
 * the same. The one shared object is a constant clock, and the tests can run in any order.
 */
#include "product_list/produit_list_rules.h"

#include "catalogue/produit_filters.h"
#include "foundation/app_translations.h"
#include "roles/role_permissions.h"

#include <gtest/gtest.h>

using docdb::Map;
namespace R = ProduitListRules;
namespace F = ProduitFilters;

namespace {

// The fake clock's day is 2026-01-15.
const platform::FakeClock kClock;

Boutique shopOf(const QString& type, bool tracksExpiry) {
    return Boutique::fromJson("b1", Map{{"nom", "Kaloum"}, {"entreprise", Map{{"id", "e1"}}}, {"type_activite", type}, {"suivre_peremption", tracksExpiry}});
}

// The map is taken by value, so adding the name here leaves the caller's case table untouched.
// Cases then list just the fields their rule reads, and a field left out is itself a tested input,
// such as a missing threshold.
Produit produit(Map m) {
    m.insert("nom", "Riz");
    return Produit::fromJson("p1", m);
}

Utilisateur userWithRole(std::optional<QString> role) {
    Utilisateur u;
    u.id = "u1";
    u.role = role;
    return u;  // no personal code: every right
}

R::Viewer viewer(bool cashier = false, const QString& type = QStringLiteral("Commerce générale"), bool tracksExpiry = true) {
    // The explicit optional type is needed: a plain string literal and nullopt have no common type
    // for the conditional. No role gives the full table of nine columns, "Caissier" the reduced
    // one of six.
    return R::Viewer::of(shopOf(type, tracksExpiry), userWithRole(cashier ? std::optional<QString>("Caissier") : std::nullopt),
                         builtInRolePermissions());
}

}  // namespace

TEST(ProduitListRules, GridColumnsAndRatiosByWidth) {
    struct Case {
        double width;
        int columns;
        double ratio;
    };
    // The pairs 359/360 and 479/480 sit on both sides of a step: 360 changes the ratio alone, 480
    // also adds a column. Columns and ratio move separately: 768 and 1024 share five columns but
    // not the ratio, 1920 and 2560 share 0.88 but not the columns.
    const Case cases[] = {{359, 2, 0.72},  {360, 2, 0.76},  {479, 2, 0.76},  {480, 3, 0.74},  {600, 4, 0.78},
                          {768, 5, 0.80},  {1024, 5, 0.84}, {1366, 6, 0.86}, {1920, 7, 0.88}, {2560, 8, 0.88}};
    for (const Case& c : cases) {
        const R::GridSize g = R::gridSize(c.width);
        EXPECT_EQ(g.columns, c.columns) << c.width;
        EXPECT_DOUBLE_EQ(g.ratio, c.ratio) << c.width;
    }
}

TEST(ProduitListRules, StockFiltersOfferedByShopInTheTablesOrder) {
    // List equality compares positions too, so this order is part of what is checked. The two
    // expiry filters must stay last, because the next check takes the first five as the options of
    // a shop that does not track expiry.
    const QStringList all{F::inStock, F::outOfStock, F::stockAlert, F::belowCriticalThreshold, F::stockSav, F::expiringSoon, F::expired};
    EXPECT_EQ(R::stockFilterOptions(shopOf("Commerce générale", true)), all);
    EXPECT_EQ(R::stockFilterOptions(shopOf("Commerce générale", false)), all.mid(0, 5));
    QStringList hospitality = all;
    // Removing from a copy keeps the order of the other six, so a hospitality shop must offer the
    // same sequence with one gap closed.
    hospitality.removeAll(F::stockSav);
    EXPECT_EQ(R::stockFilterOptions(shopOf("Restauration", true)), hospitality);
    EXPECT_FALSE(R::stockFilterOptions(shopOf("Café & bar", false)).contains(F::stockSav));
}

TEST(ProduitListRules, StockCellTakesTheFirstRuleThatApplies) {
    using K = R::StockCell::Kind;
    struct Case {
        // The shop type stands last with a default, so the pressing case is the one row that has
        // to name it.
        const char* name;
        Map fields;
        K kind;
        QString text;
        R::Tone tone;
        std::optional<qint64> afterSales;
        QString shopType = QStringLiteral("Commerce générale");
    };
    // Several rows satisfy two rules at once to pin their order. Stock 0 with threshold 5 is both
    // out of stock and under its threshold, and must read as out of stock. Stock 0 with a date of
    // 2026-01-11 is both empty and expired, and must read as expired. The same after-sales stock
    // of 2 is reported in a general shop but not in a pressing shop.
    const Case cases[] = {
        {"out of stock, not the threshold", {{"suivre_stock", true}, {"stock", 0}, {"seuil_critique", 5}}, K::outOfStock,
         tr("out_of_stock"), R::Tone::red, std::nullopt},
        {"at the threshold", {{"suivre_stock", true}, {"stock", 3}, {"seuil_critique", 3}}, K::threshold, "3", R::Tone::deepOrange,
         std::nullopt},
        {"above the threshold", {{"suivre_stock", true}, {"stock", 4}, {"seuil_critique", 3}}, K::plain, "4", R::Tone::none, std::nullopt},
        {"expired whatever its stock",
         {{"suivre_stock", true}, {"suivre_peremption", true}, {"stock", 0}, {"prochaine_peremption", "2026-01-11"}}, K::expired,
         tr("expired"), R::Tone::red, std::nullopt},
        {"expiring soon",
         {{"suivre_stock", true}, {"suivre_peremption", true}, {"stock", 9}, {"prochaine_peremption", "2026-02-14"}},
         K::expiringSoon, tr("expiring_soon"), R::Tone::deepOrange, std::nullopt},
        {"after-sales stock of an untracked product", {{"stock_defaut", 2}}, K::notTracked, tr("stock_not_tracked"), R::Tone::blueGrey, 2},
        {"an untracked product", {{"suivre_stock", false}, {"stock", 0}}, K::notTracked, tr("stock_not_tracked"), R::Tone::blueGrey,
         std::nullopt},
        {"a pressing service", {{"stock_defaut", 2}}, K::pressing, tr("pressing_article_service"), R::Tone::blueGrey, std::nullopt,
         QStringLiteral("Pressing & blanchisserie")},
    };
    for (const Case& c : cases) {
        const R::StockCell s = R::stockCell(produit(c.fields), viewer(false, c.shopType), kClock);
        EXPECT_EQ(s.kind, c.kind) << c.name;
        EXPECT_EQ(s.text, c.text) << c.name;
        EXPECT_EQ(s.tone, c.tone) << c.name;
        // Comparing optionals keeps "no after-sales stock" apart from a stock of 0, which a plain
        // number would blur.
        EXPECT_EQ(s.afterSales, c.afterSales) << c.name;
    }
    // A shop that does not track expiry never shows it.
    const Produit expired = produit({{"suivre_stock", true}, {"suivre_peremption", true}, {"stock", 2}, {"prochaine_peremption", "2026-01-11"}});
    EXPECT_EQ(R::stockCell(expired, viewer(false, "Commerce générale", false), kClock).kind, K::plain);
}

TEST(ProduitListRules, ExpiryChipCountsTheDays) {
    const R::Viewer v = viewer();
    // The product tracks both stock and expiry here, so the date is the one thing that varies
    // between calls. The checks below drop one of the two expiry flags at a time.
    const auto chip = [&](const QString& date) {
        return R::expiryChip(produit({{"suivre_stock", true}, {"suivre_peremption", true}, {"prochaine_peremption", date}}), v, kClock);
    };
    const auto expired = chip("2026-01-11");
    ASSERT_TRUE(expired);
    // From 2026-01-11 to the clock's 2026-01-15 is 4 days. The count is shown as a positive number
    // although the date is past.
    EXPECT_EQ(expired->text, tr("expiry_alert_expired").replace("{days}", "4"));
    EXPECT_EQ(expired->tone, R::Tone::red);
    // 16 days are left in January after the 15th, plus 14 in February: 30 days, the last distance
    // that still gives a chip.
    const auto soon = chip("2026-02-14");
    ASSERT_TRUE(soon);
    EXPECT_EQ(soon->text, tr("expiry_alert_expiring_soon").replace("{days}", "30"));
    EXPECT_FALSE(chip("2026-02-15")) << "31 days ahead is no alert";
    EXPECT_FALSE(R::expiryChip(produit({{"suivre_stock", true}, {"prochaine_peremption", "2026-01-11"}}), v, kClock))
        << "the product does not track expiry";
    EXPECT_FALSE(R::expiryChip(produit({{"suivre_stock", true}, {"suivre_peremption", true}, {"prochaine_peremption", "2026-01-11"}}),
                               viewer(false, "Commerce générale", false), kClock))
        << "the shop does not track expiry";
}

TEST(ProduitListRules, ACashierSeesSixColumnsAndNoPurchaseFigures) {
    using C = R::Column;
    const R::Viewer cashier = viewer(true);
    QList<C> shown;
    for (const auto& c : R::tableColumns(cashier)) shown << c.column;
    // The order is checked along with the choice, since the columns are gathered as the table
    // lists them.
    EXPECT_EQ(shown, (QList<C>{C::photo, C::name, C::category, C::salePrice, C::stock, C::actions}));
    EXPECT_EQ(R::tableColumns(viewer()).size(), 9);
    const Produit p = produit({{"suivre_stock", true}, {"stock", 4}, {"prix_achat", 600}, {"prix_vente", 1000}});
    EXPECT_FALSE(R::cardLines(p, cashier).purchase);
    EXPECT_TRUE(R::cardLines(p, viewer()).purchase);
    // The cashier's table keeps its stock column, yet the list line leaves the stock out, so the
    // two layouts follow separate rules.
    EXPECT_FALSE(R::listLines(p, cashier).stock);
    // 4 in stock at 600 makes 2400, and at 1000 makes 4000. These functions take no viewer, so
    // hiding purchase figures from a cashier has to happen in the columns and lines.
    EXPECT_EQ(R::stockValuePurchase(p), 2400);
    EXPECT_EQ(R::stockValueSale(p), 4000);
}

TEST(ProduitListRules, CardAndListLinesFollowTheirConditions) {
    const R::Viewer v = viewer();
    // Price 0: no price on the card (the table and the list format it whatever it is).
    EXPECT_FALSE(R::cardLines(produit({{"prix_vente", 0}}), v).price);
    EXPECT_TRUE(R::cardLines(produit({{"prix_vente", 1}}), v).price);
    // After-sales stock of an untracked product: in the table's cell only.
    const Produit sav = produit({{"stock_defaut", 2}});
    EXPECT_FALSE(R::cardLines(sav, v).afterSales);
    EXPECT_FALSE(R::listLines(sav, v).afterSales);
    EXPECT_EQ(R::stockCell(sav, v, kClock).afterSales, 2);
    // An untracked product: no stock line, "—" in both stock values.
    EXPECT_FALSE(R::cardLines(sav, v).stock);
    // An empty result is not the same as 0: a tracked product with nothing in stock could be worth
    // 0, while an untracked one has no value to show.
    EXPECT_FALSE(R::stockValuePurchase(sav));
    EXPECT_FALSE(R::stockValueSale(sav));
    // At the threshold: the red stock line and mark on the card, the red lines in the list.
    const Produit low = produit({{"suivre_stock", true}, {"stock", 3}, {"seuil_critique", 3}});
    EXPECT_TRUE(R::cardLines(low, v).stockRed);
    EXPECT_TRUE(R::cardLines(low, v).warningMark);
    EXPECT_TRUE(R::listLines(low, v).stockRed);
    EXPECT_TRUE(R::listLines(low, v).threshold);
    // A pressing service: its own line, "—" as purchase price.
    const R::Viewer pressing = viewer(false, "Pressing & blanchisserie");
    const Produit service = produit({{"prix_achat", 400}});
    EXPECT_TRUE(R::cardLines(service, pressing).pressing);
    // The same product gives nothing in a pressing shop and 400 in a general one, so the shop type
    // decides and not the product's price.
    EXPECT_FALSE(R::purchasePriceCell(service, pressing));
    EXPECT_EQ(R::purchasePriceCell(service, v), 400);
}

TEST(ProduitListRules, BelowCriticalThresholdKeepsOnlyTrackedStockAtOrUnderIt) {
    struct Case {
        Map fields;
        bool kept;
    };
    // 5 at a threshold of 5 is kept and 6 is not, so the limit is inclusive. A threshold of 0 or
    // none at all keeps nothing, even with stock 0, or every product without a threshold would
    // appear once sold out. An untracked product is dropped although 1 is under 5.
    const Case cases[] = {{{{"suivre_stock", true}, {"stock", 5}, {"seuil_critique", 5}}, true},
                          {{{"suivre_stock", true}, {"stock", 6}, {"seuil_critique", 5}}, false},
                          {{{"suivre_stock", true}, {"stock", 0}, {"seuil_critique", 0}}, false},
                          {{{"suivre_stock", true}, {"stock", 0}}, false},
                          {{{"suivre_stock", false}, {"stock", 1}, {"seuil_critique", 5}}, false}};
    int i = 0;
    for (const Case& c : cases) EXPECT_EQ(R::keptBelowThreshold(produit(c.fields)), c.kept) << "case " << i++;
}
