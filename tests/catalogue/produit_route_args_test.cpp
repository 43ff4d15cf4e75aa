// The product routes' typed arguments and the maps they are reached by name with.
#include "catalogue/produit_detail_args.h"
#include "catalogue/produit_editor_args.h"

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

namespace {

// The id is given apart from the fields, the way a stored document keeps it. Line by line the
// tests then look for "B1" inside the route map, so the map has to carry the id itself.
Boutique shop() { return Boutique::fromJson("B1", Map{{"nom", "Chez Awa"}, {"entreprise", Map{{"id", "E1"}}}, {"devise", "GNF"}}); }
Produit savon() { return Produit::fromJson("p1", Map{{"nom", "Savon noir"}, {"prix_vente", 2500}}); }

// Each case goes through toMap and back through fromMap, and the result is compared with the
// arguments it started from. The cases differ in which optional parts are set, so a part that was
// absent must come back absent too.
TEST(ProduitRouteArgs, TheEditorsArgumentsComeBackFromTheirMap) {
    struct Case {
        const char* name;
        ProduitEditorArgs args;
    };
    ProduitEditorArgs fromCategory{shop(), std::nullopt, true, QStringLiteral("c1")};
    fromCategory.productAi = true;  // the wiring's answer, never carried by the map
    const std::vector<Case> cases{{"a new product", {shop()}},
                                  {"an edit", {shop(), savon()}},
                                  {"a new product of a category", fromCategory}};
    for (const Case& c : cases) {
        const std::optional<ProduitEditorArgs> back = ProduitEditorArgs::fromMap(c.args.toMap());
        ASSERT_TRUE(back) << c.name;
        EXPECT_EQ(back->boutique.id, "B1") << c.name;
        EXPECT_EQ(back->boutique.nom, "Chez Awa") << c.name;
        EXPECT_EQ(back->isNew(), c.args.isNew()) << c.name;
        // A new product has no produit to read; for those cases the isNew comparison above is the
        // check.
        if (c.args.produit) {
            EXPECT_EQ(back->produit->id, "p1") << c.name;
            EXPECT_EQ(back->produit->nom, "Savon noir") << c.name;
        }
        EXPECT_EQ(back->fromCategorie, c.args.fromCategorie) << c.name;
        EXPECT_EQ(back->categorieId, c.args.categorieId) << c.name;
        EXPECT_FALSE(back->productAi) << c.name;
    }
    // The map keeps the names the route has always been reached by.
    const Map edit = ProduitEditorArgs{shop(), savon()}.toMap();
    // The product's id also stands under a key of its own, beside the product's map.
    EXPECT_EQ(edit.value(CatalogueRoutes::argProduitId), Value("p1"));
    EXPECT_EQ(edit.value(CatalogueRoutes::argBoutique).toMap().value("id"), Value("B1"));
    // With no product the key is left out altogether, not written with a null.
    EXPECT_FALSE(ProduitEditorArgs{shop()}.toMap().contains(CatalogueRoutes::argProduit));
}

TEST(ProduitRouteArgs, TheDetailsArgumentsComeBackFromTheirMap) {
    const std::optional<ProduitDetailArgs> back = ProduitDetailArgs::fromMap(ProduitDetailArgs{savon(), shop()}.toMap());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->produit.id, "p1");
    EXPECT_EQ(back->produit.nom, "Savon noir");
    EXPECT_EQ(back->boutique.id, "B1");
}

// The readers answer with an empty optional when a required part is missing or of the wrong kind;
// they do not throw.
TEST(ProduitRouteArgs, UnreadableMapsOpenNothing) {
    const Map product = savon().toJson();
    const Map store = shop().toJson();
    Map productWithoutId = product;
    productWithoutId.remove("id");
    EXPECT_FALSE(ProduitDetailArgs::fromMap({}));
    EXPECT_FALSE(ProduitDetailArgs::fromMap(Map{{CatalogueRoutes::argProduit, product}}));
    // Both entries are present here, so the missing id alone makes the map unreadable.
    EXPECT_FALSE(ProduitDetailArgs::fromMap(Map{{CatalogueRoutes::argProduit, productWithoutId}, {CatalogueRoutes::argBoutique, store}}));
    EXPECT_FALSE(ProduitEditorArgs::fromMap(Map{{CatalogueRoutes::argProduit, product}}));
    // The shop must be a map: its bare id as text is not enough.
    EXPECT_FALSE(ProduitEditorArgs::fromMap(Map{{CatalogueRoutes::argBoutique, "B1"}}));
}

}  // namespace
