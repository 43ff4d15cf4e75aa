/*
 * Checks how orders turn into a stock history: one block per product, holding its sales with the
 * quantity in base units and the stock left after each. Hand-made orders go through compute, and
 * the tests read back the products, their order and their entries. Date reading is tested apart,
 * since the order of the sales depends on it.
 */
#include "reports/stock_history_service.h"

#include "docdb/value.h"

#include <gtest/gtest.h>

namespace {

using docdb::Array;
using docdb::Map;
using docdb::Value;

// A null stock leaves the key out, while the quantity is stored as given. The packaging is added
// only when it has content, so a plain line counts single units.
Map ligne(const QString& id, const QString& nom, Value stock, Value quantite, Map conditionnement = {}) {
    Map p{{"id", id}, {"nom", nom}};
    if (!stock.isNull()) p.insert("stock", stock);
    Map l{{"produit", p}, {"quantite", quantite}};
    if (!conditionnement.isEmpty()) l.insert("conditionnement", conditionnement);
    return l;
}
// An empty number or a null date leaves its key out, which gives the "N/A" and undated entries.
Map historyOrder(const QString& numero, Value date, Array lignes) {
    Map m{{"lignes", lignes}};
    if (!numero.isEmpty()) m.insert("numero_commande", numero);
    if (!date.isNull()) m.insert("date_commande", date);
    return m;
}

}  // namespace

TEST(StockHistory, EachSaleLeavesItsStockLessItsBaseUnits) {
    const Map carton{{"nom", "Carton"}, {"total_unite", 12}};
    struct Case {
        Value stock, quantite;
        Map unit;
        qint64 stockAfter, quantity;
    } cases[] = {
        {12, 3, {}, 9, 3},
        {30, 2, carton, 6, 24},  // 2 cartons of 12 take 24
        {Value(), 3, {}, -3, 3},
        {"15", "5", {}, 10, 5},
        {12, 1.5, {}, 12, 0},  // no whole number: counts 0
    };
    for (const Case& c : cases) {
        const StockHistoryResult r = StockHistoryService::compute({historyOrder("C1", "2026-03-02T10:00:00", {ligne("P", "Riz", c.stock, c.quantite, c.unit)})}, false);
        ASSERT_EQ(r.produits.size(), 1u);
        ASSERT_EQ(r.produits[0].entries.size(), 1u);
        EXPECT_EQ(r.produits[0].entries[0].quantite, c.quantity);
        EXPECT_EQ(r.produits[0].entries[0].stockApres, c.stockAfter);
    }
}

TEST(StockHistory, SalesNewestFirstAndProductsInCharacterCodeOrder) {
    // C5 is given after C2 but must come out ahead of it, and the undated sale goes last. The
    // product without id makes no block, and an order with an empty or unusable line list is
    // passed over.
    const StockHistoryResult r = StockHistoryService::compute(
        {historyOrder("C2", "2026-03-02T10:00:00", {ligne("P", "Riz", 10, 1), ligne("Q", "ail", 5, 1)}),
         historyOrder("", Value(), {ligne("P", "Riz", 7, 1)}),
         historyOrder("C5", "2026-03-05T10:00:00", {ligne("P", "Riz", 9, 2), ligne("R", "Zébu", 3, 1), Map{{"produit", Map{{"nom", "no id"}}}}}),
         historyOrder("C6", "2026-03-06T10:00:00", Array{}), Map{{"lignes", "not a list"}}},
        false);
    ASSERT_EQ(r.produits.size(), 3u);
    // Capitals come before small letters in character code order, so "ail" ends up after "Zébu".
    EXPECT_EQ(r.produits[0].nom, "Riz");
    EXPECT_EQ(r.produits[1].nom, "Zébu");
    EXPECT_EQ(r.produits[2].nom, "ail");
    EXPECT_EQ(r.produits[2].categorie, "");
    const auto& riz = r.produits[0].entries;
    ASSERT_EQ(riz.size(), 3u);
    EXPECT_EQ(riz[0].numeroCommande, "C5");
    EXPECT_EQ(riz[1].numeroCommande, "C2");
    EXPECT_EQ(riz[2].numeroCommande, "N/A");
    EXPECT_FALSE(riz[2].date);
}

TEST(StockHistory, AProductKeepsTheNameAndCategoryOfItsFirstLine) {
    // C1 is both the first order given and the oldest, and the only one with a category. C2 has
    // the same product id under another name, so it must join this block without renaming it.
    Map first = ligne("P", "Riz", 10, 1);
    Map p = first.value("produit").toMap();
    p.insert("categorie", Map{{"nom", "Céréales"}});
    first.insert("produit", p);
    Map archived = historyOrder("C3", "2026-03-03T10:00:00", {ligne("P", "X", 9, 1)});
    // The archive id keeps C3 out, which leaves two entries and not three.
    archived.insert("currency_archive_id", "A");
    const StockHistoryResult r = StockHistoryService::compute(
        {historyOrder("C1", "2026-03-02T10:00:00", {first}), historyOrder("C2", "2026-03-03T10:00:00", {ligne("P", "Riz long", 9, 1)}), archived, Map()},
        false);
    ASSERT_EQ(r.produits.size(), 1u);
    EXPECT_EQ(r.produits[0].nom, "Riz");
    EXPECT_EQ(r.produits[0].categorie, "Céréales");
    EXPECT_EQ(r.produits[0].entries.size(), 2u);
    EXPECT_TRUE(StockHistoryService::compute({}, false).produits.empty());
}

// The text has no time zone and must match the local time built above. Free text and a null value
// give no date instead of an error.
TEST(StockHistory, OrderDatesReadFromTimestampsAndIsoTexts) {
    const QDateTime at(QDate(2026, 3, 5), QTime(14, 7));
    EXPECT_EQ(StockHistoryService::parseCommandeDate(Value(docdb::Timestamp::fromDateTime(at))), at);
    EXPECT_EQ(StockHistoryService::parseCommandeDate(Value("2026-03-05T14:07:00")), at);
    EXPECT_FALSE(StockHistoryService::parseCommandeDate(Value("le 5 mars")));
    EXPECT_FALSE(StockHistoryService::parseCommandeDate(Value()));
}
