/*
 * Checks the editor's rules as plain functions over maps, without a form or a database: whether
 * prices are accepted, what map a save would write, and which state a form starts in. A helper
 * builds each shop from JSON, and the shop's traits are derived from it, so the activity type and
 * the web offer steer the results. Price and start rules run as tables whose case name is printed
 * on failure. The payload test builds its input from a shop and then alters one aspect at a time,
 * for creates and for edits.
 */
#include "catalogue/editor/editor_rules.h"

#include <gtest/gtest.h>

namespace K = ProduitKeys;
using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {
Boutique shopOf(const QString& type, Map extra = {}) {
    Map m{{"nom", "Chez Awa"}, {"entreprise", Map{{"id", "e1"}}}, {"type_activite", type}};
    for (const auto& [k, v] : extra) m.insert(k, v);
    return Boutique::fromJson(QStringLiteral("b1"), m);
}
const QString kGeneral = QStringLiteral("Commerce générale");
}  // namespace

TEST(EditorRules, PriceRules) {
    struct Case {
        const char* name;
        Map values;
        const char* refusedWith;  // nullptr: accepted
    };
    // Two cases are picked by index after the loop, 0 and 3, so a row inserted above them shifts
    // those checks. A price or threshold of 0 counts as not entered: sale 0 passes against
    // purchase 6000. Against a sale price of 1000, wholesale 1000 is refused and 999 passes, while
    // 1500 is refused even with threshold 0.
    const Case cases[] = {
        {"tracked, sale below purchase", Map{{K::suivreStock, true}, {K::prixVente, 5000}, {K::prixAchat, 6000}},
         "sale_price_must_exceed_purchase_price"},
        {"untracked", Map{{K::suivreStock, false}, {K::prixVente, 5000}, {K::prixAchat, 6000}}, nullptr},
        {"sale price 0", Map{{K::suivreStock, true}, {K::prixVente, 0}, {K::prixAchat, 6000}}, nullptr},
        {"wholesale equal to sale", Map{{K::prixVente, 1000}, {K::prixGros, 1000}, {K::seuilGros, 10}},
         "wholesale_price_must_be_lower"},
        {"wholesale one below", Map{{K::prixVente, 1000}, {K::prixGros, 999}, {K::seuilGros, 10}}, nullptr},
        {"wholesale empty", Map{{K::prixVente, 1000}, {K::prixGros, 0}, {K::seuilGros, 10}}, nullptr},
        {"threshold empty, wholesale above", Map{{K::prixVente, 1000}, {K::prixGros, 1500}, {K::seuilGros, 0}},
         "wholesale_price_must_be_lower"},
    };
    for (const Case& c : cases) {
        const auto r = EditorRules::validate(c.values);
        if (!c.refusedWith) {
            EXPECT_FALSE(r) << c.name;
            continue;
        }
        // ASSERT leaves the whole test here, so the next line never dereferences an empty result.
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(r->messageKey, QString::fromUtf8(c.refusedWith)) << c.name;
    }
    // The loop has already asserted that both of these cases are refused, which is what allows the
    // direct dereference.
    EXPECT_EQ(EditorRules::validate(cases[0].values)->titleKey, QStringLiteral("sale_price_lower_than_purchase"));
    EXPECT_EQ(EditorRules::validate(cases[3].values)->titleKey, QStringLiteral("invalid_wholesale_price"));
}

TEST(EditorRules, PayloadRules) {
    const Boutique general = shopOf(kGeneral);
    const Boutique pressing = shopOf(QStringLiteral("Pressing & blanchisserie"));
    const std::vector<Categorie> cats{Categorie::fromJson("c1", Map{{"nom", "BOISSONS"}, {"boutique", Map{{"id", "b1"}}}})};
    // The input keeps pointers to the shop and to the categories, so pass a named shop that
    // outlives the input, not a temporary.
    const auto input = [&](const Boutique& shop, bool isNew) {
        EditorRules::PayloadInput in;
        in.isNew = isNew;
        in.shop = &shop;
        in.traits = EditorRules::ShopTraits::of(shop);
        in.categories = &cats;
        return in;
    };

    // Barcodes trimmed and deduplicated; wholesale 0 and threshold 0 stored null; the category's copy.
    EditorRules::PayloadInput in = input(general, true);
    // The second code trims to "123", which is already there, and the empty one is dropped, so two
    // remain in the order they were first met.
    in.barcodes = {"123", " 123 ", "", "456"};
    Map p = EditorRules::preparePayload(
        Map{{K::nom, "Savon"}, {K::categorie, "c1"}, {K::prixGros, 0}, {K::seuilGros, 0}, {K::suivreStock, true}}, in);
    EXPECT_EQ(p.value(K::codeBarres), Value(Array{Value("123"), Value("456")}));
    EXPECT_TRUE(p.value(K::prixGros).isNull());
    EXPECT_TRUE(p.value(K::seuilGros).isNull());
    EXPECT_EQ(p.value(K::categorie).toMap().value("nom"), Value("BOISSONS"));
    EXPECT_FALSE(p.value("boutique").toMap().contains("token"));

    // A laundry without stock tracking, on a create and on an edit.
    for (bool isNew : {true, false}) {
        EditorRules::PayloadInput lin = input(pressing, isNew);
        lin.suivreStock = false;
        const Map lp = EditorRules::preparePayload(Map{{K::nom, "Chemise"}, {K::prixAchat, 500}, {K::suivreStock, false}}, lin);
        // A laundry gets an explicit 0 on an edit too, whereas an ordinary edit, checked further
        // down, leaves stock out. The 500 typed as purchase price is likewise overridden with 0.
        EXPECT_EQ(lp.value(K::stock), Value(0)) << isNew;
        EXPECT_EQ(lp.value(K::prixAchat), Value(0)) << isNew;
        // The key has to be present and hold null; a payload that merely left it out fails here.
        EXPECT_TRUE(lp.contains(K::seuilCritique) && lp.value(K::seuilCritique).isNull()) << isNew;
        EXPECT_EQ(lp.value(K::suivreStock), Value(false)) << isNew;
        EXPECT_EQ(lp.value(K::suivrePeremption), Value(false)) << isNew;
    }

    // A cleared gift role: deleted on an edit of a product that had one, absent on a create.
    EditorRules::PayloadInput edit = input(general, false);
    // The stored role is what tells a cleared field from one that never had a value: with it,
    // blanks become a delete marker, and without it the key is left out.
    edit.storedRoleCadeau = QStringLiteral("base");
    EXPECT_TRUE(EditorRules::isDeleteMarker(EditorRules::preparePayload(Map{{K::roleCadeau, "  "}}, edit).value(K::roleCadeau)));
    EXPECT_FALSE(EditorRules::preparePayload(Map{{K::roleCadeau, ""}}, input(general, true)).contains(K::roleCadeau));
    EXPECT_EQ(EditorRules::preparePayload(Map{{K::roleCadeau, " base "}}, edit).value(K::roleCadeau), Value("base"));

    // An edit writes no stock of its own; the digital patch wins over the form.
    in = input(general, false);
    EXPECT_FALSE(EditorRules::preparePayload(Map{{K::nom, "Savon"}, {K::suivreStock, true}}, in).contains(K::stock));
    // The form says tracked and the patch says untracked, so the result shows which is applied
    // last. The patch is also what brings a stock key into this edit.
    in.digitalPatch = Map{{K::stock, 0}, {K::suivreStock, false}};
    p = EditorRules::preparePayload(Map{{K::nom, "Ebook"}, {K::suivreStock, true}}, in);
    EXPECT_EQ(p.value(K::stock), Value(0));
    EXPECT_EQ(p.value(K::suivreStock), Value(false));
}

TEST(EditorRules, StartTypesAndTracking) {
    const auto offering = [](Array types) {
        return shopOf(kGeneral, Map{{"site_web", Map{{"actif", true}, {"types_offre", types}}}});
    };
    struct Case {
        const char* name;
        Boutique shop;
        std::optional<QString> storedType;
        const char* type;
        bool tracked;
    };
    // Digital is preferred to service when both are offered without physique. A stored type that
    // the shop has dropped falls back to physique, and a laundry starts untracked although its
    // type is physique too.
    const Case cases[] = {
        {"only digital", offering(Array{Value("digital")}), std::nullopt, "digital", false},
        {"digital and service", offering(Array{Value("digital"), Value("service")}), std::nullopt, "digital", false},
        {"stored service no longer offered", offering(Array{Value("physique"), Value("digital")}), QString("service"),
         "physique", true},
        {"laundry", shopOf(QStringLiteral("Pressing & blanchisserie")), std::nullopt, "physique", false},
        {"general", shopOf(kGeneral), std::nullopt, "physique", true},
    };
    for (const Case& c : cases) {
        std::optional<Produit> p;
        // Only a case with a stored type gets a product; the others start as a new product would.
        if (c.storedType)
            p = Produit::fromJson("p1", Map{{"nom", "X"}, {"suivre_stock", true}, {"type_livraison", *c.storedType}});
        const auto s = EditorRules::startState(EditorRules::ShopTraits::of(c.shop), p, std::nullopt);
        EXPECT_EQ(s.productType, QString::fromUtf8(c.type)) << c.name;
        EXPECT_EQ(s.suivreStock, c.tracked) << c.name;
        // Expiry tracking may not be on while stock tracking is off, whichever shop or product the
        // form starts from.
        EXPECT_FALSE(s.suivrePeremption && !s.suivreStock) << c.name;
    }
    EXPECT_TRUE(EditorRules::startState(EditorRules::ShopTraits::of(offering(Array{Value("physique")})), std::nullopt,
                                        std::nullopt)
                    .publieEnLigne);
}
