/*
 * Checks how the payment page writes a VAT rate as a percentage and how it turns prices lowered by
 * hand into a discount that PaiementCalculator records without deducting it.
 */
#include "sale/paiement_page_rules.h"

#include <gtest/gtest.h>

namespace {

Panier sold(qint64 prix, qint64 qte, docdb::Map extra = {}) {
    Panier p;
    p.produit = docdb::Map{{"id", "p"}, {"prix_vente", prix}};
    for (const auto& [k, v] : extra) p.produit.insert(k, v);
    p.conditionnement = docdb::Map{{"prix_vente", prix}};
    p.quantite = qte;
    return p;
}

TEST(PaiementPageRules, RatePercentIsRoundedBeforeItIsWritten) {
    // In binary floating point 0.07 * 100 is 7.000000000000001, which unrounded would show in the
    // text. The document form keeps one decimal even for whole rates.
    EXPECT_EQ(PaiementPageRules::tauxPercentText(0.07), "7");
    EXPECT_EQ(PaiementPageRules::tauxPercentText(0.18), "18");
    EXPECT_EQ(PaiementPageRules::tauxPercentText(0.055), "5.5");
    EXPECT_EQ(PaiementPageRules::tauxPercentDocument(0.18), "18.0");
    EXPECT_EQ(PaiementPageRules::tauxPercentDocument(0.07), "7.0");
}

TEST(PaiementPageRules, LoweredPricesBecomeAPrixModifieDiscountWithoutLoweringTheAmount) {
    PaiementCalculator calc(0.18, false);
    const QList<Panier> cart{sold(800, 3, {{"prix_original", 1000}})};
    const auto r = PaiementPageRules::reductionPrixModifie(calc, cart);
    // 3 * (1000 - 800) = 600. The total stays 3 * 800 = 2400, because deducting 600 as well would
    // count the reduction twice.
    EXPECT_EQ(r.montant, 600);
    EXPECT_EQ(r.source, "prix_modifie");
    calc.calculerMontants(true, cart, r.montant, r.source);
    EXPECT_EQ(calc.montantTtc, 2400);

    // A line at its wholesale price is not a lowered price; nothing lowered gives no source.
    const QList<Panier> wholesale{sold(1000, 10, {{"prix_gros", 700}, {"seuil_gros", 10}})};
    EXPECT_EQ(PaiementPageRules::reductionPrixModifie(calc, wholesale).montant, 0);
    EXPECT_EQ(PaiementPageRules::reductionPrixModifie(calc, {}).source, "");
}

}  // namespace
