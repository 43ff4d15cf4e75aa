/*
 * Runs small carts through PaiementCalculator and compares its sums with amounts worked out by
 * hand. Each cart line carries a product and a packaging, and the unit price is chosen from the
 * two before the totals are built. Totals accumulate in the calculator across calls until reset(),
 * and payments then lower or raise what is left to pay. Amounts are whole numbers, so the expected
 * values also pin where fractions are dropped.
 */
#include "sale/paiement_calculator.h"

#include <gtest/gtest.h>

namespace {

// An absent wholesale price or threshold leaves its key out instead of storing 0, which lets the
// product's own wholesale terms apply.
docdb::Map unit(qint64 prix, std::optional<qint64> gros = {}, std::optional<qint64> seuil = {}) {
    docdb::Map m{{"prix_vente", prix}};
    if (gros) m.insert("prix_gros", *gros);
    if (seuil) m.insert("seuil_gros", *seuil);
    return m;
}

// An empty tva leaves the key out, a case apart from false. The packaging gets the sale price
// alone, so wholesale terms passed in extra sit on the product.
Panier line(qint64 prix, qint64 qte, std::optional<bool> tva, docdb::Map extra = {}) {
    Panier p;
    p.produit = docdb::Map{{"id", QStringLiteral("p%1").arg(prix)}, {"prix_vente", prix}};
    if (tva) p.produit.insert("tva", *tva);
    for (const auto& [k, v] : extra) p.produit.insert(k, v);
    p.conditionnement = unit(prix);
    p.quantite = qte;
    return p;
}

struct TotalsCase {
    const char* name;
    QList<Panier> cart;
    bool vat;
    qint64 reduction;
    const char* source;
    qint64 ht, tva, ttc;
};

TEST(PaiementCalculator, TotalsFollowTheDiscountShareThenTruncatedVat) {
    const QList<Panier> mixed{line(5000, 2, true), line(3000, 1, false)};
    // First case: HT is 10000 taxed + 3000 untaxed. The taxed part bears 1300 * 10000 / 13000 =
    // 1000 of the discount, so VAT is 18% of 9000 = 1620 and TTC is 13000 - 1300 + 1620 = 13320.
    // With prix_modifie the prices are already lowered: VAT stays 1800 and nothing is deducted.
    const TotalsCase cases[] = {
        {"remise shared over taxed and untaxed", mixed, true, 1300, "remise", 13000, 1620, 13320},
        {"prix_modifie never deducted again", mixed, true, 1300, "prix_modifie", 13000, 1800, 14800},
        {"small remise", {line(1000, 3, true), line(500, 1, false)}, true, 700, "remise", 3500, 432, 3232},
        {"share 1005 truncates 180.9", {line(1005, 1, true)}, true, 0, "", 1005, 180, 1185},
        {"no tva key never taxed", {line(1000, 1, std::nullopt)}, true, 0, "", 1000, 0, 1000},
        {"vat switched off", mixed, false, 1300, "remise", 13000, 0, 11700},
        {"discount equal to HT", mixed, true, 13000, "coupon", 13000, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PaiementCalculator calc(0.18, false);
        calc.calculerMontants(c.vat, c.cart, c.reduction, c.source);
        EXPECT_EQ(calc.montantHt, c.ht);
        EXPECT_EQ(calc.montantTotal, c.ht);
        EXPECT_EQ(calc.montantTva, c.tva);
        EXPECT_EQ(calc.montantTtc, c.ttc);
        EXPECT_EQ(calc.resteAPayer, c.ttc);
        if (!c.vat) {
            EXPECT_EQ(calc.montantTaxable, 0);
        }
    }
}

TEST(PaiementCalculator, LinePricesByWeightWholesaleAndPackaging) {
    docdb::Map weighed{{"tarif_au_poids", true}, {"prix_vente", 1500.7}, {"prix_gros", 900},
                       {"seuil_gros", 1}};
    Panier kg = line(1500, 3, true, weighed);
    kg.conditionnement = unit(2000, 100, 1);
    PaiementCalculator wholesale(0.18, true), normal(0.18, false);
    // The price by weight wins over the packaging's 2000 and over both wholesale prices, even with
    // wholesale forced; three units then total 4500.
    EXPECT_EQ(wholesale.calculerPrixVente(kg.conditionnement, 3, kg.produit), 1500);
    wholesale.calculerMontants(false, {kg}, 0, "");
    EXPECT_EQ(wholesale.montantTotal, 4500);

    // Without the flag, the product's 700 starts at exactly 10 units, so 9 still cost 1000. A
    // packaging with its own terms goes first: 10 units cost 600, not 700. The flag ignores the
    // threshold, giving 800 for 2 units despite a threshold of 50.
    const docdb::Map produit{{"prix_vente", 1000}, {"prix_gros", 700}, {"seuil_gros", 10}};
    const struct {
        const char* name;
        const PaiementCalculator& calc;
        docdb::Map unit;
        qint64 qte, prix;
    } cases[] = {
        {"forced below the threshold", wholesale, unit(1000, 800, 50), 2, 800},
        {"threshold without the flag", normal, unit(1000), 10, 700},
        {"below threshold without the flag", normal, unit(1000), 9, 1000},
        {"packaging over product", normal, unit(1000, 600, 5), 10, 600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.calc.calculerPrixVente(c.unit, c.qte, produit), c.prix);
    }
}

TEST(PaiementCalculator, SumsAddUpUntilResetAndPaymentsMoveTheRest) {
    const QList<Panier> mixed{line(5000, 2, true), line(3000, 1, false)};
    PaiementCalculator calc(0.18, false);
    calc.calculerMontants(true, mixed, 0, "");
    // No reset between the two calls, so the same cart counts twice: 2 * 13000 HT and 2 * 10000
    // taxable.
    calc.calculerMontants(true, mixed, 0, "");
    EXPECT_EQ(calc.montantHt, 26000);
    EXPECT_EQ(calc.montantTaxable, 20000);

    calc.reset();
    calc.calculerMontants(true, mixed, 1300, "remise");
    calc.ajouterPaiement(2000);
    EXPECT_EQ(calc.resteAPayer, 11320);
    calc.retirerPaiement(2000);
    EXPECT_EQ(calc.resteAPayer, 13320);
    EXPECT_EQ(calc.tauxTva(), 0.18);
}

TEST(PaiementCalculator, WholesaleQuestionsForTheSavedOrder) {
    Panier p = line(1000, 10, true, {{"prix_gros", 700}, {"seuil_gros", 10}});
    // The recomputation's own answers must be the saved order's.
    const auto recomputed = [](PaiementCalculator calc, const QList<Panier>& cart) {
        // The calculator arrives by value, so the reset clears a copy and leaves the caller's
        // untouched. The forced flag survives it: the forced case below still answers true at 9
        // units.
        calc.reset();
        calc.calculerMontants(true, cart, 0, "");
        return std::pair{calc.enGros, calc.economieGros};
    };
    PaiementCalculator normal(0.18, false);
    EXPECT_TRUE(normal.estCommandeEnGros({p}));
    // The saving is 10 * (1000 - 700) = 3000. At 9 units it is 0, unless wholesale is forced,
    // which gives 9 * 300 = 2700.
    EXPECT_EQ(normal.calculerEconomieGros({p}), 3000);
    EXPECT_EQ(recomputed(normal, {p}), std::pair(true, qint64(3000)));
    p.quantite = 9;
    EXPECT_FALSE(normal.estCommandeEnGros({p}));
    EXPECT_EQ(normal.calculerEconomieGros({p}), 0);
    EXPECT_EQ(recomputed(normal, {p}), std::pair(false, qint64(0)));
    const PaiementCalculator forced(0.18, true);
    EXPECT_TRUE(forced.estCommandeEnGros({p}));
    EXPECT_EQ(forced.calculerEconomieGros({p}), 2700);
    EXPECT_EQ(recomputed(forced, {p}), std::pair(true, qint64(2700)));
    const Panier plain = line(1000, 3, true);
    EXPECT_EQ(recomputed(normal, {plain, p}), std::pair(false, qint64(0)));
}

}  // namespace
