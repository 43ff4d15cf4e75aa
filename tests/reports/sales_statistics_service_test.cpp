/*
 * Checks the figures that compute draws from a list of order maps: totals, payments per method,
 * payments made on another day, and the rankings of categories, articles, clients and agents.
 * Small builders make the maps, leaving keys out where a test needs them missing, and each test
 * compares the result with sums worked out by hand. Much of the input is malformed on purpose,
 * since orders are loosely typed and one bad value must not spoil the rest.
 */
#include "reports/sales_statistics_service.h"

#include "docdb/value.h"

#include <gtest/gtest.h>

namespace {

using docdb::Array;
using docdb::Map;
using docdb::Value;
namespace S = SalesStatisticsService;

// The id is taken from the name, so a test that wants two products with one name has to replace
// the id itself. An empty category leaves the key out altogether.
Map produit(const QString& nom, qint64 prix, const QString& categorie = {}) {
    Map p{{"id", nom}, {"nom", nom}, {"prix_vente", prix}};
    if (!categorie.isEmpty()) p.insert("categorie", Map{{"nom", categorie}});
    return p;
}
// A null quantity leaves the key out, which is how a line without quantity is made.
Map statsLigne(const Map& p, Value quantite = Value()) {
    Map l{{"produit", p}};
    if (!quantite.isNull()) l.insert("quantite", quantite);
    return l;
}
// The 8000 paid does not follow from the lines, so totals read from the order and totals summed
// over lines can be told apart. Extras go in last and replace defaults.
Map order(Array lignes = {}, Map extra = {}) {
    Map m{{"numero_commande", "C1"}, {"date_commande", "2026-03-05T10:00:00"}, {"montant_payer", 8000}, {"lignes", lignes}};
    for (const auto& [k, v] : extra) m.insert(k, v);
    return m;
}
// Without a method or a date the key is missing, not empty; the tests for "Autre" and for undated
// payments rely on that.
Map paiement(Value methode, qint64 montant, const QString& date = {}, Map extra = {}) {
    Map p{{"montant", montant}};
    if (!methode.isNull()) p.insert("methode", methode);
    if (!date.isEmpty()) p.insert("date_paiement", date);
    for (const auto& [k, v] : extra) p.insert(k, v);
    return p;
}

}  // namespace

TEST(SalesStatistics, AnEmptySnapshotGivesZeros) {
    const SalesStatisticsResult r = S::compute({}, false);
    EXPECT_EQ(r.totalMontantPayer, 0);
    EXPECT_EQ(r.totalLignes, 0);
    EXPECT_EQ(r.nombreCommandes, 0);
    EXPECT_TRUE(r.parMethode.empty());
    EXPECT_TRUE(r.paiementsAnterieurs.empty());
    EXPECT_TRUE(r.categories.empty() && r.articlesParMontant.empty() && r.clients.empty() && r.agents.empty());
}

TEST(SalesStatistics, PaymentsAddUpPerMethodInTheOrderMet) {
    // Both Espèces entries join into 5000 + 100 = 5100 at the place of the first. The payment
    // without method goes under "Autre", and the entry that is no map is passed over without
    // stopping the sum.
    const Map o = order({}, {{"paiements", Array{paiement("Espèces", 5000), paiement("Orange Money", 3000), paiement(Value(), 700),
                                                 Value("not a payment"), paiement("Espèces", 100)}}});
    const SalesStatisticsResult r = S::compute({o}, false);
    ASSERT_EQ(r.parMethode.size(), 3u);
    EXPECT_EQ(r.parMethode[0], std::make_pair(QString("Espèces"), qint64(5100)));
    EXPECT_EQ(r.parMethode[1], std::make_pair(QString("Orange Money"), qint64(3000)));
    EXPECT_EQ(r.parMethode[2], std::make_pair(QString("Autre"), qint64(700)));
}

// Calendar days are compared, not elapsed hours: 8:00 the next morning is only 22 hours after the
// order, yet counts as another day, while 18:00 the same day does not. The jour_anterieur flag
// settles it by itself, even on the same day or with no date. A date that can't be read counts as
// the same day.
TEST(SalesStatistics, PriorDayPaymentsAreThoseOfAnotherDay) {
    const Map o = order();
    struct Case {
        Map payment;
        bool prior;
    } cases[] = {
        {paiement("Espèces", 1, "2026-03-05T18:00:00"), false},
        {paiement("Espèces", 1, "2026-03-06T08:00:00"), true},
        {paiement("Espèces", 1, "2026-03-05T18:00:00", {{"jour_anterieur", true}}), true},
        {paiement("Espèces", 1, {}, {{"jour_anterieur", true}}), true},
        {paiement("Espèces", 1), false},  // no payment date: nothing to compare
        {paiement("Espèces", 1, "yesterday"), false},
    };
    for (const Case& c : cases) EXPECT_EQ(S::isPriorDayOrderPayment(o, c.payment), c.prior) << c.payment.value("date_paiement").toString().toStdString();
}

TEST(SalesStatistics, APriorDayPaymentOfAMovedOrderReportsItsFirstDay) {
    // Payment and order share 9 March, so only the flag makes this a prior-day payment. The
    // reported day is then the original one, 2 March, not the day the order was moved to.
    const Map moved = order({}, {{"date_commande", "2026-03-09T09:00:00"},
                                 {"date_commande_origine", "2026-03-02T20:00:00"},
                                 {"paiements", Array{paiement("Espèces", 4000, "2026-03-09T09:00:00", {{"jour_anterieur", true}})}}});
    // Without flag or original date, the two days between order and payment decide, and
    // date_commande is reported. The null number must come out as an empty text.
    const Map plain = order({}, {{"numero_commande", Value()}, {"paiements", Array{paiement("Wave", 1000, "2026-03-07T09:00:00")}}});
    const SalesStatisticsResult r = S::compute({moved, plain}, false);
    ASSERT_EQ(r.paiementsAnterieurs.size(), 2u);
    EXPECT_EQ(r.paiementsAnterieurs[0].numeroCommande, "C1");
    EXPECT_EQ(r.paiementsAnterieurs[0].montant, 4000);
    EXPECT_EQ(r.paiementsAnterieurs[0].dateCommande->date(), QDate(2026, 3, 2));
    EXPECT_EQ(r.paiementsAnterieurs[1].numeroCommande, "");
    EXPECT_EQ(r.paiementsAnterieurs[1].methode, "Wave");
    EXPECT_EQ(r.paiementsAnterieurs[1].dateCommande->date(), QDate(2026, 3, 5));
}

TEST(SalesStatistics, LinesGroupByCategoryAndName) {
    // Two products named alike share one row; a line without quantity counts 1; a product without
    // category goes under "Facture".
    Map riz2 = produit("Riz", 1000, "Céréales");
    // The different id shows that rows are joined by name and category, not by product id.
    riz2.insert("id", "other-riz");
    // Riz adds 2 and the text "3" to 5 units, or 5000; Service counts 1 for 500 and Sucre 1 for
    // 200, which gives the 5700 total. The bare 7 and the line whose product is no map add
    // nothing.
    const Map o = order({statsLigne(produit("Riz", 1000, "Céréales"), 2), statsLigne(riz2, "3"), statsLigne(produit("Service", 500)),
                         statsLigne(produit("Sucre", 200, "Épicerie"), 1.5), Value(7), Map{{"produit", "not a map"}}});
    const SalesStatisticsResult r = S::compute({o}, false);
    ASSERT_EQ(r.articlesParMontant.size(), 3u);
    EXPECT_EQ(r.articlesParMontant[0].nom, "Riz");
    EXPECT_EQ(r.articlesParMontant[0].quantite, 5);
    EXPECT_EQ(r.articlesParMontant[0].montant, 5000);
    EXPECT_EQ(r.articlesParMontant[1].nom, "Service");
    EXPECT_EQ(r.articlesParMontant[1].categorie, "Facture");
    EXPECT_EQ(r.articlesParMontant[1].quantite, 1);
    // "1.5" is no whole number: the line counts as one.
    EXPECT_EQ(r.articlesParMontant[2].quantite, 1);
    ASSERT_EQ(r.categories.size(), 3u);
    EXPECT_EQ(r.categories[0].nom, "Céréales");
    EXPECT_EQ(r.categories[1].nom, "Facture");
    EXPECT_EQ(r.totalLignes, 5700);
}

TEST(SalesStatistics, EqualFiguresRankByNameThenAsMet) {
    // Zébu and Ail tie at 100 and Zébu is met first, so Ail can only come ahead by its name. Miel
    // leads by amount with 300, but by quantity all three tie at 1 and the name decides again.
    const Map o = order({statsLigne(produit("Zébu", 100), 1), statsLigne(produit("Ail", 100), 1), statsLigne(produit("Miel", 300), 1)},
                        {{"client", Map{{"nom", "Binta"}}}});
    // Both clients stand at 8000, so Alpha passes Binta by name although Binta's order comes
    // first. A client without a phone shows "N/A".
    const Map o2 = order({}, {{"montant_payer", 8000}, {"client", Map{{"nom", "Alpha"}, {"telephone", "620"}}}});
    const SalesStatisticsResult r = S::compute({o, o2}, false);
    ASSERT_EQ(r.articlesParMontant.size(), 3u);
    EXPECT_EQ(r.articlesParMontant[0].nom, "Miel");
    EXPECT_EQ(r.articlesParMontant[1].nom, "Ail");
    EXPECT_EQ(r.articlesParMontant[2].nom, "Zébu");
    EXPECT_EQ(r.articlesParQuantite[0].nom, "Ail");
    ASSERT_EQ(r.clients.size(), 2u);
    EXPECT_EQ(r.clients[0].nom, "Alpha");
    EXPECT_EQ(r.clients[0].telephone, "620");
    EXPECT_EQ(r.clients[1].telephone, "N/A");
}

// The orders differ in the pro_format, restaurant and archive keys alone. One of the five is left
// out with false and two with true; an archive id that is present but empty must not be treated
// like a filled one.
TEST(SalesStatistics, WhichOrdersCount) {
    const Map sale = order();
    const Map openTable = order({}, {{"pro_format", true}, {"restaurant", true}});
    const Map proforma = order({}, {{"pro_format", true}});
    const Map archived = order({}, {{"currency_archive_id", "A1"}});
    const Map blankArchive = order({}, {{"currency_archive_id", ""}});
    EXPECT_EQ(S::compute({sale, openTable, proforma, archived, blankArchive}, true).nombreCommandes, 3);
    EXPECT_EQ(S::compute({sale, openTable, proforma, archived, blankArchive}, false).nombreCommandes, 4);
}

TEST(SalesStatistics, TotalsReadWholeNumbersLeniently) {
    // 1500.5 is not whole and reads as 0, so only the second order's 8000 is left in the total.
    // The text "200" is accepted, and "abc" gives 0.
    const Map o = order({}, {{"montant_payer", 1500.5}, {"reduction", "200"}, {"credit", "abc"}, {"benefice", 900},
                             {"commande_en_gros", true}, {"caissier", Map{{"nom", "Awa"}, {"email", "awa@x.gn"}}}});
    const SalesStatisticsResult r = S::compute({o, order()}, false);
    EXPECT_EQ(r.totalMontantPayer, 8000);
    EXPECT_EQ(r.totalReduction, 200);
    EXPECT_EQ(r.totalCredit, 0);
    EXPECT_EQ(r.totalBenefice, 900);
    EXPECT_EQ(r.nombreCommandesEnGros, 1);
    // Only the first order names a cashier, and the second must not create a nameless agent. Awa's
    // order still counts as one although its amount reads as 0.
    ASSERT_EQ(r.agents.size(), 1u);
    EXPECT_EQ(r.agents[0].email, "awa@x.gn");
    EXPECT_EQ(r.agents[0].montant, 0);
    EXPECT_EQ(r.agents[0].commandes, 1);
}

// The order's flag picks the price, not the presence of prix_gros: 10 x 800 = 8000 for the
// wholesale order and 1 x 1000 for the ordinary one, 9000 together. The category counts the lines
// sold at the wholesale price, here one.
TEST(SalesStatistics, AWholesaleOrderSellsAtTheWholesalePrice) {
    Map p = produit("Huile", 1000, "Épicerie");
    p.insert("prix_gros", 800);
    const SalesStatisticsResult r = S::compute({order({statsLigne(p, 10)}, {{"commande_en_gros", true}}), order({statsLigne(p, 1)})}, false);
    EXPECT_EQ(r.totalLignes, 9000);
    EXPECT_EQ(r.totalLignesPrixGros, 8000);
    EXPECT_EQ(r.categories[0].lignesPrixGros, 1);
}
