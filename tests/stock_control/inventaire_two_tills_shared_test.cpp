// A count on one till of a shared server while the other till sells: the quantities sheet shows
// the sale as it lands, and the saved count sets the stock to what was counted, its line saying
// the stock found at the save and so the difference, so that the record and the server agree.
#include "app_indexes/application_indexes.h"
#include "sale/sale_write.h"
#include "session/session_user_source.h"
#include "stock_control/inventaire_form_state.h"
#include "stock_control/inventaire_page_state.h"
#include "stock_control/inventaire_presentation.h"
#include "stock_control/inventaire_service.h"
#include "support/pg_test_cluster.h"
#include "support/remote_server.h"
#include "support/test_util.h"
#include "support/test_world.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

namespace {

// Two worlds stand for two tills, each connected to the same server store. Expectations on stored
// data are read from that store, not from a till's own copy.
class InventaireTwoTillsSharedTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping leaves SetUp here with server still null. TearDown runs all the same, and
        // resetting a null pointer there does nothing.
        if (!testpg::available()) GTEST_SKIP() << testpg::unavailableReason().toStdString();
        server = std::make_unique<RemoteTestServer>(nullptr, 0, std::nullopt, QString(), &counting.settings());
        declareApplicationIndexes(*server->store);
        // The shop and the product are written in the server's store directly, before either till
        // connects, so both tills start from a stock of 70.
        put("boutiques/B1", shop);
        put("produits/p1", Map{{"nom", "Ciment"}, {"stock", 70}, {"suivre_stock", true}, {"categorie", Map{{"id", "c1"}, {"boutique", shop}}}});
        counting.useDatabase(server->connectedDevice());
        selling.useDatabase(server->connectedDevice());
        // The session carries the uid the server knows, and both tills act under this one user.
        session.setUser(Utilisateur::fromJson(server->uid, Map{{"nom", "Awa"}, {"entreprise", Map{{"id", "E1"}}}}));
    }
    void TearDown() override {
        // Both tills go back to their local databases before the server is destroyed, so neither
        // is left holding a device of a server that is gone.
        counting.useDatabase(counting.local);
        selling.useDatabase(selling.local);
        server.reset();
    }
    void put(const QString& path, const Map& data) {
        await(server->store->commit({docdb::Write{docdb::Write::Kind::Set, path, data, {}}}, QString()));
    }
    // A missing document reads as an empty map, so an expectation on one of its fields fails on
    // the value.
    Map onServer(const QString& path) {
        const docdb::DocumentSnapshot snap = await(server->store->getDocument(path, docdb::Source::Server));
        return snap.exists() ? snap.data() : Map();
    }
    StockControlSources sources() { return StockControlSources{counting.db(), TestWorld::kv(), counting.clock, session, counting.guard()}; }
    // The other till sells n at its checkout, through the sale's own writer.
    void sell(qint64 n) {
        // The product is read from the server at the time of the sale. Its data has no "id" key,
        // which is why one is inserted into the line's copy below.
        const Map produit = onServer("produits/p1");
        SaleDraft d;
        d.shop = Boutique::fromJson("B1", shop);
        Panier line;
        line.id = "l1";
        line.produit = produit;
        line.produit.insert("id", "p1");
        line.quantite = n;
        line.conditionnement = Map{{"prix_vente", 1000}};
        d.lines = {line};
        d.items = {SaleDraft::Line{line.id, line.produit, n, line.conditionnement, 1, {}}};
        d.numero = QStringLiteral("0001");
        d.date = selling.clock.now();
        // At a unit price of 1000, two units give 2000 here and the same 2000 as paid.
        d.amounts = {1000 * n, 1000 * n, 0, 1000 * n, 0};
        d.paid = 1000 * n;
        d.affectsStock = true;
        d.movesStock = true;
        d.batchTag = QStringLiteral("saveCommande");
        const SaleWrite writer(selling.db(), TestWorld::kv(), selling.clock, session, selling.guard());
        SaleWrite::Questions none;
        // ASSERT_TRUE can only be used in a function returning void, so sell reports a failure
        // through it and returns nothing.
        ASSERT_TRUE(await(writer.commit(d, none)));
    }

    const Map shop{{"id", "B1"}, {"nom", "Boutique Kaloum"}, {"entreprise", Map{{"id", "E1"}}}};
    // The server is built with a pointer to this world's settings, so the worlds are declared
    // before it and outlive it.
    TestWorld counting;
    TestWorld selling;
    std::unique_ptr<RemoteTestServer> server;
    FixedSessionUserSource session{std::nullopt};
};

}  // namespace

TEST_F(InventaireTwoTillsSharedTest, ACountSavedAfterTheOtherTillSoldSetsTheServersStockToTheCount) {
    const Produit loaded = Produit::fromJson("p1", onServer("produits/p1"));  // as the picker read it: 70
    InventaireFormState form(sources(), Boutique::fromJson("B1", shop));
    form.setProduits({loaded});
    ASSERT_FALSE(form.next());
    // Waiting for 70 before the sale proves the sheet had its first reading, so the 68 seen later
    // is a live change.
    ASSERT_TRUE(waitUntil([&] { return form.stockActuel("p1") == 70; }, "the counted stock on the sheet"));

    sell(2);
    // The sale is committed on the selling till's device; settling lets it reach the server before
    // the stock is read there.
    ASSERT_TRUE(server->settle());
    EXPECT_EQ(onServer("produits/p1").value("stock"), Value(68));
    EXPECT_TRUE(waitUntil([&] { return form.stockActuel("p1") == 68; }, "the other till's move on the sheet"));

    form.setChamp(InventaireService::champ("p1"), "65");
    // The page does the saving from what the form submits, and it is never told the 70 that the
    // picker loaded.
    InventairePageState page(sources(), Boutique::fromJson("B1", shop));
    ASSERT_TRUE(await(page.saveInventaire(form.submission())));
    ASSERT_TRUE(server->settle());

    EXPECT_EQ(onServer("produits/p1").value("stock"), Value(65)) << "the count is what the shop holds";
    docdb::QuerySpec inventaires;
    inventaires.collectionPath = QStringLiteral("inventaires");
    const std::vector<docdb::DocumentSnapshot> counts = server->store->queryNow(inventaires);
    // Stops the test before front() is taken on an empty list, and shows that one save made one
    // document.
    ASSERT_EQ(counts.size(), 1u);
    const Map line = counts.front().data().value("lignes").toArray().front().toMap();
    EXPECT_EQ(line.value("ancien_stock"), Value(68)) << "the stock found at the save";
    EXPECT_EQ(line.value("nouveau_stock"), Value(65));
    // 65 - 68 = -3. Had the line kept the 70 loaded at the start, the difference would read -5 and
    // blame the count for the two units sold.
    EXPECT_EQ(InventairePresentation::ecart(line).quantite, -3) << "the difference the count made";
}
