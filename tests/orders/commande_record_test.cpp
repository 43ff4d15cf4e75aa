/*
 * Checks how an order, a payment entry and an embedded customer are read from stored maps, written
 * back and turned into amounts. Orders go through Commande::fromJson(), which fills gaps, refuses
 * some wrong kinds and tolerates others; totals, margins and refunds are then computed from that
 * object. No document is stored or queried, and the world supplies the clock that fromJson() falls
 * back on for a missing date.
 */
#include "foundation/record_fields.h"
#include "orders/commande.h"
#include "orders/customer.h"
#include "orders/paiement_entry.h"
#include "orders_fixture.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

using namespace orders_fixture;

TEST(CommandeMoney, ReadsEveryStoredForm) {
    // Numbers lose their fraction toward zero, so 2.9 gives 2 and -2.9 gives -2, while text is
    // rounded with halves away from zero: 1500.6 gives 1501 and -2.5 gives -3. Unreadable text,
    // infinity and values too large for 64 bits become 0.
    const std::pair<Value, qint64> cases[] = {
        {Value(), 0}, {Value(1500), 1500}, {Value(2.9), 2}, {Value(-2.9), -2}, {Value("1500.6"), 1501},
        {Value(" 42 "), 42}, {Value("-2.5"), -3}, {Value("abc"), 0}, {Value("inf"), 0}, {Value(1e300), 0},
    };
    for (const auto& [stored, amount] : cases)
        EXPECT_EQ(Commande::parseMoneyField(stored), amount) << stored.debugString().toStdString();
}

class CommandeRecordTest : public ::testing::Test {
protected:
    TestWorld world;
};

TEST_F(CommandeRecordTest, MissingTotalsAndDateAreFilledIn) {
    Map stored{{"montant_total", 5000}};
    const Commande c = Commande::fromJson("c1", stored, world.clock);
    EXPECT_EQ(c.montantTtc, 5000);
    EXPECT_EQ(c.montantHt, 5000);
    EXPECT_EQ(c.dateCommande, world.clock.now());
    // fromJson() also writes the date into the caller's map, so reading an order can change the
    // map.
    EXPECT_EQ(stored.value("date_commande"), Value(world.clock.now()));
    // These two flags are true when the stored order does not mention them.
    EXPECT_TRUE(c.rappel);
    EXPECT_TRUE(c.affecterStock);
}

TEST_F(CommandeRecordTest, WritesTheKeysInStoredOrder) {
    Map stored = order({line("p1", 2, 1500, 1000)}, {{"source", "storefront"}, {"livreur_nom", "Ali"},
                                                      {"affecter_stock", false}, {"historique", Map{{"id", "c0"}}}});
    const Commande c = Commande::fromJson("c1", stored, world.clock);
    EXPECT_TRUE(c.vitrine);
    ASSERT_TRUE(c.historique);
    EXPECT_EQ(c.historique->id, "c0");
    const QStringList keys = c.toJson().keys();
    EXPECT_EQ(keys.size(), 55);  // "source" and "livreur_nom" of the four conditional keys
    EXPECT_EQ(keys.first(), "ordre");
    EXPECT_EQ(keys.indexOf("source"), keys.indexOf("vitrine") + 1);
    EXPECT_EQ(keys.indexOf("livreur_nom"), keys.indexOf("date_livraison") + 1);
    EXPECT_EQ(keys.last(), "trashed");
    // Read but not written: both were in the stored map.
    EXPECT_FALSE(keys.contains("affecter_stock"));
    EXPECT_FALSE(keys.contains("historique"));
    const Commande plain = Commande::fromJson("c2", order({}), world.clock);
    EXPECT_EQ(plain.toJson().size(), 53);
    // A written order reads back the same.
    EXPECT_EQ(Commande::fromJson("c1", c.toJson(), world.clock).toJson(), c.toJson());
}

TEST_F(CommandeRecordTest, WrongKindsFailOnlyWhereTheRecordIsStrict) {
    // Each entry is the whole map, so one wrong kind is enough to refuse the order.
    const std::pair<QString, Value> failing[] = {
        {"ordre", 1.0},         {"numero_commande", 12}, {"pays_provenance", 1}, {"reduction_source", true},
        {"client", "c1"},       {"table", 3},            {"date_rappel", "2026-01-01"}, {"lignes", Map{}},
        {"methodes", "Cash"},   {"poids_total_kg", "3"}, {"date_commande", "2026-01-01"},
    };
    for (const auto& [key, value] : failing)
        EXPECT_THROW(Commande::fromJson("c", Map{{key, value}}, world.clock), records::RecordError) << key.toStdString();
    // These fields fall back or convert instead: unreadable credit is 0, the text true is a flag,
    // a cashier that is no map is empty and the number 3 becomes text. A whole weight is widened
    // to 4.0, though a weight in text fails above.
    const Commande lenient = Commande::fromJson(
        "c", Map{{"credit", "n/a"}, {"trashed", "true"}, {"caissier", "x"}, {"statut_pressing", 3}, {"poids_total_kg", 4}}, world.clock);
    EXPECT_EQ(lenient.credit, 0);
    EXPECT_TRUE(lenient.trashed);
    EXPECT_TRUE(lenient.caissier.isEmpty());
    EXPECT_EQ(lenient.statutPressing, "3");
    EXPECT_EQ(lenient.poidsTotalKg, 4.0);
}

TEST_F(CommandeRecordTest, TotalsAndProfitFollowTheDiscountSource) {
    struct Case {
        QString source;
        qint64 ttc, benefice;
    };
    // Every discount the checkout took off before the VAT comes off the TTC; one inside the prices does not.
    const Case cases[] = {{"remise", 2770, 500}, {"coupon", 2770, 500}, {"bon_achat", 2770, 500}, {"prix_modifie", 3270, 1000}};
    for (const Case& k : cases) {
        const Commande c = Commande::fromJson(
            "c", order({line("p1", 2, 1500, 1000)}, {{"montant_tva", 270}, {"reduction", 500}, {"reduction_source", k.source}}), world.clock);
        EXPECT_EQ(c.calculateTotalHT(), 3000);
        // 3000 + 270 - 500 = 2770, or 3270 when the prices already hold the cut.
        EXPECT_EQ(c.calculateTotalTTC(), k.ttc) << k.source.toStdString();
        EXPECT_EQ(c.getBenefice(&c.boutique), k.benefice) << k.source.toStdString();
    }
}

TEST_F(CommandeRecordTest, ProfitCountsThePackagingsPurchasePrice) {
    const Map unit{{"nom", "Unité"}, {"total_unite", 1}, {"prix_vente", 1000}};
    const Map carton{{"nom", "Carton"}, {"total_unite", 12}, {"prix_vente", 12000}};
    const Map produit{{"id", "p1"}, {"prix_vente", 1000}, {"prix_achat", 800}, {"conditionnements", Array{unit, carton}}};
    const Map sold{{"produit", produit}, {"quantite", 1}, {"conditionnement", carton}};
    const Commande c = Commande::fromJson("c", order({sold}), world.clock);
    // The purchase price is per unit and the carton holds 12: 12000 - 12 x 800 = 2400.
    EXPECT_EQ(c.getLigneBenefice(sold, &c.boutique), 2400);
    // No product id, or no purchase price: no profit.
    Map anonymous = line("p2", 1, 1500, 1000);
    anonymous["produit"].mapRef().remove("id");
    EXPECT_EQ(c.getLigneBenefice(anonymous, &c.boutique), 0);
    EXPECT_EQ(c.getLigneBenefice(line("p3", 1, 1500, 0), &c.boutique), 0);
}

TEST_F(CommandeRecordTest, CashierMarginAndPaidUnitsOnCredit) {
    const Map shop = shopCopy({{"commission", true}, {"benefice_sur_credit", true}});
    const Commande sale = Commande::fromJson(
        "c", order({line("p1", 1, 13345, 1000)}, {{"boutique", shop}, {"caissier", Map{{"id", "u1"}, {"commission", 10}}}}), world.clock);
    EXPECT_EQ(sale.getBenefice(&sale.boutique), 12345);
    // The profit is 13345 - 1000 = 12345, and 10 percent of it, 1234.5, is rounded up to 1235.
    EXPECT_EQ(sale.getMargeCaissier(&sale.boutique), 1235);

    Map partlyPaid = line("p1", 5, 1500, 1000);
    // On credit, profit counts the units fully paid: 2 of 5 here, at 500 each.
    partlyPaid.insert("quantite_entierement_payee", 2);
    const Commande credit = Commande::fromJson("c", order({partlyPaid, line("p2", 3, 1500, 1000)},
                                                          {{"boutique", shop}, {"credit", 4000}}), world.clock);
    EXPECT_EQ(credit.getBenefice(&credit.boutique), 1000);  // 2 paid units, the unpaid line none
    // Worked out from the written order, so toJson() must keep the lines, shop and credit this
    // figure depends on.
    const Map stats = Commande::computeDenormalizedStats(credit.toJson(), world.clock);
    EXPECT_EQ(stats.value("benefice"), Value(1000));
    EXPECT_THROW(Commande::computeDenormalizedStats(Map{{"lignes", Array{}}}, world.clock), dorvik::Error);
}

TEST_F(CommandeRecordTest, RefundsNeverMakeNegativeAmounts) {
    const Array paiements{Map{{"montant", -3000}, {"retour_defectueux", "true"}}, Map{{"montant", 2000}}};
    const Commande c = Commande::fromJson("c", Map{{"montant_payer", 2000}, {"montant_total", 2500}, {"paiements", paiements}}, world.clock);
    EXPECT_EQ(c.montantRembourseSav(), 3000);
    // 2000 - 3000 and 2500 - 3000 would fall below zero; both are held at 0.
    EXPECT_EQ(c.montantPayeNet(), 0);
    EXPECT_EQ(c.montantTtcNet(), 0);
    EXPECT_TRUE(c.hasRetourDefectueux());
    // The flag is true for the number 1 and for the text true, as in the payment above, but not
    // for another text such as yes.
    EXPECT_TRUE(PaiementEntry::fromJson(Map{{"retour_defectueux", 1}}).retourDefectueux);
    EXPECT_FALSE(PaiementEntry::fromJson(Map{{"retour_defectueux", "yes"}}).retourDefectueux);
}

TEST(CustomerCopy, ReadsAndWritesTheEmbeddedKeys) {
    const Customer c = Customer::fromJson("k1", Map{{"nom", "Awa"}, {"telephone", "620"}, {"carte_reduction", "1500"}});
    EXPECT_EQ(c.carteReduction, 1500);
    // The eight keys are written in this order, although the input gave three of them and the id
    // came separately.
    EXPECT_EQ(c.toJson().keys(), QStringList({"id", "nom", "telephone", "telephone_destinataire", "nom_destinataire",
                                              "adresse", "carte_reduction", "solde_compte"}));
    EXPECT_EQ(c.toJson().value("id"), Value("k1"));
}
