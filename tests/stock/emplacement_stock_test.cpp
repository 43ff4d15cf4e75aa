/*
 * Checks how stock held per shop, product and warehouse is keyed, parsed, read in bulk and summed
 * up. The first test works on maps alone; the others write rows and products through the stock
 * fixture and read them back from the test database. Several count the reads made, so a change
 * that returns the same figures with more reads still fails. A summary holds value, number of
 * products and units, in that order.
 */
#include "stock/emplacement_stock.h"

#include "stock_fixture.h"

using docdb::Map;
using docdb::Value;

namespace {
class EmplacementTest : public StockFixture {};
}  // namespace

TEST(EmplacementRecords, IdsAndMapForms) {
    // The arguments go shop, warehouse, product, but the key is joined as shop, product,
    // warehouse.
    EXPECT_EQ(StockEmplacement::docId(QStringLiteral("B1"), QStringLiteral("W2"), QStringLiteral("P9")), QStringLiteral("B1_P9_W2"));
    // A record that does not say where it is counts as being on the shelf.
    EXPECT_TRUE(EmplacementStock::fromJson(Map{}).isRayon());
    EXPECT_EQ(EmplacementStock::rayon().toJson(), (Map{{QStringLiteral("type"), "rayon"}}));
    const EmplacementStock w = EmplacementStock::entrepot(QStringLiteral("W2"), QStringLiteral("Dépôt"));
    EXPECT_EQ(w.toJson(), (Map{{QStringLiteral("type"), "entrepot"}, {QStringLiteral("entrepot_id"), "W2"},
                               {QStringLiteral("entrepot_nom"), "Dépôt"}}));
    EXPECT_FALSE(EmplacementStock::fromJson(w.toJson()).isRayon());

    const StockEmplacement row = StockEmplacement::fromJson(
        QStringLiteral("B1_P9_W2"), Map{{QStringLiteral("produit_id"), "P9"}, {QStringLiteral("quantite"), 4.0},
                                        {QStringLiteral("entrepot_nom"), "Dépôt"}});
    // A quantity stored as 4.0 is read as the integer 4. The missing shop id becomes an empty
    // string, while the missing product name stays absent and is not written back.
    EXPECT_EQ(row.quantite, 4);
    EXPECT_TRUE(row.boutiqueId.isEmpty());
    EXPECT_FALSE(row.produitNom);
    const Map form = row.toJson();
    EXPECT_FALSE(form.contains(QStringLiteral("produit_nom")));
    EXPECT_EQ(form.value(QStringLiteral("entrepot_nom")), Value("Dépôt"));
    // The time is filled in by the database on writing, so the form holds a transform here and not
    // a date.
    EXPECT_TRUE(form.value(QStringLiteral("updated_at")).isTransform());
    // Text that is no number reads as 0 instead of failing.
    EXPECT_EQ(StockEmplacement::fromJson(QStringLiteral("x"), Map{{QStringLiteral("quantite"), "beaucoup"}}).quantite, 0);
}

TEST_F(EmplacementTest, ReadsQuantitiesOfDistinctProducts) {
    row(QStringLiteral("P2"), QStringLiteral("W1"), 4);
    EXPECT_EQ(await(StockEmplacement::readQty(QStringLiteral("B1"), QStringLiteral("W1"), QStringLiteral("P2"), world.db(), world.guard())), 4);
    EXPECT_EQ(await(StockEmplacement::readQty(QStringLiteral("B1"), QStringLiteral("W1"), QStringLiteral("P1"), world.db(), world.guard())), 0);
    // Restarts the count so that it covers the bulk read alone. Of the four ids one is a repeat
    // and one is empty, which leaves two reads, and P1, having no row, is left out of the result
    // rather than listed as 0.
    world.faulty->resetCalls();
    const QuantiteMap got = await(StockEmplacement::readQtysForProduits(
        QStringLiteral("B1"), QStringLiteral("W1"), {QStringLiteral("P1"), QStringLiteral("P1"), QString(), QStringLiteral("P2")}, world.db(), world.guard()));
    EXPECT_EQ(got, (QuantiteMap{{QStringLiteral("P2"), 4}}));
    EXPECT_EQ(reads(), 2);
    EXPECT_TRUE(await(StockEmplacement::readQtysForProduits(QStringLiteral("B1"), QStringLiteral("W1"), {QString()}, world.db(), world.guard())).empty());
}

TEST_F(EmplacementTest, SummaryValuesExistingProductsOnly) {
    product(QStringLiteral("P1"), 0, 100);
    row(QStringLiteral("P1"), QStringLiteral("W1"), 3);
    row(QStringLiteral("P2"), QStringLiteral("W1"), 2);   // its product was deleted
    row(QStringLiteral("P3"), QStringLiteral("W1"), 0);   // emptied: not in stock
    row(QStringLiteral("P1"), QStringLiteral("W2"), 7);   // another warehouse
    row(QStringLiteral("P1"), QStringLiteral("W1"), 9, QStringLiteral("B2"));  // another shop
    // P1 gives 3 * 100 = 300. P2 has no product and so no price, yet it still counts as a product
    // in stock and adds its units: 2 products, 3 + 2 = 5 units.
    EXPECT_EQ(await(StockEmplacement::computeStats(QStringLiteral("B1"), QStringLiteral("W1"), world.db())), (EntrepotSummary{300, 2, 5}));
    row(QStringLiteral("P4"), QStringLiteral("W3"), 0);
    EXPECT_EQ(await(StockEmplacement::computeStats(QStringLiteral("B1"), QStringLiteral("W3"), world.db())), (EntrepotSummary{0, 0, 0}));
}

TEST_F(EmplacementTest, SummaryReadsProductsInGroupsOfTen) {
    QStringList ids;
    for (int i = 0; i < 25; ++i) {
        const QString id = QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'));
        ids << id;
        product(id, 0, 10);
        row(id, QStringLiteral("W1"), 2);
    }
    std::vector<qsizetype> sizes;
    for (const QStringList& g : StockEmplacement::idGroups(ids)) sizes.push_back(g.size());
    EXPECT_EQ(sizes, (std::vector<qsizetype>{10, 10, 5}));
    world.faulty->resetCalls();
    // 25 products * 2 units * 10 = 500. The rows cost one query and each product one document
    // read, so grouping does not lower the number of reads.
    EXPECT_EQ(await(StockEmplacement::computeStats(QStringLiteral("B1"), QStringLiteral("W1"), world.db())), (EntrepotSummary{500, 25, 50}));
    EXPECT_EQ(world.faulty->calls(docdb::FaultyClient::Kind::DocumentRead), 25);
    EXPECT_EQ(world.faulty->calls(docdb::FaultyClient::Kind::QueryRead), 1);
}

TEST_F(EmplacementTest, SummaryFailsWithTheDatabaseError) {
    row(QStringLiteral("P1"), QStringLiteral("W1"), 3);
    world.faulty->failWith(docdb::FaultyClient::Kind::QueryRead, docdb::Error(docdb::Code::PermissionDenied, QStringLiteral("no")));
    // The failure must reach the caller; a summary of zeros would look like an empty warehouse.
    EXPECT_THROW(await(StockEmplacement::computeStats(QStringLiteral("B1"), QStringLiteral("W1"), world.db())), dorvik::Error);
}
