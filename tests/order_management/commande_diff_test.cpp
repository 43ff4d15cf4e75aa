/*
 * Compares an order's current version with the original it keeps under historique, and checks the
 * sections and rows that come out. The cases describe only what differs from a common base order;
 * both versions are built as stored maps, nested one in the other and read back through
 * Commande::fromJson, so the comparison works on parsed orders. Two helpers then reduce the result
 * to row kinds or to the keys of changed values, which lets a case assert an exact list, order
 * included.
 */
#include "order_management/commande_diff.h"

#include "clock/clock.h"
#include "order_management_fixture.h"

#include <gtest/gtest.h>

using namespace order_screen_fixture;
using Kind = CommandeDiff::ItemRow::Kind;

namespace {

// Dates an order read without its date.
const platform::FakeClock kDiffClock;

const Boutique kDiffShop = shop("B1");

// The price is fixed at 1000 and the name follows from the id, so two lines with the same id
// differ only in quantity and packaging.
Map diffLine(const QString& id, Value quantite, const QString& packaging = "Unité") {
    return Map{{"produit", Map{{"id", id}, {"nom", "Produit " + id}, {"prix_vente", 1000}}},
               {"quantite", quantite},
               {"conditionnement", Map{{"nom", packaging}}}};
}

// The base totals agree with its lines: 2 x 1000 + 1 x 1000 = 3000. Nothing recomputes them, so a
// case that changes the lines and wants matching totals must pass the totals too.
Map version(Map extra) {
    Map m = orderMap(kDiffShop, "2601151001", QDateTime(QDate(2026, 1, 15), QTime(10, 0)),
                     {{"lignes", Array{diffLine("A", 2), diffLine("B", 1)}},
                      {"methodes", Array{"Cash"}},
                      {"montant_ht", 3000},
                      {"montant_ttc", 3000},
                      {"montant_payer", 3000}});
    // Inserted last so that an extra replaces the base value of the same key whole: passing
    // "lignes" swaps the entire list rather than adding to it.
    for (const auto& [k, v] : extra) m.insert(k, v);
    return m;
}

// The current version with its original under "historique".
Commande edited(Map original, Map current) {
    Map o = version(std::move(original));
    // The outer order receives its id as an argument of fromJson; the nested original has only its
    // own map to carry one.
    o.insert("id", "c1");
    Map c = version(std::move(current));
    c.insert("historique", o);
    return Commande::fromJson("c1", c, kDiffClock);
}

std::vector<Kind> kinds(const std::vector<CommandeDiff::ItemRow>& rows) {
    std::vector<Kind> out;
    for (const auto& r : rows) out.push_back(r.kind);
    return out;
}

// Flattens the sections in their order, so an expected list pins the order of sections and values
// as well as which ones changed. Item rows are not covered; kinds() serves those.
QStringList changed(const std::vector<CommandeDiff::Section>& sections) {
    QStringList out;
    for (const auto& s : sections)
        for (const auto& v : s.values)
            if (v.changed) out << v.labelKey;
    return out;
}

}  // namespace

TEST(CommandeDiff, OnlyAQuantityChangedGivesOneRowAndTheChangedTotals) {
    const Commande c = edited({}, {{"lignes", Array{diffLine("A", 3), diffLine("B", 1)}},
                                   {"montant_ht", 4000},
                                   {"montant_ttc", 4000},
                                   {"montant_payer", 4000}});
    const auto sections = CommandeDiff::compare(*c.historique, c, "GNF");
    // An assertion that stops the test, because sections are read by index up to 3 below.
    ASSERT_EQ(sections.size(), 4u);
    EXPECT_EQ(sections[0].titleKey, "general_information");
    EXPECT_EQ(sections[3].titleKey, "payments");
    // A goes from 2 to 3, so the totals go from 3000 to 3 x 1000 + 1 x 1000 = 4000. Only the three
    // amounts are flagged; the values left alike stay out of the list.
    EXPECT_EQ(changed(sections), (QStringList{"total_ht", "total_ttc", "amount_paid"}));
    // Product B keeps its quantity of 1 and gives no row, which leaves the one for A.
    ASSERT_EQ(sections[2].items.size(), 1u);
    const auto& row = sections[2].items[0];
    EXPECT_EQ(row.kind, Kind::changedQuantity);
    EXPECT_EQ(row.name, "Produit A");
    EXPECT_EQ(row.originalQuantity, "2");
    EXPECT_EQ(row.currentQuantity, "3");
    EXPECT_EQ(sections[1].values[0].original, "3 000 FG");
    EXPECT_EQ(sections[1].values[0].current, "4 000 FG");
    EXPECT_EQ(kinds(sections[3].items), std::vector<Kind>{Kind::noPaymentDifferences});
}

TEST(CommandeDiff, IdenticalVersionsShowNoDifferences) {
    const Commande c = edited({}, {});
    const auto sections = CommandeDiff::compare(*c.historique, c, "GNF");
    EXPECT_TRUE(changed(sections).isEmpty());
    // Having nothing to report is a row of its own kind, not an empty list, both for articles and
    // for payments.
    EXPECT_EQ(kinds(sections[2].items), std::vector<Kind>{Kind::noArticleDifferences});
    EXPECT_EQ(kinds(sections[3].items), std::vector<Kind>{Kind::noPaymentDifferences});
    EXPECT_EQ(sections[0].values[0].current, "#2601151001");
}

// Lines match by product, the last line of a product standing for it; removed lines come first,
// in the original's order, then added ones, then the changed quantities.
TEST(CommandeDiff, LinesMatchByProductTheLastLineStandingForIt) {
    // In the original the Carton line is the last one of A and stands for it with quantity 1. The
    // current version also has A at 1, so the dropped line of 5 does not show.
    const Commande twoPackagings = edited({{"lignes", Array{diffLine("A", 5, "Unité"), diffLine("A", 1, "Carton"), diffLine("B", 1)}}},
                                          {{"lignes", Array{diffLine("A", 1, "Carton"), diffLine("B", 1)}}});
    EXPECT_EQ(kinds(CommandeDiff::articles(*twoPackagings.historique, twoPackagings)),
              std::vector<Kind>{Kind::noArticleDifferences});
    // Here the last original line of A holds 1 and the current one 5, so the row reads from 1;
    // taking the first line, also 5, would give no difference.
    const Commande lastChanged = edited({{"lignes", Array{diffLine("A", 5), diffLine("A", 1)}}}, {{"lignes", Array{diffLine("A", 5)}}});
    const auto rows = CommandeDiff::articles(*lastChanged.historique, lastChanged);
    ASSERT_EQ(kinds(rows), std::vector<Kind>{Kind::changedQuantity});
    EXPECT_EQ(rows[0].originalQuantity, "1");
    // A and B are gone, D is new and C goes from 2 to 3: two removed rows, one added, one changed,
    // in that order although D stands before C in the current lines.
    const Commande moved = edited({{"lignes", Array{diffLine("A", 1), diffLine("B", 1), diffLine("C", 2)}}},
                                  {{"lignes", Array{diffLine("D", 4), diffLine("C", 3)}}});
    const auto all = CommandeDiff::articles(*moved.historique, moved);
    EXPECT_EQ(kinds(all), (std::vector<Kind>{Kind::removedLine, Kind::removedLine, Kind::addedLine, Kind::changedQuantity}));
    EXPECT_EQ(all[0].name, "Produit A");
    EXPECT_EQ(all[1].name, "Produit B");
    EXPECT_EQ(all[2].currentQuantity, "4");
}

// Methods compare as sets: one used twice against once is no change.
TEST(CommandeDiff, PaymentMethodsCompareAsSets) {
    const Commande twice = edited({{"methodes", Array{"Cash", "Cash"}}}, {{"methodes", Array{"Cash"}}});
    EXPECT_EQ(kinds(CommandeDiff::payments(*twice.historique, twice)), std::vector<Kind>{Kind::noPaymentDifferences});
    // Cash is in both versions and drops out. What remains is grouped into one row per direction,
    // each listing its methods in the order of the version they come from.
    const Commande swapped = edited({{"methodes", Array{"Cash", "Chèque"}}}, {{"methodes", Array{"Orange Money", "Cash", "Virement bancaire"}}});
    const auto rows = CommandeDiff::payments(*swapped.historique, swapped);
    ASSERT_EQ(kinds(rows), (std::vector<Kind>{Kind::removedMethods, Kind::newMethods}));
    EXPECT_EQ(rows[0].methods, QStringList{"Chèque"});
    EXPECT_EQ(rows[1].methods, (QStringList{"Orange Money", "Virement bancaire"}));
}
