// A shop's suppliers, purchase orders, supplier deliveries and their trail on the shared server,
// under its access rules and write rights, on both engines.
#include "app_indexes/application_indexes.h"
#include "document_api_fixture.h"

using namespace docdb;
using namespace docapi;

namespace {

// Builds one linked set of purchasing documents for a shop and plays it through the API as users
// of two enterprises, then as a clerk with few rights. purchasing() supplies the writes, and
// bySupplier() the query that finds the order, the delivery and the trace again by shop and
// supplier. The first test commits the four writes together; the second sends them one at a time
// to see which right each needs. Where data must survive a refusal, it is read back from the
// store.
class SuppliersSharedTest : public DocumentApiTest {
protected:
    void SetUp() override {
        DocumentApiTest::SetUp();
        declareApplicationIndexes(*db);
    }
    // This is the copy of the supplier embedded in the other documents. Its id has to stay "f1",
    // the id of the supplier document and the value bySupplier() filters on.
    static Map supplier(const QString& shop) { return Map{{"id", "f1"}, {"nom", "Sow Import"}, {"boutique", shopOf(shop)}}; }
    // One document of each collection of the shop's purchasing, as their writers store them.
    static std::vector<Write> purchasing(const QString& shop) {
        // The moment is fixed so that date and date_only agree: 5 March 2026 gives 2026 * 10000 +
        // 3 * 100 + 5 = 20260305.
        const Value at(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
        return {
            Write{Write::Kind::Set, "fournisseurs/f1",
                  Map{{"nom", "Sow Import"}, {"telephone", Value()}, {"boutique", shopOf(shop)}, {"search_terme", Array{Value("sow")}}}, {}},
            Write{Write::Kind::Set, "bons_commande/bc1",
                  Map{{"numero", "BC000001"}, {"date", at}, {"date_only", 20260305}, {"statut", "enAttente"}, {"lignes", Array{}},
                      {"fournisseur", supplier(shop)}, {"boutique", shopOf(shop)}, {"total", 50000}, {"paiements", Array{}},
                      {"montant_paye", 0}, {"montant_restant", 50000}},
                  {}},
            Write{Write::Kind::Set, "livraisons_fournisseur/lf1",
                  Map{{"numero", "LF000001"}, {"date", at}, {"fournisseur", supplier(shop)}, {"boutique", shopOf(shop)}, {"lignes", Array{}}},
                  {}},
            Write{Write::Kind::Set, "traces_fournisseur/t1",
                  Map{{"action", "suppression_paiement"}, {"date", at}, {"fournisseur", supplier(shop)}, {"boutique", shopOf(shop)}}, {}},
        };
    }
    // The dotted names reach into the embedded maps. Shop and supplier are fixed, so when tokenB
    // sends this query it names a shop that is not its own.
    QuerySpec bySupplier(const QString& collection) const {
        QuerySpec q;
        q.collectionPath = collection;
        q.filters.push_back(Filter{"boutique.id", Filter::Op::Eq, Value("sa")});
        q.filters.push_back(Filter{"fournisseur.id", Filter::Op::Eq, Value("f1")});
        q.orderBy.push_back(OrderBy{"date", true});
        return q;
    }
};

}  // namespace

TEST_P(SuppliersSharedTest, AShopsTillWritesAndReadsItsPurchasingAndAnotherEnterpriseNone) {
    const Answer written = commit(purchasing("sa"), tokenA);
    ASSERT_EQ(written.status, 200) << written.body.value("message").toString().toStdString();
    for (const char* path : {"fournisseurs/f1", "bons_commande/bc1", "livraisons_fournisseur/lf1", "traces_fournisseur/t1"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(get(path, tokenA).status, 200);
        EXPECT_EQ(get(path, tokenB).status, 403);
    }
    // The supplier collection is left out because its document has neither a "fournisseur" map nor
    // a "date" for the query to use.
    for (const char* collection : {"bons_commande", "livraisons_fournisseur", "traces_fournisseur"}) {
        SCOPED_TRACE(collection);
        EXPECT_EQ(paths(query(bySupplier(collection), tokenA)).size(), 1);
        // A query naming a foreign shop is refused outright rather than answered with an empty
        // list.
        EXPECT_EQ(query(bySupplier(collection), tokenB).status, 403);
    }
    // Another enterprise's till writes nothing under the shop, nor changes what is there.
    EXPECT_EQ(merge("bons_commande/bc1", Map{{"statut", "annule"}}, tokenB).status, 403);
    EXPECT_EQ(stored("bons_commande/bc1").value("statut"), Value("enAttente"));
    // The id f2 is new, so only the shop in the incoming data can give the refusal. In the merge
    // above it is the other way round: the data names no shop and the stored order does.
    EXPECT_EQ(commit({Write{Write::Kind::Set, "fournisseurs/f2", Map{{"nom", "Bah"}, {"boutique", shopOf("sa")}}, {}}}, tokenB).status, 403);
    // A trace is never changed by a device, and a delivery never removed (it is soft-deleted).
    EXPECT_EQ(merge("traces_fournisseur/t1", Map{{"action", "autre"}}, tokenA).status, 403);
    EXPECT_EQ(commit({Write{Write::Kind::Delete, "livraisons_fournisseur/lf1", {}, {}}}, tokenA).status, 403);
}

TEST_P(SuppliersSharedTest, EachWriteNeedsTheRightOfItsScreen) {
    // The role can see and modify suppliers but holds neither of the two creation rights named in
    // the messages below.
    seed("roles/commis", Map{{"nom", "Commis"}, {"permissions", names({"voirFournisseur", "modifierFournisseur"})},
                             {"entreprise", entrepriseOf("A")}});
    const platform::AuthUser clerk = makeUser("clerk@dorvik.test", "secret-k", "A", Map{{"code", "4444"}, {"role", "Commis"}, {"status", true}});
    const QString token = tokenFor(clerk);
    // The writes are picked by position: 0 is the supplier, 1 the order, 2 the delivery.
    // Reordering purchasing() would silently change what is tested.
    const std::vector<Write> all = purchasing("sa");
    EXPECT_EQ(commit({all[1]}, token).status, 403) << "a purchase order needs creerBonCommande";
    EXPECT_FALSE(await(Database(db).doc("bons_commande/bc1").get()).exists());
    EXPECT_EQ(commit({all[0]}, token).status, 403) << "a supplier needs creerFournisseur";
    // The delivery is accepted although its supplier was refused just before: it carries its own
    // copy of the supplier.
    const Answer delivered = commit({all[2]}, token);
    EXPECT_EQ(delivered.status, 200) << delivered.body.value("message").toString().toStdString();
    // A supplier payment spread over a received order is the supplier keeper's; its status is not.
    ASSERT_EQ(commit({all[1]}, tokenA).status, 200);
    // The amounts still add up to the order's total, 20000 + 30000 = 50000. The next merge has the
    // same user and the same order, so the field alone makes the difference.
    EXPECT_EQ(merge("bons_commande/bc1", Map{{"montant_paye", 20000}, {"montant_restant", 30000}}, token).status, 200);
    EXPECT_EQ(merge("bons_commande/bc1", Map{{"statut", "annule"}}, token).status, 403);
}

INSTANTIATE_TEST_SUITE_P(Engines, SuppliersSharedTest, ::testing::ValuesIn(testEngines()), engineName);
