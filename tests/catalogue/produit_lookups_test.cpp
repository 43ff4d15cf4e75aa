#include "catalogue/produit.h"

#include "support/test_util.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

namespace K = ProduitKeys;
using docdb::Map;
using docdb::Value;

namespace {
class ProduitLookups : public ::testing::Test {
protected:
    TestWorld world;
    void put(const QString& id, const QString& nom, const QString& shop, Value codes) {
        await(world.db().collection(K::collection).doc(id).set(
            Map{{K::nom, nom}, {K::categorie, Map{{QStringLiteral("id"), "c1"}, {QStringLiteral("boutique"), Map{{QStringLiteral("id"), shop}}}}},
                {K::codeBarres, codes}}));
    }
};
}  // namespace

TEST_F(ProduitLookups, BarcodeConfinedToTheShopWithTheExcludedProduct) {
    put(QStringLiteral("a"), QStringLiteral("Lait"), QStringLiteral("b2"), docdb::Array{Value("036000291452")});
    put(QStringLiteral("b"), QStringLiteral("Lait"), QStringLiteral("b1"), docdb::Array{Value("036000291452")});
    const auto found = await(Produit::findByBarcodeInBoutique(QStringLiteral(" 0036000291452 "), QStringLiteral("b1")));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, QStringLiteral("b"));
    EXPECT_FALSE(await(Produit::findByBarcodeInBoutique(QStringLiteral("036000291452"), QStringLiteral("b1"), QStringLiteral("b"))));
    EXPECT_FALSE(await(Produit::findByBarcodeInBoutique(QStringLiteral("036000291453"), QStringLiteral("b1"))));
    EXPECT_FALSE(await(Produit::findByBarcodeInBoutique(QStringLiteral("  "), QStringLiteral("b1"))));
}

TEST_F(ProduitLookups, NameTypedWithSpacesAndCapitals) {
    put(QStringLiteral("a"), QStringLiteral("Riz Parfumé"), QStringLiteral("b2"), Value());
    put(QStringLiteral("b"), QStringLiteral("Riz Parfumé"), QStringLiteral("b1"), Value());
    const auto found = await(Produit::findByNameInBoutique(QStringLiteral("b1"), QStringLiteral("  riz PARFUMÉ ")));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, QStringLiteral("b"));
    EXPECT_FALSE(await(Produit::findByNameInBoutique(QStringLiteral("b3"), QStringLiteral("Riz Parfumé"))));
}
