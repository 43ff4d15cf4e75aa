/*
 * Covers the payment step from the methods a shop offers, through the entry stored for one
 * payment, to a sale split over several payments. PaymentLines holds the entries but not the
 * calculator: each add, removal or clear is given one and moves its paid and remaining amounts
 * along with the list. The same calculator must therefore be passed for the whole sale, or the
 * list and the rest to pay drift apart.
 */
#include "sale/payment_helpers.h"
#include "sale/payment_lines.h"
#include "sale/pos_payment_methods.h"

#include <gtest/gtest.h>

namespace {

const QDateTime kNow = QDateTime::fromString("2026-12-15T10:00:00Z", Qt::ISODate);

Panier taxed(qint64 prix, qint64 qte, bool tva) {
    Panier p;
    p.produit = docdb::Map{{"id", "p"}, {"prix_vente", prix}, {"tva", tva}};
    p.conditionnement = docdb::Map{{"prix_vente", prix}};
    p.quantite = qte;
    return p;
}

// 13000 of goods less 1300, plus 1620 of VAT on the taxed 9000, leave 13320 to pay.
PaiementCalculator calcAt13320() {
    PaiementCalculator calc(0.18, false);
    calc.calculerMontants(true, {taxed(5000, 2, true), taxed(3000, 1, false)}, 1300, "remise");
    return calc;
}

QStringList names(const docdb::Array& methods) {
    QStringList out;
    for (const auto& m : methods) out << m.toMap().value("nom").toString();
    return out;
}

TEST(PosPaymentMethods, ProviderRowsOnlyForAConfiguredShop) {
    Boutique configured;  // switch on, both credentials blank
    configured.djomyActif = true;
    // Only one credential filled in: the shop counts as not configured despite the switch, and the
    // list drops from six methods to five.
    Boutique onlyId = configured;
    onlyId.djomyClientId = QString("id");
    const auto six = PosPaymentMethods::buildPosPaymentMethods(configured);
    EXPECT_EQ(names(six), (QStringList{"Cash", "Orange Money", "MTN Mobile Money", "Carte Visa/Master",
                                       "Chèque", "Virement bancaire"}));
    EXPECT_TRUE(PosPaymentMethods::isDjomyPaymentMethod(six[2].toMap()));
    EXPECT_EQ(PosPaymentMethods::djomyMethodId(six[1].toMap()), "OM");
    // Cash has no provider id even in a configured shop, so callers must handle an empty result.
    EXPECT_EQ(PosPaymentMethods::djomyMethodId(six[0].toMap()), std::nullopt);

    EXPECT_FALSE(onlyId.djomyConfigured());
    EXPECT_FALSE(onlyId.djomyCredentialsReady());  // no badge either
    const auto five = PosPaymentMethods::buildPosPaymentMethods(onlyId);
    EXPECT_EQ(five.size(), 5u);
    EXPECT_FALSE(PosPaymentMethods::isDjomyPaymentMethod(five[1].toMap()));
    EXPECT_EQ(PosPaymentMethods::imageForPaymentMethodName("Orange Money", onlyId), "assets/images/orange.png");
    // The image lookup is case-sensitive, unlike the cheque test below, which also ignores accents
    // and surrounding spaces.
    EXPECT_EQ(PosPaymentMethods::imageForPaymentMethodName("orange money", onlyId), std::nullopt);
}

TEST(PaymentHelpers, ChequesEntriesAndCumulativeSums) {
    for (const char* m : {" CHÈQUE ", "cheque", "Chèque"}) EXPECT_TRUE(PaymentHelpers::isChequePaymentMethod(m)) << m;
    for (const char* m : {"", "Cash", "cheques"}) EXPECT_FALSE(PaymentHelpers::isChequePaymentMethod(m)) << m;

    // A blank number is treated as none and its key is left out. A real one is trimmed, a tip of 0
    // adds no key, and a number given with Cash is dropped.
    const auto blank = PaymentHelpers::buildPaiementEntry("Chèque", 100, kNow, QString("   "));
    EXPECT_FALSE(blank.contains("no_cheque"));
    const auto numbered = PaymentHelpers::buildPaiementEntry("cheque", 100, kNow, QString(" 42 "), 0);
    EXPECT_EQ(numbered.value("no_cheque").toString(), "42");
    EXPECT_FALSE(numbered.contains("pourboire"));
    EXPECT_EQ(numbered.value("date_paiement").toDateTime(), kNow);
    EXPECT_FALSE(PaymentHelpers::buildPaiementEntry("Cash", 1, kNow, QString("7")).contains("no_cheque"));

    const docdb::Map order{{"paiements", docdb::Array{docdb::Map{{"montant", 1000}}, docdb::Map{{"montant", 2500.9}},
                                                      docdb::Map{{"montant", 700}}}}};
    // The index is inclusive: 1000 + 2500.9 gives 3500, the fraction being dropped. An index past
    // the end sums every payment, and an order without payments gives 0.
    EXPECT_EQ(PaymentHelpers::cumulativePaidAt(order, 1), 3500);
    EXPECT_EQ(PaymentHelpers::cumulativePaidAt(order, 9), 4200);
    EXPECT_EQ(PaymentHelpers::cumulativePaidAt(docdb::Map{}, 0), 0);
}

TEST(PaymentLines, SplitPaymentRefusalRemovalAndClear) {
    PaiementCalculator calc = calcAt13320();
    PaymentLines lines;
    using R = PaymentLines::Refusal;
    EXPECT_EQ(lines.add(calc, "Cash", 0, kNow), R::NotPositive);
    EXPECT_EQ(lines.add(calc, "Cash", 5000, kNow), R::None);
    EXPECT_EQ(lines.add(calc, "Carte Visa/Master", 3320, kNow), R::None);
    EXPECT_EQ(calc.resteAPayer, 5000);
    // The rest is 13320 - 5000 - 3320 = 5000, so 5001 is refused and the list keeps its two
    // entries. Exactly 5000 is accepted and brings the rest to 0.
    EXPECT_EQ(lines.add(calc, "Cash", 5001, kNow), R::AboveRest);
    EXPECT_EQ(lines.paiements().size(), 2u);
    EXPECT_EQ(PaymentLines::refusalText(R::AboveRest),
              "Le total des paiements ne peut pas être supérieur au montant TTC");
    EXPECT_EQ(lines.add(calc, "Cash", 5000, kNow), R::None);
    EXPECT_EQ(calc.resteAPayer, 0);

    // Removing the first entry gives its 5000 back to the rest. An index out of range returns
    // false and changes neither the list nor the amounts.
    EXPECT_TRUE(lines.removeAt(calc, 0));
    EXPECT_FALSE(lines.removeAt(calc, 5));
    EXPECT_EQ(calc.resteAPayer, 5000);
    EXPECT_EQ(lines.paiements()[0].toMap().value("methode").toString(), "Carte Visa/Master");
    lines.clear(calc);
    EXPECT_TRUE(lines.paiements().empty());
    EXPECT_EQ(calc.montantPaye, 0);
    EXPECT_EQ(calc.resteAPayer, 13320);
}

}  // namespace
