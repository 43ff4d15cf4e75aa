/*
 * Checks the stock service against the fixture's document store: transfers between the shop floor
 * and warehouses, manual stock-in, reception deltas, inventories and quantity lookups. A test
 * seeds product documents and warehouse rows, calls the service, then compares the refusal text
 * and the stored figures. An empty refusal text stands for success. The fault-injecting client
 * behind the store counts reads and commits and can be made to fail, so tests also pin when the
 * service touches the store. Those counters run on from the seeding, which is why they are reset
 * just before the call under test.
 */
#include "stock/entrepot_stock_service.h"

#include "stock/stock_error.h"
#include "stock_fixture.h"

using docdb::Array;
using docdb::Map;
using docdb::Value;
namespace S = EntrepotStockService;

namespace {
// The quantity is a Value rather than an integer so that tests can also pass text such as "3",
// which the service is expected to count like the number 3.
Map line(const QString& id, Value quantite) {
    return Map{{QStringLiteral("produit"), Map{{QStringLiteral("id"), id}, {QStringLiteral("nom"), QStringLiteral("Produit ") + id}}},
               {QStringLiteral("quantite"), quantite}};
}
// An inventory line carries both the recorded and the counted figure because the service works
// with their difference: recorded 10 and counted 4 means a change of -6.
Map countLine(const QString& id, qint64 recorded, qint64 counted) {
    return Map{{QStringLiteral("produit"), Map{{QStringLiteral("id"), id}, {QStringLiteral("nom"), QStringLiteral("Produit ") + id}}},
               {QStringLiteral("ancien_stock"), recorded},
               {QStringLiteral("nouveau_stock"), counted}};
}
// A test for the shop floor reads the stock field of the produits document, while W1 and W2 refer
// to rows in stock_emplacements. The ids must match those given to row(), or the service would
// look at a different row.
const EmplacementStock kFloor = EmplacementStock::rayon();
const EmplacementStock kW1 = EmplacementStock::entrepot(QStringLiteral("W1"), QStringLiteral("Dépôt 1"));
const EmplacementStock kW2 = EmplacementStock::entrepot(QStringLiteral("W2"), QStringLiteral("Dépôt 2"));

class EntrepotStockTest : public StockFixture {
protected:
    // Puts source before destination for easy reading, while commitTransfert takes the destination
    // first and the source last. Keep the swap in mind when editing, since both have the same type
    // and the compiler would accept them reversed.
    QString transfer(const EmplacementStock& from, const EmplacementStock& to, Array lignes, Utilisateur by = owner()) {
        return refusal(S::commitTransfert(sources(), by, shop(), to, lignes, std::nullopt, from));
    }
};
}  // namespace

// Each case must yield its message with no commit. Refusals that follow from the request alone
// must also come before any read, and the ones that depend on stored stock are expected to read
// first.
TEST_F(EntrepotStockTest, TransferRefusalsComeBeforeAnyWrite) {
    product(QStringLiteral("P1"), 5);
    row(QStringLiteral("P2"), QStringLiteral("W1"), 3);
    struct Case {
        const char* name;
        EmplacementStock from, to;
        Array lignes;
        Utilisateur by;
        QString message;
        // True where the refusal depends on the quantity in the store, as in both "Stock
        // insuffisant" cases.
        bool reads;
    };
    // The second case gives W1 another name and is still the same place, so places are compared by
    // id. Lines of one product are added before the check: 3 and "3" make 6, over the 5 on the
    // floor, though either line alone would fit. In the last case a zero, an empty product id, a
    // value that is no map and a negative quantity are all dropped, which leaves nothing to move.
    const Case cases[] = {
        {"floor to floor", kFloor, kFloor, {line("P1", 1)}, owner(), tr(StockErrors::sameLocation), false},
        {"warehouse to itself", kW1, EmplacementStock::entrepot("W1", "autre nom"), {line("P2", 1)}, owner(),
         tr(StockErrors::sameLocation), false},
        {"without the right", kFloor, kW1, {line("P1", 1)}, cashier(), tr(StockErrors::accessDenied), false},
        {"more than the row", kW1, kFloor, {line("P2", 5)}, owner(),
         QStringLiteral("Stock insuffisant pour Produit P2. Stock disponible : 3, quantité demandée : 5."), true},
        {"two lines over the floor", kFloor, kW1, {line("P1", 3), line("P1", "3")}, owner(),
         QStringLiteral("Stock insuffisant pour Produit P1. Stock disponible : 5, quantité demandée : 6."), true},
        {"nothing to move", kFloor, kW1, {line("P1", 0), line(QString(), 4), Value("x"), line("P1", -2)}, owner(),
         tr(StockErrors::empty), false},
    };
    for (const Case& c : cases) {
        // Without this reset, the reads of an earlier case would count against the later ones.
        world.faulty->resetCalls();
        EXPECT_EQ(transfer(c.from, c.to, c.lignes, c.by), c.message) << c.name;
        EXPECT_EQ(reads() > 0, c.reads) << c.name;
        EXPECT_EQ(world.faulty->calls(docdb::FaultyClient::Kind::Commit), 0) << c.name;
    }
    // Checked once after the loop: had any case written, the floor or the row would no longer hold
    // its seeded figure.
    EXPECT_EQ(field(QStringLiteral("produits/P1"), QStringLiteral("stock")), Value(5));
    EXPECT_EQ(rowQty(QStringLiteral("P2"), QStringLiteral("W1")), 3);
}

// Moving 4 of 10 must lower the product and its produits_vitrine copy to 6, create the warehouse
// row and record the transfer, all in a single commit so that no part can be stored without the
// rest.
TEST_F(EntrepotStockTest, FloorToANewWarehouseRowInOneBatch) {
    product(QStringLiteral("P1"), 10);
    set(QStringLiteral("produits_vitrine/P1"), Map{{QStringLiteral("stock"), 10}});
    world.faulty->resetCalls();
    EXPECT_EQ(transfer(kFloor, kW1, {line("P1", 4)}), QString());
    EXPECT_EQ(world.faulty->calls(docdb::FaultyClient::Kind::Commit), 1);
    EXPECT_EQ(field(QStringLiteral("produits/P1"), QStringLiteral("stock")), Value(6));
    EXPECT_EQ(field(QStringLiteral("produits_vitrine/P1"), QStringLiteral("stock")), Value(6));
    // The row id joins shop, product and warehouse ids, here B1, P1 and W1. The names are copied
    // into the row along with its search terms.
    const Map created = get(QStringLiteral("stock_emplacements/B1_P1_W1")).data();
    EXPECT_EQ(created.value(QStringLiteral("quantite")), Value(4));
    EXPECT_EQ(created.value(QStringLiteral("produit_nom")), Value("Produit P1"));
    EXPECT_EQ(created.value(QStringLiteral("entrepot_nom")), Value("Dépôt 1"));
    EXPECT_FALSE(created.value(QStringLiteral("search_terme")).toArray().empty());

    const docdb::QuerySnapshot docs = await(world.db().collection(QStringLiteral("transferts_emplacements")).get());
    // Fatal on purpose, because the next statement takes the first document and would run past an
    // empty list.
    ASSERT_EQ(docs.size(), 1);
    const Map& t = docs.docs()[0].data();
    EXPECT_EQ(t.value(QStringLiteral("status")), Value("confirme"));
    EXPECT_EQ(t.value(QStringLiteral("stock_applied")), Value(true));
    EXPECT_EQ(t.value(QStringLiteral("entreprise_id")), Value("E1"));
    EXPECT_EQ(t.value(QStringLiteral("emplacement_src")), Value(kFloor.toJson()));
    // An exact text match, so the test relies on the service reading a fixed clock.
    EXPECT_EQ(t.value(QStringLiteral("date")), Value("2026-01-15T10:00:00.000"));
    EXPECT_TRUE(t.value(QStringLiteral("note")).isNull());
    // The transfer keeps a copy of the shop, and that copy must leave out the token key.
    EXPECT_FALSE(t.value(QStringLiteral("boutique")).toMap().contains(QStringLiteral("token")));
}

// Two lines of 2 and 3 empty W1 from 5 to 0 and raise W2 from 1 to 6.
TEST_F(EntrepotStockTest, BetweenWarehousesTheFloorStaysUntouched) {
    product(QStringLiteral("P1"), 10);
    row(QStringLiteral("P1"), QStringLiteral("W1"), 5);
    row(QStringLiteral("P1"), QStringLiteral("W2"), 1);
    EXPECT_EQ(transfer(kW1, kW2, {line("P1", 2), line("P1", 3)}), QString());
    // A result of 0 means the row is still there and empty; rowQty gives -1 for a row that does
    // not exist.
    EXPECT_EQ(rowQty(QStringLiteral("P1"), QStringLiteral("W1")), 0);
    EXPECT_EQ(rowQty(QStringLiteral("P1"), QStringLiteral("W2")), 6);
    EXPECT_EQ(field(QStringLiteral("produits/P1"), QStringLiteral("stock")), Value(10));
    // An unchanged stock of 10 could also come from a rewrite with the same figure. The absent
    // updated_at shows that the product document was not written.
    EXPECT_FALSE(get(QStringLiteral("produits/P1")).data().contains(QStringLiteral("updated_at")));
}

// P1 has no row yet and gets 2 + 3 = 5, P2 goes from 1 to 5 with the text "4", and the zero line
// for P3 costs neither a read nor a row.
TEST_F(EntrepotStockTest, StockInAddsLinesOfAProductUp) {
    row(QStringLiteral("P2"), QStringLiteral("W1"), 1);
    world.faulty->resetCalls();
    EXPECT_EQ(refusal(S::commitAjoutManuel(sources(), owner(), shop(), QStringLiteral("W1"), QStringLiteral("Dépôt 1"),
                                          {line("P1", 2), line("P1", 3), line("P2", "4"), line("P3", 0)})),
              QString());
    EXPECT_EQ(world.faulty->calls(docdb::FaultyClient::Kind::DocumentRead), 2);  // one read per row
    EXPECT_EQ(rowQty(QStringLiteral("P1"), QStringLiteral("W1")), 5);
    EXPECT_EQ(rowQty(QStringLiteral("P2"), QStringLiteral("W1")), 5);
    EXPECT_EQ(field(QStringLiteral("stock_emplacements/B1_P2_W1"), QStringLiteral("produit_nom")), Value("Produit P2"));
    // Stock-in changes rows without leaving a transfer document.
    EXPECT_EQ(count(QStringLiteral("transferts_emplacements")), 0);
    EXPECT_EQ(refusal(S::commitAjoutManuel(sources(), owner(), shop(), QStringLiteral("W1"), QStringLiteral("Dépôt 1"), {line("P1", 0)})),
              tr(StockErrors::empty));
    EXPECT_EQ(refusal(S::commitAjoutManuel(sources(), cashier(), shop(), QStringLiteral("W1"), QStringLiteral("Dépôt 1"), {line("P1", 1)})),
              tr(StockErrors::accessDenied));
    EXPECT_EQ(rowQty(QStringLiteral("P1"), QStringLiteral("W1")), 5);
}

// The same call serves both directions through its sign argument: -1 takes a reception back, 1
// books it. Taking 6 from a row of 4 is refused.
TEST_F(EntrepotStockTest, CancellingMoreThanTheRowHoldsIsRefused) {
    row(QStringLiteral("P1"), QStringLiteral("W1"), 4);
    LedgerBatch cancel(world.db(), QStringLiteral("test"));
    EXPECT_EQ(refusal(S::queueReceptionDeltas(cancel, QStringLiteral("B1"), Map{{QStringLiteral("P1"), 6}}, QStringLiteral("W1"),
                                              QStringLiteral("Dépôt 1"), {}, -1, world.db(), world.guard())),
              tr(StockErrors::insufficientSource));
    // A new batch, so that nothing from the refused cancellation can reach the commit below.
    LedgerBatch receive(world.db(), QStringLiteral("test"));
    await(S::queueReceptionDeltas(receive, QStringLiteral("B1"), Map{{QStringLiteral("P1"), "6"}, {QStringLiteral("P9"), 0}},
                                  QStringLiteral("W1"), QStringLiteral("Dépôt 1"), {}, 1, world.db(), world.guard()));
    // The zero delta for P9 queues nothing, which leaves the single write for P1.
    ASSERT_EQ(receive.size(), 1);
    // Queueing only fills the batch; the row becomes 4 + 6 = 10 once the caller commits it.
    await(receive.commit(LedgerCommitter(world.guard())));
    EXPECT_EQ(rowQty(QStringLiteral("P1"), QStringLiteral("W1")), 10);
}

TEST_F(EntrepotStockTest, FloorInventoryOfAtMost450Products) {
    // The refused size has to run first, while no inventory exists. With 450 first, its record
    // would still be there and the expected count of 0 for 451 would fail.
    for (int n : {451, 450}) {
        LedgerBatch seed(world.db(), QStringLiteral("test"));
        Array lignes;
        for (int i = 0; i < n; ++i) {
            const QString id = QStringLiteral("P%1").arg(i);
            // Run again for the second size, which puts the floor back to 2 before the count of 3
            // is applied.
            seed.set(world.db().doc(QStringLiteral("produits/") + id), Map{{QStringLiteral("stock"), 2}});
            lignes.push_back(countLine(id, 2, 3));
        }
        await(seed.commit(LedgerCommitter(world.guard())));
        const QString outcome = refusal(S::applyInventaireDeltas(sources(), shop(), kFloor, Map{{QStringLiteral("n"), n}}, lignes));
        EXPECT_EQ(outcome, n > 450 ? tr(StockErrors::inventoryTooLarge) : QString()) << n;
        EXPECT_EQ(count(QStringLiteral("inventaires")), n > 450 ? 0 : 1) << n;
        EXPECT_EQ(field(QStringLiteral("produits/P0"), QStringLiteral("stock")), Value(n > 450 ? 2 : 3)) << n;
    }
}

TEST_F(EntrepotStockTest, WarehouseInventoryAppliesTheCountedDifferenceToWhatTheRowHoldsNow) {
    row(QStringLiteral("P1"), QStringLiteral("W1"), 3);  // counted when it held 10; 7 sold since
    // P1 was recorded at 10 and counted at 4, a change of -6. Applied to the 3 held now that would
    // give -3, so the result stops at 0. P2 has no row and gets one with 5.
    EXPECT_EQ(refusal(S::applyInventaireDeltas(sources(), shop(), kW1, Map{{QStringLiteral("emplacement"), kW1.toJson()}},
                                               {countLine("P1", 10, 4), countLine("P2", 0, 5), countLine("P3", 2, 2),
                                                countLine("P4", 1, -3)})),
              QString());
    EXPECT_EQ(rowQty(QStringLiteral("P1"), QStringLiteral("W1")), 0);
    EXPECT_EQ(rowQty(QStringLiteral("P2"), QStringLiteral("W1")), 5);
    EXPECT_EQ(rowQty(QStringLiteral("P3"), QStringLiteral("W1")), -1);  // unchanged: no row made
    EXPECT_EQ(rowQty(QStringLiteral("P4"), QStringLiteral("W1")), -1);  // counted below 0 reads as 0
    EXPECT_EQ(count(QStringLiteral("inventaires")), 1);
}

// The store's own error text must not reach the user; any commit failure of this kind is shown as
// the general stock message, and the floor keeps its 10.
TEST_F(EntrepotStockTest, AFailedCommitIsReportedAsStockBatchFailed) {
    product(QStringLiteral("P1"), 10);
    world.faulty->failWith(docdb::FaultyClient::Kind::Commit, docdb::Error(docdb::Code::PermissionDenied, QStringLiteral("no")));
    EXPECT_EQ(transfer(kFloor, kW1, {line("P1", 4)}), QStringLiteral("L'opération de stock n'a pas pu être enregistrée."));
    world.faulty->clearFailure(docdb::FaultyClient::Kind::Commit);
    EXPECT_EQ(field(QStringLiteral("produits/P1"), QStringLiteral("stock")), Value(10));
}

TEST_F(EntrepotStockTest, QuantitiesAtAPlace) {
    product(QStringLiteral("P1"), 7);
    row(QStringLiteral("P1"), QStringLiteral("W1"), 2);
    EXPECT_EQ(await(S::qtyAtEmplacement(QStringLiteral("B1"), kFloor, QStringLiteral("P1"), world.db(), world.guard())), 7);
    EXPECT_EQ(await(S::qtyAtEmplacement(QStringLiteral("B1"), kW1, QStringLiteral("P1"), world.db(), world.guard())), 2);
    // A place without a row for the product counts as 0, not as an error.
    EXPECT_EQ(await(S::qtyAtEmplacement(QStringLiteral("B1"), kW2, QStringLiteral("P1"), world.db(), world.guard())), 0);
    Produit held;
    held.id = QStringLiteral("P1");
    held.stock = 9;  // as loaded before another till sold 2
    // Copied from the loaded product but given an id that was never stored, to stand for a product
    // deleted since loading.
    Produit gone = held;
    gone.id = QStringLiteral("P2");
    EXPECT_EQ(await(S::qtysForProduits(QStringLiteral("B1"), kFloor, {held, gone}, world.db(), world.guard())),
              (QuantiteMap{{QStringLiteral("P1"), 7}, {QStringLiteral("P2"), 9}}))
        << "the floor is read now; a product no longer stored keeps what was loaded";
    // For a warehouse, a product without a row is left out of the map instead of being listed as
    // 0. The loaded figure of 9 is not used either, since it describes the floor.
    EXPECT_EQ(await(S::qtysForProduits(QStringLiteral("B1"), kW1, {held, gone}, world.db(), world.guard())), (QuantiteMap{{QStringLiteral("P1"), 2}}));
}
