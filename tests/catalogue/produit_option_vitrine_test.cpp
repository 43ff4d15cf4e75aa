/*
 * Pins how storefront options and variants are read, combined and merged. Stored lists go through
 * parseList, which keeps usable entries and cleans their text. Options then feed
 * generateCombinations, and mergeWithCombinations matches the result against existing variants by
 * signature to carry stock over. The signature is therefore the identity of a variant: a change in
 * how it is built would make stored stock fall back to zero. Gift roles and delivery kinds are
 * checked here too, as both narrow stored text to a fixed vocabulary.
 */
#include "catalogue/produit_option_vitrine.h"
#include "session/cadeau_role.h"
#include "session/site_web_offre_produits.h"

#include <gtest/gtest.h>

using docdb::Array;
using docdb::Map;
using docdb::Value;

TEST(VitrineOptions, OptionListKeepsNamedOptionsWithAValue) {
    // Only the first and last entries can survive. In the first, " M " and "M" are the same value
    // once trimmed and the empty one is dropped, which leaves M and L in their stored order.
    const Array stored{Value(Map{{"id", "o1"}, {"nom", " Taille "}, {"valeurs", Array{Value(" M "), Value("L"), Value("M"), Value("")}}}),
                       Value(Map{{"nom", "Couleur"}, {"valeurs", Array{Value("  ")}}}),  // no valid value
                       Value(Map{{"nom", " "}, {"valeurs", Array{Value("Rouge")}}}),     // no name
                       Value("not a map"),
                       Value(Map{{"nom", "Parfum"}, {"valeurs", Array{Value("Rose")}}, {"obligatoire", false}})};
    const auto options = ProduitOptionVitrine::parseList(Value(stored));
    ASSERT_EQ(options.size(), 2u);
    // The stored entry has no "obligatoire" key, so true here is the default; the last entry has
    // to store false to turn it off.
    EXPECT_EQ(options[0].toJson(), (Map{{"id", "o1"}, {"nom", "Taille"}, {"valeurs", Array{Value("M"), Value("L")}}, {"obligatoire", true}}));
    EXPECT_FALSE(options[1].id.isEmpty());  // a new id for a stored option without one
    EXPECT_FALSE(options[1].obligatoire);
    // A lone map is not taken as a list of one option; anything but an array gives an empty list.
    EXPECT_TRUE(ProduitOptionVitrine::parseList(Value(Map{{"nom", "x"}})).empty());
}

TEST(VitrineOptions, VariantListKeepsSelectionsWithASignature) {
    // The second entry's only option name is blank, so its selection ends up empty, and the third
    // has none. Both are dropped in spite of their stock, since nothing could identify them.
    const Array stored{Value(Map{{"selection", Map{{"Taille", " M "}, {"Couleur", "Rouge"}}}, {"stock", "4"}}),
                       Value(Map{{"selection", Map{{" ", "x"}}}, {"stock", 2}}),
                       Value(Map{{"stock", 9}})};
    const auto variants = ProduitVarianteVitrine::parseList(Value(stored));
    ASSERT_EQ(variants.size(), 1u);
    // Names are sorted in the signature: Couleur comes first although Taille is stored first.
    EXPECT_EQ(variants[0].signature(), QStringLiteral("Couleur=Rouge|Taille=M"));
    // The text "4" is read as a number and written back as one, and the selected value is trimmed.
    EXPECT_EQ(variants[0].toJson(), (Map{{"selection", Map{{"Taille", "M"}, {"Couleur", "Rouge"}}}, {"stock", 4}}));
    EXPECT_TRUE(ProduitVarianteVitrine::parseList(Value(3)).empty());
}

TEST(VitrineOptions, GiftRolesAndDeliveryKinds) {
    struct Role {
        Value stored;
        QString role;
    };
    // Blanks around a role are ignored but case is not, so "Base" gives an empty role, as do null
    // and a number.
    for (const Role& r : {Role{Value(" base "), "base"}, Role{Value("composant"), "composant"}, Role{Value("emballage"), "emballage"},
                          Role{Value("Base"), ""}, Role{Value(), ""}, Role{Value(3), ""}})
        EXPECT_EQ(CadeauRole::parse(r.stored), r.role) << r.stored.toString().toStdString();
    struct Kinds {
        QStringList offered;
        QStringList allowed;
    };
    const QStringList all{"physique", "digital", "service"};
    // The result follows the fixed order physique, digital, service, not the order offered.
    // Unknown kinds are dropped, and when nothing is left all three are allowed: {"autre"} gives
    // the same answer as an empty list.
    for (const Kinds& k : {Kinds{{"service", "physique"}, {"physique", "service"}}, Kinds{{}, all}, Kinds{{"autre"}, all},
                           Kinds{{"digital"}, {"digital"}}})
        EXPECT_EQ(SiteWebOffreProduits::allowedLivraisonTypes(k.offered), k.allowed) << k.offered.join(',').toStdString();
}

namespace {
Map sel(std::initializer_list<std::pair<QString, Value>> entries) {
    Map m;
    for (const auto& [k, v] : entries) m.insert(k, v);
    return m;
}
// Name and values are taken untrimmed, so the cases can hand generateCombinations blanks that
// parseList would have removed.
ProduitOptionVitrine option(const QString& nom, const QStringList& valeurs) {
    ProduitOptionVitrine o;
    o.id = nom;
    o.nom = nom;
    o.valeurs = valeurs;
    return o;
}
}  // namespace

TEST(VitrineOptions, CombinationsVaryTheFirstOptionSlowest) {
    struct Case {
        const char* name;
        std::vector<ProduitOptionVitrine> options;
        std::vector<Map> combinations;
    };
    // With two options of two values the last one changes fastest: S/Rouge, S/Bleu, M/Rouge,
    // M/Bleu. An option without a name or values is skipped; counted as a factor of zero, it would
    // wipe out the other combinations.
    const std::vector<Case> cases = {
        {"two options",
         {option("Taille", {"S", "M"}), option("Couleur", {"Rouge", "Bleu"})},
         {sel({{"Taille", "S"}, {"Couleur", "Rouge"}}), sel({{"Taille", "S"}, {"Couleur", "Bleu"}}),
          sel({{"Taille", "M"}, {"Couleur", "Rouge"}}), sel({{"Taille", "M"}, {"Couleur", "Bleu"}})}},
        {"one option of three values", {option(" Taille ", {"S", " M ", "L"})},
         {sel({{"Taille", "S"}}), sel({{"Taille", "M"}}), sel({{"Taille", "L"}})}},
        {"no options", {}, {}},
        {"only invalid options", {option(" ", {"S"}), option("Couleur", {})}, {}},
        {"an invalid option takes no part", {option("Couleur", {}), option("Taille", {"S"})}, {sel({{"Taille", "S"}})}},
        // The later option's value replaces the earlier one's: combinations repeat.
        {"a name given twice", {option("Taille", {"S", "M"}), option(" Taille", {"L"})},
         {sel({{"Taille", "L"}}), sel({{"Taille", "L"}})}},
        {"a value held twice", {option("Taille", {"S", "S"})}, {sel({{"Taille", "S"}}), sel({{"Taille", "S"}})}},
    };
    for (const Case& c : cases) EXPECT_EQ(ProduitOptionVitrine::generateCombinations(c.options), c.combinations) << c.name;
    EXPECT_EQ(ProduitOptionVitrine::selectionSignature(sel({{"Taille", "M"}, {"Couleur", "Rouge"}})), "Couleur=Rouge|Taille=M");
    // Names and values are trimmed before they are joined, so stray blanks in a stored selection
    // do not make a different variant.
    EXPECT_EQ(ProduitOptionVitrine::selectionSignature(sel({{" Couleur", "Rouge "}, {"Taille", "M"}})), "Couleur=Rouge|Taille=M");
    EXPECT_NE(ProduitOptionVitrine::selectionSignature(sel({{"Taille", "m"}})), ProduitOptionVitrine::selectionSignature(sel({{"Taille", "M"}})));
    EXPECT_EQ(ProduitOptionVitrine::selectionSignature(Map{}), QString());
}

TEST(VitrineOptions, MergingCarriesStocksOverToTheNewCombinations) {
    const auto variant = [](Map selection, qint64 stock) {
        ProduitVarianteVitrine v;
        v.selection = std::move(selection);
        v.stock = stock;
        return v;
    };
    // Stored in the other order, it is still the same combination and keeps its own map.
    const std::vector<ProduitVarianteVitrine> existing = {variant(sel({{"Couleur", "Rouge"}, {"Taille", "S"}}), 4),
                                                          variant(sel({{"Taille", "M"}, {"Couleur", "Rouge"}}), 1),
                                                          variant(sel({{"Taille", "M"}, {"Couleur", "Rouge"}}), 2),
                                                          variant(sel({{"Taille", "XL"}, {"Couleur", "Rouge"}}), 9)};
    // Two sizes by two colours give four rows: S/Rouge takes 4, S/Vert is new and starts at 0,
    // M/Rouge takes 2, M/Vert starts at 0. That is the total of 6 checked below.
    const auto merged = ProduitVarianteVitrine::mergeWithCombinations(
        existing, {option("Taille", {"S", "M"}), option("Couleur", {"Rouge", "Vert"})});
    ASSERT_EQ(merged.size(), 4u);
    EXPECT_EQ(merged[0].toJson(), variant(sel({{"Couleur", "Rouge"}, {"Taille", "S"}}), 4).toJson());
    EXPECT_EQ(merged[1].toJson(), variant(sel({{"Taille", "S"}, {"Couleur", "Vert"}}), 0).toJson());
    EXPECT_EQ(merged[2].stock, 2);  // the later of two equal signatures
    EXPECT_EQ(merged[3].toJson(), variant(sel({{"Taille", "M"}, {"Couleur", "Vert"}}), 0).toJson());
    EXPECT_EQ(ProduitVarianteVitrine::totalStock(merged), 6);  // the vanished XL is dropped
    EXPECT_EQ(ProduitVarianteVitrine::totalStock({}), 0);
    // A whole option added changes every signature.
    const auto widened = ProduitVarianteVitrine::mergeWithCombinations(
        merged, {option("Taille", {"S", "M"}), option("Couleur", {"Rouge", "Vert"}), option("Tissu", {"Wax"})});
    // There are still 2 × 2 × 1 = 4 rows, but "Couleur=Rouge|Taille=S" has become
    // "Couleur=Rouge|Taille=S|Tissu=Wax". No old signature matches, so the total drops from 6 to
    // 0.
    EXPECT_EQ(widened.size(), 4u);
    EXPECT_EQ(ProduitVarianteVitrine::totalStock(widened), 0);
}
