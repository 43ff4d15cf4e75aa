/*
 * Tests the rules that choose between normal and wholesale prices, mainly with tables of cases.
 * The helpers build the product, unit and order line maps the functions read. The tests start with
 * reading numbers, go on to the price of one unit and of an order line, and then to the savings
 * and the wholesale state of a whole cart. The last group covers the patches that keep a product's
 * prices and those of its single sale unit in step.
 */
#include "catalogue/wholesale_prices.h"

#include <gtest/gtest.h>

using docdb::Array;
using docdb::Map;
using docdb::Value;
namespace W = WholesalePrices;

namespace {

// A product with n sale units (their content does not matter to the product-level rules).
Map wholesaleProduct(Value prix, int units = 1, Value gros = Value(), Value seuil = Value()) {
    Array conds;
    for (int i = 0; i < units; ++i) conds.push_back(Map{{"nom", "u"}});
    // A price left out is stored as a key with an empty value, not as a missing key. Cases about
    // missing keys write their map by hand.
    return Map{{"prix_vente", prix}, {"prix_gros", gros}, {"seuil_gros", seuil}, {"conditionnements", conds}};
}
Map wholesaleUnit(Value prix, Value gros = Value(), Value seuil = Value()) {
    return Map{{"prix_vente", prix}, {"prix_gros", gros}, {"seuil_gros", seuil}};
}
// The unit comes before the product here, as it does in the pricing functions that take both.
Map line(Map u, Map p, Value quantite) {
    return Map{{"quantite", quantite}, {"produit", p}, {"conditionnement", u}};
}
// Turns "no number" into an empty Value, so that expected results can be compared directly with
// what a map holds.
Value v(std::optional<qint64> i) { return i ? Value(*i) : Value(); }

TEST(WholesaleParse, WholeNumbersAndOptionalFields) {
    // Each input goes through two readers. grosInt is the plain whole number, while optional also
    // drops zero and negatives: -5 reads as -5 in the first and as nothing in the second.
    struct Case { Value in; std::optional<qint64> grosInt; std::optional<qint64> optional; };
    const std::vector<Case> cases = {
        {Value(), std::nullopt, std::nullopt},
        {1500, 1500, 1500},
        {"1500", 1500, 1500},
        {" 42 ", 42, 42},
        {1500.0, std::nullopt, std::nullopt},  // a real is never a whole number here
        {"1500.0", std::nullopt, std::nullopt},
        {"12a", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"   ", std::nullopt, std::nullopt},
        {0, 0, std::nullopt},
        {-5, -5, std::nullopt},
        {"-5", -5, std::nullopt},
        {true, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(W::parseGrosInt(c.in), c.grosInt) << c.in.debugString().toStdString();
        EXPECT_EQ(W::parseOptionalGrosField(c.in), c.optional) << c.in.debugString().toStdString();
    }
}

TEST(WholesalePrices, NormalPrice) {
    // With several units the unit's own price counts, and with one unit or no list the product's
    // does. If the preferred price is zero or absent the other one is used: unit 1200 and product
    // 0 give 1200. With neither, the result is 0.
    struct Case { const char* name; Map unit; Map product; qint64 expected; };
    const std::vector<Case> cases = {
        {"several units: the unit's price", wholesaleUnit(1200), wholesaleProduct(1000, 2), 1200},
        {"one unit: the product's price", wholesaleUnit(1200), wholesaleProduct(1000, 1), 1000},
        {"one unit, product at 0: the unit's", wholesaleUnit(1200), wholesaleProduct(0, 1), 1200},
        {"no unit list: the product's", wholesaleUnit(1200), Map{{"prix_vente", 1000}}, 1000},
        {"several units, unit without price", wholesaleUnit(Value()), wholesaleProduct(1000, 3), 1000},
        {"nothing priced", wholesaleUnit(Value()), wholesaleProduct(Value(), 1), 0},
        {"text prices", wholesaleUnit("1200"), wholesaleProduct("1000", 2), 1200},
        {"real product price counts as absent", wholesaleUnit(1200), wholesaleProduct(1000.0, 1), 1200},
    };
    for (const auto& c : cases) EXPECT_EQ(W::prixVenteNormal(c.unit, c.product), c.expected) << c.name;
}

TEST(WholesalePrices, UnitPriceForAQuantity) {
    // The unit's wholesale price is tried first, then the product's, then the normal price.
    // Without force, a price applies only if it has a threshold and the quantity is at least that:
    // with 900 from 10, a quantity of 9 pays 1000 and 10 pays 900. Force skips the thresholds but
    // keeps the order.
    struct Case { const char* name; Map unit; Map product; qint64 quantity; bool force; qint64 expected; };
    const std::vector<Case> cases = {
        {"below the unit threshold", wholesaleUnit(1000, 900, 10), wholesaleProduct(1000), 9, false, 1000},
        {"threshold reached at equality", wholesaleUnit(1000, 900, 10), wholesaleProduct(1000), 10, false, 900},
        {"unit wholesale without threshold falls to the product's",
         wholesaleUnit(1000, 900), wholesaleProduct(1000, 1, 950, 5), 6, false, 950},
        {"unit wholesale without threshold applies when forced", wholesaleUnit(1000, 900), wholesaleProduct(1000), 1, true, 900},
        {"forced picks the product's when the unit has none", wholesaleUnit(1000), wholesaleProduct(1000, 1, 950), 1, true, 950},
        {"forced without any wholesale price", wholesaleUnit(1000), wholesaleProduct(1000), 1, true, 1000},
        {"unit wins over product when both reached", wholesaleUnit(1000, 900, 5), wholesaleProduct(1000, 1, 950, 5), 5, false, 900},
        {"a real wholesale price is absent", wholesaleUnit(1000, 900.0, 10), wholesaleProduct(1000), 20, false, 1000},
        {"zero threshold reached by any quantity", wholesaleUnit(1000, 900, 0), wholesaleProduct(1000), 0, false, 900},
    };
    for (const auto& c : cases)
        EXPECT_EQ(W::calculerPrixVente(c.unit, c.quantity, c.product, c.force), c.expected) << c.name;
}

TEST(WholesalePrices, LinePrice) {
    // The product's threshold of 20 lies above the unit's 10, so the retail lines with 5 and 10
    // pieces depend on the unit alone. The line without a unit has 20 pieces and gets the
    // product's 950.
    const Map p = wholesaleProduct(1000, 1, 950, 20);
    struct Case { const char* name; bool wholesale; Map line; qint64 expected; };
    // A missing quantity counts as 0, which still reaches a threshold of 0 and gives 900. A
    // missing unit is tolerated, but without a product map there is no price at all.
    const std::vector<Case> cases = {
        {"retail below thresholds", false, line(wholesaleUnit(1000, 900, 10), p, 5), 1000},
        {"retail at the unit threshold", false, line(wholesaleUnit(1000, 900, 10), p, 10), 900},
        {"wholesale order ignores thresholds", true, line(wholesaleUnit(1000, 900, 10), p, 1), 900},
        {"wholesale order takes the product's", true, line(wholesaleUnit(1000), p, 1), 950},
        {"wholesale order without any: normal price", true, line(wholesaleUnit(1000), wholesaleProduct(1000), 1), 1000},
        {"missing quantity reads 0", false, Map{{"produit", p}, {"conditionnement", wholesaleUnit(1000, 900, 0)}}, 900},
        {"no product map gives 0", false, Map{{"quantite", 3}, {"produit", "x"}}, 0},
        {"no unit map: product rules", false, Map{{"quantite", 20}, {"produit", p}}, 950},
    };
    for (const auto& c : cases) EXPECT_EQ(W::getPrixUnitaireLigne(c.wholesale, c.line), c.expected) << c.name;
}

TEST(WholesalePrices, IsAWholesalePriceApplied) {
    const Map u = wholesaleUnit(1000, 900, 10);
    const Map p = wholesaleProduct(1000, 1, 950, 20);
    // The price already on the line is compared with the two wholesale prices. In a wholesale
    // order a match is enough; otherwise the matching price must have reached its own threshold.
    // That is why 950 at 19 pieces is refused although the unit's threshold of 10 is passed.
    struct Case { const char* name; bool wholesale; qint64 price; qint64 quantity; bool expected; };
    const std::vector<Case> cases = {
        {"wholesale order, unit price", true, 900, 1, true},
        {"wholesale order, product price", true, 950, 1, true},
        {"wholesale order, normal price", true, 1000, 1, false},
        {"unit threshold reached", false, 900, 10, true},
        {"unit threshold not reached", false, 900, 9, false},
        {"product threshold reached", false, 950, 20, true},
        {"product threshold not reached", false, 950, 19, false},
        {"price matching nothing", false, 800, 50, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(W::estPrixEnGrosApplique(u, c.wholesale, c.price, p, c.quantity), c.expected) << c.name;
    // A wholesale price without its threshold is wholesale only in a wholesale order.
    EXPECT_FALSE(W::estPrixEnGrosApplique(wholesaleUnit(1000, 900), false, 900, wholesaleProduct(1000), 100));
}

TEST(WholesalePrices, SavingsAndWholesaleCart) {
    // The lines stay together in one array so the totals also show that a line adding nothing does
    // not disturb the others.
    const Array lines = {
        line(wholesaleUnit(1000, 900, 10), wholesaleProduct(1000), 12),           // saves 12 × 100
        line(wholesaleUnit(1000, 1100, 1), wholesaleProduct(1000), 5),            // dearer "wholesale": adds nothing
        line(wholesaleUnit(500), wholesaleProduct(500, 1, 450), 4),               // wholesale only when forced: 4 × 50
        Map{{"quantite", 3}, {"produit", wholesaleProduct(1000)}},       // no unit map: skipped
        "not a line",
    };
    // Only the first line counts here: (1000 - 900) × 12 = 1200. The second would give (1000 -
    // 1100) × 5 = -500, which is not subtracted, and the third has no threshold to reach.
    EXPECT_EQ(W::calculerEconomieGros(false, lines), 1200);
    // A wholesale order also brings in the third line with (500 - 450) × 4 = 200, on top of the
    // 1200.
    EXPECT_EQ(W::calculerEconomieGros(true, lines), 1200 + 200);
    EXPECT_EQ(W::calculerEconomieGros(false, Array{}), 0);

    // One line at a wholesale price is enough to make the whole cart a wholesale one.
    EXPECT_TRUE(W::estPanierEnGros(false, lines));
    // One piece short of the unit's threshold of 10, so the cart stays a retail one.
    EXPECT_FALSE(W::estPanierEnGros(false, Array{line(wholesaleUnit(1000, 900, 10), wholesaleProduct(1000), 9)}));
    EXPECT_TRUE(W::estPanierEnGros(false, Array{line(wholesaleUnit(1000), wholesaleProduct(1000, 1, 950, 5), 5)}));
    // A wholesale order with no wholesale price anywhere is still a wholesale cart.
    const Array plain = {line(wholesaleUnit(1000), wholesaleProduct(1000), 1)};
    EXPECT_TRUE(W::estPanierEnGros(true, plain));
    // The cart's state follows the order type, but the price does not: with no wholesale price to
    // take, the line keeps its normal 1000.
    EXPECT_EQ(W::getPrixUnitaireLigne(true, plain[0].toMap()), 1000);
}

TEST(WholesalePatches, PricingPair) {
    // The threshold depends on the price: without a valid positive price both fields are emptied,
    // even if the threshold is a good number. The reverse does not hold, as a price of 900 with
    // the threshold "abc" or "0" is kept alone.
    struct Case { Value price; Value threshold; std::optional<qint64> prix; std::optional<qint64> seuil; };
    const std::vector<Case> cases = {
        {"", 12, std::nullopt, std::nullopt},
        {"900", "0", 900, std::nullopt},
        {900, 10, 900, 10},
        {"900", " 12 ", 900, 12},
        {Value(), 12, std::nullopt, std::nullopt},
        {-900, 12, std::nullopt, std::nullopt},
        {900.0, 12, std::nullopt, std::nullopt},
        {900, "abc", 900, std::nullopt},
    };
    for (const auto& c : cases) {
        const Map pair = W::parseGrosPricingPair(c.price, c.threshold);
        // Both keys must be there even when their values are empty, so that applying the pair
        // clears an old value and does not leave it in place.
        EXPECT_EQ(pair.keys(), QStringList({"prix_gros", "seuil_gros"}));
        EXPECT_EQ(pair.value("prix_gros"), v(c.prix)) << c.price.debugString().toStdString();
        EXPECT_EQ(pair.value("seuil_gros"), v(c.seuil)) << c.threshold.debugString().toStdString();
    }
}

TEST(WholesalePatches, ProductFollowsItsOnlySaleUnit) {
    // Chosen to show the conversion: the text "1500" becomes the number 1500, 1300 is kept and a
    // threshold of 0 becomes empty.
    const Map saved = wholesaleUnit("1500", 1300, 0);
    EXPECT_EQ(W::productPricePatchFromConditionnement(saved),
              (Map{{"prix_vente", 1500}, {"prix_gros", 1300}, {"seuil_gros", Value()}}));
    // A unit without prices gives a selling price of 0, while the two wholesale fields are left
    // empty.
    EXPECT_EQ(W::productPricePatchFromConditionnement(Map{}),
              (Map{{"prix_vente", 0}, {"prix_gros", Value()}, {"seuil_gros", Value()}}));

    const Array one = {saved};
    EXPECT_EQ(W::conditionnementUpdatePayload(saved, one),
              (Map{{"conditionnements", one}, {"prix_vente", 1500}, {"prix_gros", 1300}, {"seuil_gros", Value()}}));
    // With two units the product no longer follows either of them, so the payload carries the list
    // and none of the price keys.
    const Array two = {saved, wholesaleUnit(5000)};
    EXPECT_EQ(W::conditionnementUpdatePayload(saved, two), (Map{{"conditionnements", two}}));
    // An empty list does not count as a single unit.
    EXPECT_FALSE(W::hasSingleConditionnement(Array{}));
    EXPECT_TRUE(W::hasSingleConditionnement(one));
    EXPECT_FALSE(W::hasSingleConditionnement(two));
}

TEST(WholesalePatches, ProductPricesGoToItsOnlySaleUnit) {
    const Map only{{"nom", "Carton"}, {"prix_vente", 900}, {"prix_gros", 800}, {"seuil_gros", 3}};
    // The patch has no "prix_gros", so the unit keeps its 800. Its "nom" belongs to the product
    // and must not rename the unit, which stays "Carton".
    const Map patch{{"prix_vente", "1200"}, {"seuil_gros", 6}, {"nom", "Riz"}};
    const Map out = W::applyProductPricesToSingleConditionnement(Array{only}, patch);
    // The patch itself is kept as given; only the unit's copy reads the values.
    EXPECT_EQ(out.value("prix_vente"), Value("1200"));
    EXPECT_EQ(out.value("conditionnements"),
              Value(Array{Map{{"nom", "Carton"}, {"prix_vente", 1200}, {"prix_gros", 800}, {"seuil_gros", 6}}}));

    // A key present with no value clears it on the unit; the threshold stays without a price.
    const Map clearing{{"prix_gros", Value()}, {"prix_vente", "abc"}};
    EXPECT_EQ(W::applyProductPricesToSingleConditionnement(Array{only}, clearing).value("conditionnements"),
              Value(Array{Map{{"nom", "Carton"}, {"prix_vente", "abc"}, {"prix_gros", Value()}, {"seuil_gros", 3}}}));

    // With two sale units the patch comes back unchanged, without "conditionnements".
    EXPECT_EQ(W::applyProductPricesToSingleConditionnement(Array{only, only}, patch), patch);
    // An empty list has no unit to copy to, so it is handled like two units.
    EXPECT_EQ(W::applyProductPricesToSingleConditionnement(Array{}, patch), patch);
}

}  // namespace
