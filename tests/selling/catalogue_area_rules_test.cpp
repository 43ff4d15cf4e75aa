// The catalogue's rules: suggestions and their order, card and grid measures, badges and the
// category index.
#include "selling/catalogue_area_rules.h"

#include <gtest/gtest.h>

using namespace CatalogueArea;

namespace {

// The name doubles as the id, so names must differ within a test. Without a category the field
// stays unset, and packagings are simply named 0, 1, 2.
Produit ruleProduit(const QString& nom, const QString& category = QString(), int packagings = 1) {
    Produit p;
    p.id = nom;
    p.nom = nom;
    if (!category.isEmpty()) p.categorie = docdb::Map{{"id", "c1"}, {"nom", category}};
    for (int i = 0; i < packagings; ++i) p.conditionnements.push_back(docdb::Map{{"nom", QString::number(i)}});
    return p;
}

// The hits are positions in the list, so they must be read against the same list that was
// searched.
QStringList names(const ProduitSearchList& list, const std::vector<int>& hits) {
    QStringList out;
    for (int i : hits) out << list.at(i).nom;
    return out;
}

ProduitSearchList listOf(const std::vector<Produit>& ps) {
    ProduitSearchList list;
    list.assign(ps);
    return list;
}

}  // namespace

TEST(CatalogueAreaRules, SuggestionsComeByCategoryOrBarcodeFirstThenByPositionInTheName) {
    std::vector<Produit> ps{ruleProduit("Coca"), ruleProduit("Eco"), ruleProduit("Jus", "Cocktails")};
    ProduitSearchList index = listOf(ps);
    // Jus comes first through its category Cocktails, although its name lacks the text; Coca
    // matches at position 0 and Eco at position 1.
    EXPECT_EQ(names(index, suggestions(index, "co")), (QStringList{"Jus", "Coca", "Eco"}));
    EXPECT_EQ(names(index, suggestions(index, "  CO ")), (QStringList{"Jus", "Coca", "Eco"}));
    EXPECT_EQ(suggestionLine(ruleProduit("Jus", "Cocktails")), QStringLiteral("Jus - Cocktails"));
    EXPECT_EQ(suggestionLine(ruleProduit("Coca")), QStringLiteral("Coca"));
    EXPECT_TRUE(suggestions(index, "   ").empty());
    EXPECT_TRUE(suggestions(index, "").empty());

    Produit scanned = ruleProduit("Lait");
    scanned.codeBarres.push_back(QStringLiteral("ABC123"));
    ps.push_back(scanned);
    // The index is rebuilt after the vector grows, because it was filled from the earlier
    // products.
    index = listOf(ps);
    EXPECT_EQ(names(index, suggestions(index, "abc")), (QStringList{"Lait"}));
    // A barcode matches from its middle too, and without regard to case, accented letters
    // included.
    EXPECT_EQ(names(index, suggestions(index, "c12")), (QStringList{"Lait"}));
    EXPECT_TRUE(suggestions(index, "c1z").empty()) << "a character no code holds";
    Produit accented = ruleProduit("Miel");
    accented.codeBarres.push_back(QStringLiteral("LOT-É7"));
    ps.push_back(accented);
    index = listOf(ps);
    EXPECT_EQ(names(index, suggestions(index, "t-é")), (QStringList{"Miel"}));
}

TEST(CatalogueAreaRules, SuggestionsStopAtFifty) {
    std::vector<Produit> ps;
    // All 120 names contain the searched letter, so the limit alone decides the count.
    for (int i = 0; i < 120; ++i) ps.push_back(ruleProduit(QStringLiteral("Article %1").arg(i)));
    EXPECT_EQ(int(suggestions(listOf(ps), "a").size()), kMaxSuggestions);
}

TEST(CatalogueAreaRules, ThreePackagingsOpenTheSheetOneAddsDirectly) {
    EXPECT_TRUE(opensPackagingSheet(ruleProduit("Riz", {}, 3)));
    EXPECT_FALSE(opensPackagingSheet(ruleProduit("Riz", {}, 1)));
    // A product with no packaging at all is also added directly.
    EXPECT_FALSE(opensPackagingSheet(ruleProduit("Riz", {}, 0)));
}

TEST(CatalogueAreaRules, CardAspectGridBadgesAndIndex) {
    // The widths lie just below and exactly on 768, 1024 and 1440: the new ratio starts at the
    // breakpoint itself.
    const std::pair<double, double> aspects[] = {{767, 0.72}, {768, 0.76}, {1023, 0.76}, {1024, 0.80}, {1439, 0.80}, {1440, 0.82}};
    for (auto [w, r] : aspects) EXPECT_DOUBLE_EQ(cardAspectRatio(w), r) << w;
    // Each entry gives the width, the expected columns and the expected gap.
    const std::tuple<double, int, int> grids[] = {{700, 4, 10}, {1100, 5, 14}, {1500, 6, 14}};
    for (auto [w, cols, gap] : grids) {
        EXPECT_EQ(gridFor(w).columns, cols) << w;
        EXPECT_EQ(gridFor(w).gap, gap) << w;
    }
    EXPECT_EQ(badgeText(99), QStringLiteral("99"));
    EXPECT_EQ(badgeText(100), QStringLiteral("99+"));
    EXPECT_EQ(badgeText(150), QStringLiteral("99+"));
    // An index past the end falls back to the last category, so 5 among 3 gives 2, and an empty
    // list gives -1. Button selection does not use that fallback.
    EXPECT_EQ(shownCategory(5, 3), 2);
    EXPECT_FALSE(buttonSelected(2, 5)) << "no button drawn selected past the end";
    EXPECT_EQ(shownCategory(0, 0), -1);
}
