/*
 * Checks how product lots follow stock: entries add to a lot, and exits take from the earliest
 * expiry first. consumeFefo reads the lots and queues their decrements in a batch given by the
 * caller. Its result then goes through prochainePeremptionField, which yields the product's next
 * expiry, a removal of it, or nothing when the lots couldn't be read. StockWrite queues that field
 * with the stock change, and a single commit applies it all.
 */
#include "ledger/lot_stock.h"

#include "app_indexes/application_indexes.h"
#include "docdb/local_client.h"
#include "ledger/stock_write.h"
#include "support/faulty_client.h"
#include "test_util.h"
#include "test_world.h"

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

namespace {
const QString kB = QStringLiteral("B1");
const QString kP = QStringLiteral("P9");

class LotStockTest : public ::testing::Test {
protected:
    // The faulty client is needed by the test of a failed read; the other tests use the same world
    // without setting a fault.
    TestWorld world{{.faulty = true}};
    // The application's indexes are declared on the local client before any test queries the lots.
    LotStockTest() { declareApplicationIndexes(*world.local); }

    // Writes a lot straight to the store, bypassing applyEntree. The quantity is a raw value, so a
    // test can store a 5.0 as well as a 5.
    void lot(const QString& id, Value quantite, const QString& date, const QString& numero = QStringLiteral("L")) {
        await(world.db().collection(QStringLiteral("lots_produits")).doc(id).set(
            Map{{QStringLiteral("boutique_id"), kB}, {QStringLiteral("produit_id"), kP},
                {QStringLiteral("numero_lot"), numero}, {QStringLiteral("date_peremption"), date},
                {QStringLiteral("quantite"), quantite}}));
    }
    // lot id -> amount taken, in queue order
    std::vector<std::pair<QString, qint64>> taken(const docdb::WriteBatch& batch) {
        std::vector<std::pair<QString, qint64>> out;
        // A decrement is stored as a transform with a negative amount, so the sign is turned
        // round: -5 reads as 5 taken. The batch must hold lot decrements only, since the quantity
        // of each write is read as a transform.
        for (const auto& w : batch.writes())
            out.emplace_back(w.path.section(QLatin1Char('/'), -1), -w.data.value(QStringLiteral("quantite")).toTransform().intAmount);
        return out;
    }
    // 5 in jan, 3 in feb and 4 in mar, 12 in all. They are stored out of date order, so the queue
    // order has to come from sorting.
    void threeLots() {
        lot(QStringLiteral("feb"), 3, QStringLiteral("2025-02-01"));
        lot(QStringLiteral("jan"), 5.0, QStringLiteral("2025-01-15"));  // a stored 5.0 is 5
        lot(QStringLiteral("mar"), 4, QStringLiteral("2025-03-01"));
    }
};
}  // namespace

TEST(LotIds, IdAndNextExpiry) {
    // The id is built as shop, product, lot number, expiry, which isn't the order of the
    // arguments. The space in "L 01" becomes an underscore.
    EXPECT_EQ(LotProduit::docIdFor(kB, QStringLiteral("2025-03-31"), QStringLiteral("L 01"), kP),
              QStringLiteral("B1_P9_L_01_2025-03-31"));
    // The earlier of the two dates wins, so a later entry doesn't push back the next expiry. With
    // no date yet, whether nullopt or a null string, the entry's own date is taken.
    EXPECT_EQ(LotProduit::prochaineApresEntree(QStringLiteral("2025-05-01"), QStringLiteral("2025-06-30")),
              QStringLiteral("2025-05-01"));
    EXPECT_EQ(LotProduit::prochaineApresEntree(std::nullopt, QStringLiteral("2025-06-30")), QStringLiteral("2025-06-30"));
    EXPECT_EQ(LotProduit::prochaineApresEntree(QString(), QStringLiteral("2025-06-30")), QStringLiteral("2025-06-30"));
}

TEST_F(LotStockTest, ConsumesEarliestExpiryFirst) {
    threeLots();
    docdb::WriteBatch batch = world.db().batch();
    // 6 is met by all 5 of jan and 1 of feb, and mar isn't touched. Feb still has 2, so its date
    // becomes the next expiry. The decrements are only queued in the batch here.
    const auto c = await(LotProduit::consumeFefo(batch, kB, kP, 6, world.db(), world.guard()));
    EXPECT_TRUE(c.lotsRead);
    EXPECT_EQ(c.prochaine, QStringLiteral("2025-02-01"));
    EXPECT_EQ(taken(batch), (std::vector<std::pair<QString, qint64>>{{QStringLiteral("jan"), 5}, {QStringLiteral("feb"), 1}}));
    EXPECT_EQ(LotProduit::prochainePeremptionField(c), (Map{{QStringLiteral("prochaine_peremption"), "2025-02-01"}}));
}

TEST_F(LotStockTest, TakingMoreThanTheLotsHoldEmptiesThemAndDeletesTheNextExpiry) {
    threeLots();
    docdb::WriteBatch batch = world.db().batch();
    // 12 is exactly 3 + 5 + 4: the three lots are emptied and no expiry is left to report.
    const auto c = await(LotProduit::consumeFefo(batch, kB, kP, 12, world.db(), world.guard()));
    EXPECT_TRUE(c.lotsRead);
    EXPECT_FALSE(c.prochaine);
    EXPECT_EQ(taken(batch).size(), 3u);
    const auto field = LotProduit::prochainePeremptionField(c);
    ASSERT_TRUE(field);
    // The field is present and holds a transform instead of a date. That differs from a failed
    // read, which gives no field and so leaves the stored date alone.
    EXPECT_TRUE(field->value(QStringLiteral("prochaine_peremption")).isTransform());
}

// The three lots expire together. z has number A and goes first; a and b share number B, so the id
// decides, although b was stored before a. Taking 5 then gives 2, 2 and 1.
TEST_F(LotStockTest, EqualExpiryGoesByLotNumberThenId) {
    lot(QStringLiteral("z"), 2, QStringLiteral("2025-01-01"), QStringLiteral("A"));
    lot(QStringLiteral("b"), 2, QStringLiteral("2025-01-01"), QStringLiteral("B"));
    lot(QStringLiteral("a"), 2, QStringLiteral("2025-01-01"), QStringLiteral("B"));
    docdb::WriteBatch batch = world.db().batch();
    await(LotProduit::consumeFefo(batch, kB, kP, 5, world.db(), world.guard()));
    EXPECT_EQ(taken(batch), (std::vector<std::pair<QString, qint64>>{
                                {QStringLiteral("z"), 2}, {QStringLiteral("a"), 2}, {QStringLiteral("b"), 1}}));
}

TEST_F(LotStockTest, AFailedReadTouchesNoLotAndKeepsTheNextExpiry) {
    threeLots();
    const docdb::Error refused(docdb::Code::PermissionDenied, QStringLiteral("no"));
    // Both one-off queries and listeners are refused, so the lots can't be obtained by either
    // route.
    world.faulty->failWith(docdb::FaultyClient::Kind::QueryRead, refused);
    world.faulty->failWith(docdb::FaultyClient::Kind::Listen, refused);
    docdb::WriteBatch batch = world.db().batch();
    const auto c = await(LotProduit::consumeFefo(batch, kB, kP, 6, world.db(), world.guard()));
    // The failure is reported in the result instead of being thrown. The caller can go on with its
    // batch, which has received no lot write.
    EXPECT_FALSE(c.lotsRead);
    EXPECT_EQ(batch.size(), 0);
    EXPECT_FALSE(LotProduit::prochainePeremptionField(c));
}

TEST_F(LotStockTest, EntriesWithoutNumberShareOneLot) {
    // Two separate commits, so the second entry meets a lot that is already stored and must add to
    // it.
    for (int i = 0; i < 2; ++i) {
        docdb::WriteBatch batch = world.db().batch();
        // A number made of spaces counts as none and becomes SANS-LOT. The return value is the
        // product's next expiry, here the entry's own date.
        EXPECT_EQ(LotProduit::applyEntree(std::nullopt, batch, kB, QStringLiteral("2025-06-30"), std::nullopt,
                                          QStringLiteral("  "), kP, QStringLiteral("Riz"), 4, world.db()),
                  QStringLiteral("2025-06-30"));
        await(batch.commit());
    }
    docdb::WriteBatch none = world.db().batch();
    // A quantity of 0 returns no date and queues nothing, so no empty lot is created.
    EXPECT_FALSE(LotProduit::applyEntree(std::nullopt, none, kB, QStringLiteral("2025-06-30"), std::nullopt,
                                         QString(), kP, std::nullopt, 0, world.db()));
    EXPECT_EQ(none.size(), 0);
    const auto snap = await(world.db().collection(QStringLiteral("lots_produits")).doc(QStringLiteral("B1_P9_SANS-LOT_2025-06-30")).get());
    // 4 + 4: the same shop, product, number and expiry give the same document id, and the
    // quantities add up.
    EXPECT_EQ(snap.data().value(QStringLiteral("quantite")), Value(8));
    EXPECT_EQ(snap.data().value(QStringLiteral("numero_lot")), Value("SANS-LOT"));
}

// One batch: the applied document, the lot consumption and the mirrored stock change.
TEST_F(LotStockTest, OneBatchCarriesEveryEffect) {
    threeLots();
    auto produits = world.db().collection(QStringLiteral("produits"));
    await(produits.doc(kP).set(Map{{QStringLiteral("stock"), 12}, {QStringLiteral("prochaine_peremption"), "2025-01-15"}}));
    await(world.db().collection(QStringLiteral("produits_vitrine")).doc(kP).set(Map{{QStringLiteral("stock"), 12}}));
    docdb::WriteBatch batch = world.db().batch();
    // The movement carries its own applied mark in the same batch as its effects, so one can't be
    // stored without the other.
    batch.set(world.db().collection(QStringLiteral("mouvements")).doc(QStringLiteral("m1")),
              Map{{QStringLiteral("stock_applied"), true}, {QStringLiteral("stock_applied_at"), docdb::FieldValue::serverTimestamp()}});
    // This must come before the stock change, which needs the next expiry found here.
    const auto c = await(LotProduit::consumeFefo(batch, kB, kP, 6, world.db(), world.guard()));
    // The last value, true, extends the change to the mirrored product in produits_vitrine. The
    // expiry field travels with the -6, so product and lots move together.
    await(StockWrite::queueIncrements(batch, {{kP, -6, LotProduit::prochainePeremptionField(c), true}}, world.db(), world.guard()));
    await(batch.commit());
    const Map p = await(produits.doc(kP).get()).data();
    // 12 - 6, which is also what the lots still hold: 0 in jan, 2 in feb and 4 in mar.
    EXPECT_EQ(p.value(QStringLiteral("stock")), Value(6));
    EXPECT_EQ(p.value(QStringLiteral("prochaine_peremption")), Value("2025-02-01"));
    EXPECT_EQ(await(world.db().collection(QStringLiteral("produits_vitrine")).doc(kP).get()).data().value(QStringLiteral("stock")), Value(6));
    // An emptied lot stays in the store with 0 instead of being deleted.
    EXPECT_EQ(await(world.db().collection(QStringLiteral("lots_produits")).doc(QStringLiteral("jan")).get()).data().value(QStringLiteral("quantite")), Value(0));
    EXPECT_EQ(await(world.db().collection(QStringLiteral("lots_produits")).doc(QStringLiteral("feb")).get()).data().value(QStringLiteral("quantite")), Value(2));
    // Read back from the store, the movement is recognised as applied, which is how a caller can
    // tell that its stock must not be moved again.
    EXPECT_TRUE(StockWrite::alreadyApplied(await(world.db().collection(QStringLiteral("mouvements")).doc(QStringLiteral("m1")).get()).data()));
}
