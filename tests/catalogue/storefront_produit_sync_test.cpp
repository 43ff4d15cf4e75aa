#include "catalogue/produit.h"
#include "catalogue/storefront_produit_sync.h"
#include "catalogue_world.h"

#include <gtest/gtest.h>

namespace K = ProduitKeys;
namespace S = StorefrontProduitSync;
using docdb::Map;
using docdb::Value;

TEST(StorefrontProduitSync, WhichPatchKeysTriggerASync) {
    struct Case {
        QString key;
        bool triggers;
    };
    const Case cases[] = {{K::prixVente, true},   {K::stock, true},      {K::categorie, true}, {K::assetsDigitaux, true},
                          {K::prixAchat, false},  {K::codeBarres, false}, {K::tva, false},      {K::seuilCritique, false}};
    for (const Case& c : cases) EXPECT_EQ(S::touchesStorefront(Map{{c.key, 1}}), c.triggers) << c.key.toStdString();
    EXPECT_FALSE(S::touchesStorefront(Map{}));
}

TEST(StorefrontProduitSync, PatchMergedOverTheProduct) {
    const Map product{{K::nom, "Pagne"}, {K::description, "Wax"}, {K::categorie, Map{{"id", "c1"}}}};
    const Map merged = S::mergedWithPatch(
        product, Map{{K::description, docdb::FieldValue::deleteField()}, {K::categorie, Map{{"id", "c2"}}}, {K::stock, 4}});
    EXPECT_FALSE(merged.contains(K::description));
    EXPECT_EQ(merged.value(K::categorie), Value(Map{{"id", "c2"}}));
    EXPECT_EQ(merged.value(K::stock), Value(4));
    EXPECT_EQ(merged.value(K::nom), Value("Pagne"));
}

TEST(StorefrontProduitSync, NothingPublishedYetAndTheCopyRemoved) {
    CatalogueWorld w;
    const Map product{{K::nom, "Pagne"}, {K::prixAchat, 900}, {K::publieEnLigne, true},
                      {K::categorie, Map{{"id", "c1"}, {"boutique", Map{{"id", "b1"}}}}}};
    await(S::syncFromMap("p1", product));
    Produit::create(w.session, w.guard(), w.db(), product);
    w.spin();
    // The raw map holds the purchase price: it must never become the public copy.
    EXPECT_EQ(await(w.db().collection(S::collection).get()).size(), 0);
    w.put("produits_vitrine/p1", Map{{K::nom, "Pagne"}});
    await(S::remove(w.guard(), w.db(), "p1"));
    w.spin();
    EXPECT_FALSE(w.exists("produits_vitrine/p1"));
}
