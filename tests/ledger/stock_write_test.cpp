/*
 * Checks the rules that turn sales into stock movements, then the way those movements reach the
 * document database. The plain tests feed values, order lines and quantity maps to the pure
 * functions and need no database. The fixture tests plant products and storefront copies, let
 * StockWrite fill a batch, and look at the queued writes before or after the commit. Stock travels
 * as an increment measured against the value read while queueing, so products must exist before a
 * batch is filled. The last test opens one store through two clients to show that increments add
 * up.
 */
#include "ledger/stock_write.h"

#include "catalogue/produit_vitrine_keys.h"
#include "catalogue/storefront_produit_sync.h"

#include "docdb/local_client.h"
#include "foundation/offline_safe.h"
#include "orders/panier.h"
#include "test_util.h"
#include "test_world.h"
#include "wait_until.h"

#include <gtest/gtest.h>

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

const QString kStock = QStringLiteral("stock");

// googletest builds a new fixture for each test, so every test starts with its own TestWorld and
// must plant the products it reads.
class StockWriteTest : public ::testing::Test {
protected:
    TestWorld world;

    // Writes a document whose name equals its id. Passing "produits_vitrine" as the collection
    // plants the storefront copy under the same id, which is how a test gives the copy a stock
    // that differs from the product's.
    void product(const QString& id, Value stock, const QString& collection = QStringLiteral("produits")) {
        await(world.db().collection(collection).doc(id).set(Map{{kStock, stock}, {QStringLiteral("nom"), id}}));
    }
    Value stockOf(const QString& id, const QString& collection = QStringLiteral("produits")) {
        return await(world.db().collection(collection).doc(id).get()).data().value(kStock);
    }
    // Fills a batch and hands it back uncommitted, so a test can count and inspect the writes
    // first. Nothing reaches the store until the caller commits.
    docdb::WriteBatch queued(std::vector<StockDelta> deltas) {
        docdb::WriteBatch batch = world.db().batch();
        await(StockWrite::queueIncrements(batch, std::move(deltas), world.db(), world.guard()));
        return batch;
    }
};

// Builds one order line. Without totalUnite the line has no "conditionnement" at all, which is a
// different case from one holding zero, and its quantity then counts as base units.
Map ligne(const QString& id, qint64 quantite, std::optional<qint64> totalUnite = std::nullopt) {
    Map l{{QStringLiteral("produit"), Map{{QStringLiteral("id"), id}}}, {QStringLiteral("quantite"), quantite}};
    if (totalUnite) l.insert(QStringLiteral("conditionnement"), Map{{QStringLiteral("total_unite"), *totalUnite}});
    return l;
}

}  // namespace

TEST(StockWriteRules, ParseQty) {
    // Numbers lose their fraction towards zero, so 7.9 gives 7 and -2.5 gives -2. Text must be a
    // whole number: "12" gives 12 but "12.5" gives 0, not 12. A missing value, a boolean and a
    // number too large for qint64 give 0 as well.
    const std::pair<Value, qint64> cases[] = {{Value(7), 7},       {Value(7.9), 7}, {Value(-2.5), -2},
                                               {Value("12"), 12},    {Value("12.5"), 0}, {Value("abc"), 0},
                                               {Value(), 0},         {Value(1e300), 0}, {Value(true), 0}};
    for (const auto& [in, out] : cases) EXPECT_EQ(StockWrite::parseQty(in), out) << in.debugString().toStdString();
}

// The marker counts only as a boolean. The text "true" and absent data both read as not applied.
TEST(StockWriteRules, AlreadyAppliedOnlyForTrue) {
    EXPECT_FALSE(StockWrite::alreadyApplied(std::nullopt));
    EXPECT_FALSE(StockWrite::alreadyApplied(Map{{QStringLiteral("stock_applied"), "true"}}));
    EXPECT_TRUE(StockWrite::alreadyApplied(Map{{QStringLiteral("stock_applied"), true}}));
}

TEST(StockWriteRules, UnitesParConditionnement) {
    // "total_unite" wins over "quantite", as 3 against 10 shows, and is cut to a whole number, 6.7
    // to 6. Zero, negative and unreadable sizes fall back to 1, so a pack never multiplies a sale
    // by nothing or turns its sign.
    const std::pair<Map, qint64> cases[] = {
        {Map{{QStringLiteral("total_unite"), 12}}, 12},
        {Map{{QStringLiteral("total_unite"), 6.7}}, 6},
        {Map{{QStringLiteral("total_unite"), 0}}, 1},
        {Map{{QStringLiteral("total_unite"), -3}}, 1},
        {Map{{QStringLiteral("total_unite"), "24"}}, 24},
        {Map{{QStringLiteral("total_unite"), "x"}}, 1},
        {Map{{QStringLiteral("quantite"), 10}}, 10},
        {Map{{QStringLiteral("total_unite"), 3}, {QStringLiteral("quantite"), 10}}, 3},
        {Map{}, 1},
    };
    for (const auto& [cond, out] : cases) EXPECT_EQ(Panier::unitesParConditionnement(cond), out);
}

TEST(StockWriteRules, SoldQtysCountBaseUnits) {
    Map untracked = ligne(QStringLiteral("p3"), 9);
    untracked[QStringLiteral("produit")].mapRef().insert(QStringLiteral("suivre_stock"), false);
    // Only the p1 lines survive: 2 packs of 12 plus 3 loose units make 27. The product with
    // "suivre_stock" false, the line with an empty id, the value that is no map and the zero
    // quantity each leave no entry, hence the size of 1.
    const Array lignes{ligne(QStringLiteral("p1"), 2, 12), ligne(QStringLiteral("p1"), 3), untracked,
                       ligne(QString(), 4), Value("not a line"), ligne(QStringLiteral("p2"), 0)};
    const QuantiteMap sold = StockWrite::soldQtysFromLignes(lignes);
    ASSERT_EQ(sold.size(), 1u);
    EXPECT_EQ(StockWrite::quantiteOf(sold, QStringLiteral("p1")), 27);

    Map commande{{QStringLiteral("lignes"), Array{ligne(QStringLiteral("p1"), 2), ligne(QStringLiteral("p1"), 3)}}};
    EXPECT_EQ(StockWrite::quantiteOf(StockWrite::soldQtysFromCommandeData(commande), QStringLiteral("p1")), 5);
    // The lines are the same as before, yet a pro forma order sells nothing.
    Map proforma = commande;
    proforma.insert(QStringLiteral("pro_format"), true);
    EXPECT_TRUE(StockWrite::soldQtysFromCommandeData(proforma).empty());
    Map recorded = commande;
    // Quantities recorded on the order take precedence over its lines: the result is 24, read from
    // text, and not the 5 that the lines add up to.
    recorded.insert(QStringLiteral("stock_applied_qtys"), Map{{QStringLiteral("p1"), "24"}});
    EXPECT_EQ(StockWrite::soldQtysFromCommandeData(recorded), (QuantiteMap{{QStringLiteral("p1"), 24}}));
}

TEST(StockWriteRules, SaleDeltasApplyOnlyTheDifference) {
    const QuantiteMap before{{QStringLiteral("a"), 2}, {QStringLiteral("b"), 4}};
    // Saving an unchanged sale yields no entry at all, rather than entries of zero.
    EXPECT_TRUE(StockWrite::saleStockDeltas(before, before).empty());
    const QuantiteMap now{{QStringLiteral("a"), 5}, {QStringLiteral("c"), 1}};
    // Each delta is the earlier quantity minus the present one. For a, 2 - 5 = -3 takes three
    // more; b left the sale, so its 4 come back; c is new, so 0 - 1 = -1.
    EXPECT_EQ(StockWrite::saleStockDeltas(now, before),
              (QuantiteMap{{QStringLiteral("a"), -3}, {QStringLiteral("b"), 4}, {QStringLiteral("c"), -1}}));
}

TEST_F(StockWriteTest, MergesDeltasOfOneProduct) {
    product(QStringLiteral("p"), 10);
    product(QStringLiteral("p"), 0, QStringLiteral("produits_vitrine"));
    // The mirrored flag sits on the first delta in one pass and on the second in the other. Either
    // must be enough to queue the storefront copy. No batch is committed, so both passes read the
    // same stock of 10.
    for (bool firstMirrored : {true, false}) {
        docdb::WriteBatch batch = queued({
            {QStringLiteral("p"), 3, Map{{QStringLiteral("x"), 1}}, firstMirrored},
            {QString(), 50, std::nullopt, true},
            {QStringLiteral("p"), -1, Map{{QStringLiteral("x"), 2}, {QStringLiteral("y"), 5}}, !firstMirrored},
        });
        ASSERT_EQ(batch.size(), 2);  // the product, then its storefront copy
        // The deltas 3 and -1 become one increment of 2, and the extra fields are merged in order,
        // so the later x replaces the earlier one while y is added. The delta of 50 has an empty
        // id and leaves no write.
        const Map& fields = batch.writes()[0].data;
        EXPECT_EQ(fields.value(QStringLiteral("x")), Value(2));
        EXPECT_EQ(fields.value(QStringLiteral("y")), Value(5));
        EXPECT_EQ(fields.value(kStock).toTransform().intAmount, 2);
        EXPECT_EQ(batch.writes()[1].path, QStringLiteral("produits_vitrine/p"));
    }
}

TEST_F(StockWriteTest, FloorsAtZeroAgainstTheReadValue) {
    product(QStringLiteral("sale"), 3);
    product(QStringLiteral("sale"), 2, QStringLiteral("produits_vitrine"));
    product(QStringLiteral("neg"), -4);
    product(QStringLiteral("still"), 6);
    product(QStringLiteral("ghost"), 8, QStringLiteral("produits_vitrine"));
    // Each increment is limited so that the value read does not end below zero. For "sale", 3 - 5
    // would be -2, so -3 is queued; "neg" stands at -4 and gets +4 even though its delta is 0.
    docdb::WriteBatch batch = queued({{QStringLiteral("sale"), -5, std::nullopt, true},
                                      {QStringLiteral("neg"), 0, std::nullopt, false},
                                      {QStringLiteral("still"), 0, std::nullopt, true},
                                      {QStringLiteral("still"), 0, Map{{QStringLiteral("note"), "n"}}, false},
                                      {QStringLiteral("ghost"), -1, Map{{QStringLiteral("z"), 1}}, true}});
    // Three product writes come first, then one storefront write. "ghost" has no document in
    // "produits", so neither its extra field nor its storefront copy is queued.
    ASSERT_EQ(batch.size(), 4);
    EXPECT_EQ(batch.writes()[0].data.value(kStock).toTransform().intAmount, -3);
    EXPECT_EQ(batch.writes()[1].data.value(kStock).toTransform().intAmount, 4);
    // A zero delta on a stock that is not negative queues the extra fields alone, with no
    // increment beside them.
    EXPECT_EQ(batch.writes()[2].data, (Map{{QStringLiteral("note"), "n"}}));
    EXPECT_EQ(batch.writes()[3].path, QStringLiteral("produits_vitrine/sale"));
    // The copy is limited by its own stock of 2, not by the product's 3, so its increment is -2
    // where the product's is -3.
    EXPECT_EQ(batch.writes()[3].data.value(kStock).toTransform().intAmount, -2);
    await(batch.commit());
    EXPECT_EQ(stockOf(QStringLiteral("sale")), Value(0));
    EXPECT_EQ(stockOf(QStringLiteral("sale"), QStringLiteral("produits_vitrine")), Value(0));
    EXPECT_EQ(stockOf(QStringLiteral("neg")), Value(0));
    EXPECT_EQ(stockOf(QStringLiteral("ghost"), QStringLiteral("produits_vitrine")), Value(8));
}

TEST_F(StockWriteTest, QueueMapMirrorsAndCommitsOnce) {
    product(QStringLiteral("a"), 10);
    product(QStringLiteral("a"), 10, QStringLiteral("produits_vitrine"));
    docdb::WriteBatch batch = world.db().batch();
    // The movement's marker goes into the same batch as the increments, so the mark and the stock
    // change are committed together.
    batch.set(world.db().collection(QStringLiteral("mouvements")).doc(QStringLiteral("m1")),
              Map{{QStringLiteral("stock_applied"), true},
                  {QStringLiteral("stock_applied_at"), docdb::FieldValue::serverTimestamp()}});
    await(StockWrite::queueMap(batch, {{QStringLiteral("a"), -4}}, world.db(), world.guard()));
    EXPECT_TRUE(await(commitBatchOfflineSafe(world.guard(), std::move(batch), QStringLiteral("mouvement"))));
    EXPECT_EQ(stockOf(QStringLiteral("a")), Value(6));
    EXPECT_EQ(stockOf(QStringLiteral("a"), QStringLiteral("produits_vitrine")), Value(6));
    EXPECT_TRUE(StockWrite::alreadyApplied(
        await(world.db().collection(QStringLiteral("mouvements")).doc(QStringLiteral("m1")).get()).data()));
}

// A published product's public document, as its sync writes it, takes the ledger's increments
// as a merge: the rest of the document stays.
TEST_F(StockWriteTest, ThePublishedCopyTakesTheStockChangeAndKeepsTheRest) {
    const Map product{{kStock, 10},
                      {QStringLiteral("nom"), QStringLiteral("Pagne")},
                      {QStringLiteral("prix_vente"), 5000},
                      {QStringLiteral("publie_en_ligne"), true},
                      {QStringLiteral("categorie"), Map{{QStringLiteral("id"), QStringLiteral("c1")},
                                                        {QStringLiteral("boutique"), Map{{QStringLiteral("id"), QStringLiteral("b1")}}}}}};
    await(world.db().collection(QStringLiteral("produits")).doc(QStringLiteral("a")).set(product));
    await(StorefrontProduitSync::syncFromMap(world.guard(), world.db(), QStringLiteral("a"), product));
    // The public copy is read after this call, because it serves as the reference for every
    // comparison below.
    settlePosted();
    const Map before = await(StorefrontProduitSync::publicCopy(world.db(), QStringLiteral("a")).get()).data();
    ASSERT_EQ(before.value(ProduitVitrineKeys::stock), Value(10));
    docdb::WriteBatch batch = world.db().batch();
    await(StockWrite::queueMap(batch, {{QStringLiteral("a"), -3}}, world.db(), world.guard()));
    EXPECT_TRUE(await(commitBatchOfflineSafe(world.guard(), std::move(batch), QStringLiteral("vente"))));
    const Map after = await(StorefrontProduitSync::publicCopy(world.db(), QStringLiteral("a")).get()).data();
    EXPECT_EQ(after.value(ProduitVitrineKeys::stock), Value(7));
    // Equal key lists show that the merge neither dropped nor added a field. The loop then
    // compares the values, leaving out the stock and the update time, the two that are meant to
    // change.
    EXPECT_EQ(after.keys(), before.keys());
    for (const QString& key : before.keys())
        if (key != ProduitVitrineKeys::stock && key != ProduitVitrineKeys::updatedAt) EXPECT_EQ(after.value(key), before.value(key)) << key.toStdString();
    EXPECT_TRUE(after.value(ProduitVitrineKeys::updatedAt).isTimestamp());
}

// Two tills over one store read the same stock before either commits: both decrements land.
TEST(StockWriteConcurrency, TwoClientsLoseNoDecrement) {
    TestWorld world;
    const QString file = world.folder() + QStringLiteral("/shared.sqlite");
    docdb::Database first(docdb::LocalClient::open(file, world.clock));
    docdb::Database second(docdb::LocalClient::open(file, world.clock));
    await(first.collection(QStringLiteral("produits")).doc(QStringLiteral("p")).set(Map{{kStock, 10}}));

    docdb::WriteBatch a = first.batch();
    docdb::WriteBatch b = second.batch();
    // Both batches are filled before either is committed, so both have read 10. Writing a computed
    // 7 twice would end at 7; two increments of -3 end at 4.
    await(StockWrite::queueMap(a, {{QStringLiteral("p"), -3}}, first, world.guard()));
    await(StockWrite::queueMap(b, {{QStringLiteral("p"), -3}}, second, world.guard()));
    await(a.commit());
    await(b.commit());
    EXPECT_EQ(await(second.collection(QStringLiteral("produits")).doc(QStringLiteral("p")).get()).data().value(kStock),
              Value(4));
    // The first client must also see the decrement that the second one committed after it.
    EXPECT_EQ(await(first.collection(QStringLiteral("produits")).doc(QStringLiteral("p")).get()).data().value(kStock),
              Value(4));
}
