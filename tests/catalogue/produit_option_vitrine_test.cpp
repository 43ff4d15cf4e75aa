#include "catalogue/produit_option_vitrine.h"
#include "session/cadeau_role.h"
#include "session/site_web_offre_produits.h"

#include <gtest/gtest.h>

using docdb::Array;
using docdb::Map;
using docdb::Value;

TEST(VitrineOptions, OptionListKeepsNamedOptionsWithAValue) {
    const Array stored{Value(Map{{"id", "o1"}, {"nom", " Taille "}, {"valeurs", Array{Value(" M "), Value("L"), Value("M"), Value("")}}}),
                       Value(Map{{"nom", "Couleur"}, {"valeurs", Array{Value("  ")}}}),  // no valid value
                       Value(Map{{"nom", " "}, {"valeurs", Array{Value("Rouge")}}}),     // no name
                       Value("not a map"),
                       Value(Map{{"nom", "Parfum"}, {"valeurs", Array{Value("Rose")}}, {"obligatoire", false}})};
    const auto options = ProduitOptionVitrine::parseList(Value(stored));
    ASSERT_EQ(options.size(), 2u);
    EXPECT_EQ(options[0].toJson(), (Map{{"id", "o1"}, {"nom", "Taille"}, {"valeurs", Array{Value("M"), Value("L")}}, {"obligatoire", true}}));
    EXPECT_FALSE(options[1].id.isEmpty());  // a new id for a stored option without one
    EXPECT_FALSE(options[1].obligatoire);
    EXPECT_TRUE(ProduitOptionVitrine::parseList(Value(Map{{"nom", "x"}})).empty());
}

TEST(VitrineOptions, VariantListKeepsSelectionsWithASignature) {
    const Array stored{Value(Map{{"selection", Map{{"Taille", " M "}, {"Couleur", "Rouge"}}}, {"stock", "4"}}),
                       Value(Map{{"selection", Map{{" ", "x"}}}, {"stock", 2}}),
                       Value(Map{{"stock", 9}})};
    const auto variants = ProduitVarianteVitrine::parseList(Value(stored));
    ASSERT_EQ(variants.size(), 1u);
    EXPECT_EQ(variants[0].signature(), QStringLiteral("Couleur=Rouge|Taille=M"));
    EXPECT_EQ(variants[0].toJson(), (Map{{"selection", Map{{"Taille", "M"}, {"Couleur", "Rouge"}}}, {"stock", 4}}));
    EXPECT_TRUE(ProduitVarianteVitrine::parseList(Value(3)).empty());
}

TEST(VitrineOptions, GiftRolesAndDeliveryKinds) {
    struct Role {
        Value stored;
        QString role;
    };
    for (const Role& r : {Role{Value(" base "), "base"}, Role{Value("composant"), "composant"}, Role{Value("emballage"), "emballage"},
                          Role{Value("Base"), ""}, Role{Value(), ""}, Role{Value(3), ""}})
        EXPECT_EQ(CadeauRole::parse(r.stored), r.role) << r.stored.toString().toStdString();
    struct Kinds {
        QStringList offered;
        QStringList allowed;
    };
    const QStringList all{"physique", "digital", "service"};
    for (const Kinds& k : {Kinds{{"service", "physique"}, {"physique", "service"}}, Kinds{{}, all}, Kinds{{"autre"}, all},
                           Kinds{{"digital"}, {"digital"}}})
        EXPECT_EQ(SiteWebOffreProduits::allowedLivraisonTypes(k.offered), k.allowed) << k.offered.join(',').toStdString();
}
