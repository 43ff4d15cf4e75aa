// Copying chosen categories and products of one shop into another of its enterprise.
#include "session/session_user.h"
#include "shop_admin/produit_copy_service.h"
#include "support/session_world.h"

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

namespace {

// Two shops of E1, src and dst, and one of E2. The source has two categories: c1 with p1 and p2,
// c2 with p3. The user signed in at the start has the right to copy, so a test about a refusal
// must change something.
class ProduitCopyTest : public ::testing::Test {
protected:
    ProduitCopyTest() {
        useSession(world);
        signIn(QString(), "Gerant");
        put("boutiques/src", shopMap("Kaloum", "E1"));
        put("boutiques/dst", shopMap("Ratoma", "E1"));
        put("boutiques/other", shopMap("Ailleurs", "E2"));
        source = Boutique::fromJson("src", shopMap("Kaloum", "E1"));
        put("categories/c1", Map{{"id", "c1"}, {"nom", "Boissons"}, {"description", ""}, {"boutique", shopRef("src")}});
        put("categories/c2", Map{{"id", "c2"}, {"nom", "Savons"}, {"description", ""}, {"boutique", shopRef("src")}});
        product("p1", "c1", "Jus");
        product("p2", "c1", "Eau");
        product("p3", "c2", "Savon");
    }
    static Map shopMap(const QString& nom, const QString& ent) { return Map{{"nom", nom}, {"entreprise", Map{{"id", ent}}}}; }
    static Map shopRef(const QString& id) { return Map{{"id", id}, {"nom", "Kaloum"}, {"entreprise", Map{{"id", "E1"}}}}; }
    // Replaces the user in the key-value store. The copy service was built earlier and still has
    // to see the change, which the refusal test relies on.
    void signIn(const QString& code, const QString& role) {
        Map m{{"nom", "Awa"}, {"code", code}, {"role", role}, {"entreprise", Map{{"id", "E1"}}}};
        LocalSession::setSessionUser(world.kv(), Utilisateur::fromJson("u1", m));
    }
    void put(const QString& path, const Map& m) { await(world.db().doc(path).set(m)); }
    // The stocks 12 and 3 are not zero on purpose, so a zero in the copy proves a reset. The
    // product names its shop only inside its category, which is why the tests look products up by
    // categorie.boutique.id and categories by boutique.id.
    void product(const QString& id, const QString& cat, const QString& nom) {
        put("produits/" + id, Map{{"id", id}, {"nom", nom}, {"stock", 12}, {"stock_defaut", 3}, {"prix_vente", 1500},
                                  {"code_barres", Value(docdb::Array{Value("6111")})}, {"publie_en_ligne", true},
                                  {"categorie", Map{{"id", cat}, {"nom", "x"}, {"boutique", shopRef("src")}}}});
    }
    // Queries the store on each call, so it shows what was written and not what the service
    // returned.
    std::vector<docdb::DocumentSnapshot> in(const QString& collection, const QString& field, const QString& value) {
        return await(world.db().collection(collection).whereEqualTo(field, value).get()).docs();
    }
    ProduitCopyService::Outcome copy(const ProduitCopySelection& s, const QString& dest = "dst") {
        return await(service.copy(source, dest, s));
    }

    TestWorld world;
    ProduitCopyService service{world.session(), world.db(), world.guard()};
    Boutique source;
};

}  // namespace

TEST_F(ProduitCopyTest, TheDestinationsAreTheEnterprisesOtherShops) {
    QStringList offered;
    const docdb::QuerySnapshot shops = await(service.destinations(source).get());
    // The query alone does not settle the choice: each document also goes through isDestination,
    // which must leave out the source itself and the shop of E2.
    for (const auto& d : shops.docs())
        if (ProduitCopyService::isDestination(source, d.id(), d.data())) offered << d.id();
    EXPECT_EQ(offered, QStringList{"dst"});
}

TEST_F(ProduitCopyTest, AWholeCategoryCopiesEachProductOnceWithNoStockAndItsOwnId) {
    ProduitCopySelection s;
    // The last argument lists all the categories on offer, which the selection needs to tell
    // "some" from "all".
    s.setCategory("c1", true, {"c1", "c2"});
    // If this tick were counted beside the whole category, p1 would be copied twice and the count
    // below would be 3 instead of 2.
    s.setProduct("c1", "p1", true, {"p1", "p2"});  // ticked whole: changes nothing
    ASSERT_TRUE(copy(s).ok);
    const auto cats = in("categories", "boutique.id", "dst");
    ASSERT_EQ(cats.size(), 1u);
    EXPECT_EQ(cats[0].data().value("id"), Value(cats[0].id())) << "the copy's own id, not the source's";
    EXPECT_EQ(cats[0].data().value("nom"), Value("Boissons"));
    const auto prods = in("produits", "categorie.boutique.id", "dst");
    ASSERT_EQ(prods.size(), 2u);
    for (const auto& p : prods) {
        const Map m = p.data();
        EXPECT_EQ(m.value("id"), Value(p.id()));
        EXPECT_EQ(m.value("stock"), Value(0));
        EXPECT_EQ(m.value("stock_defaut"), Value(0)) << "no defective stock it never received";
        EXPECT_EQ(m.value("prix_vente"), Value(1500));
        EXPECT_EQ(m.value("code_barres"), Value(docdb::Array{Value("6111")}));
        EXPECT_EQ(m.value("publie_en_ligne"), Value(true));
        // The product must point to the new category. Keeping c1 would tie it to the source shop's
        // category.
        EXPECT_EQ(m.value("categorie").toMap().value("id"), Value(cats[0].id()));
    }
    // The same category again: a second category with its own products.
    ASSERT_TRUE(copy(s).ok);
    // A copy does not look for an earlier one: the second run gives 2 categories and 2 + 2
    // products.
    EXPECT_EQ(in("categories", "boutique.id", "dst").size(), 2u);
    EXPECT_EQ(in("produits", "categorie.boutique.id", "dst").size(), 4u);
    // p1, p2 and p3 are still there: nothing was moved.
    EXPECT_EQ(in("produits", "categorie.boutique.id", "src").size(), 3u) << "the source keeps its own";
}

TEST_F(ProduitCopyTest, TickedProductsAloneAreCopiedAndUntickingTheCategoryClearsThem) {
    ProduitCopySelection s;
    // One product of two, so the category does not count as whole and only p2 is copied.
    s.setProduct("c1", "p2", true, {"p1", "p2"});
    EXPECT_FALSE(s.allProducts("c1"));
    ASSERT_TRUE(copy(s).ok);
    const auto prods = in("produits", "categorie.boutique.id", "dst");
    ASSERT_EQ(prods.size(), 1u);
    EXPECT_EQ(prods[0].data().value("nom"), Value("Eau"));
    // The category was never ticked but is created along with its product, and the reference
    // embedded in the product names the new shop.
    EXPECT_EQ(prods[0].data().value("categorie").toMap().value("boutique").toMap().value("id"), Value("dst"));

    s.setCategory("c1", true, {"c1", "c2"});
    // Unticking forgets more than the category's own tick: p2, ticked singly at the start, must go
    // as well.
    s.setCategory("c1", false, {"c1", "c2"});
    EXPECT_TRUE(s.chosen("c1").isEmpty());
    EXPECT_TRUE(s.isEmpty());
    // An empty selection has an error of its own and is not taken as a copy of nothing that
    // succeeded.
    EXPECT_EQ(copy(s).errorKey, "select_at_least_one_item");
    s.setAllCategories({"c1", "c2"}, true);
    EXPECT_TRUE(s.isWhole("c2"));
    s.setCategory("c2", false, {"c1", "c2"});
    // Taking out one category is enough to end "all", though c1 is still chosen.
    EXPECT_FALSE(s.allCategories());
}

TEST_F(ProduitCopyTest, ARefusedCopyWritesNothing) {
    // The selection is valid throughout, so each refusal comes from the destination or the user.
    ProduitCopySelection s;
    s.setCategory("c1", true, {"c1"});
    EXPECT_EQ(copy(s, "other").errorKey, "action_not_permitted") << "another enterprise's shop";
    EXPECT_EQ(copy(s, "src").errorKey, "action_not_permitted") << "the source itself";
    // A shop that does not exist is refused with the same key as a forbidden one.
    EXPECT_EQ(copy(s, "gone").errorKey, "action_not_permitted");
    // The destination is dst again, which the first user could write to, so the change of user
    // alone explains this refusal.
    signIn("1234", "Caissier");
    EXPECT_EQ(copy(s).errorKey, "action_not_permitted");
    // The rights are checked before the first write, so no half-finished category is left behind.
    EXPECT_TRUE(in("categories", "boutique.id", "dst").empty());
    EXPECT_TRUE(in("categories", "boutique.id", "other").empty());
}
