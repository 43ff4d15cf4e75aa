/*
 * Checks the text helpers behind searching, order numbering and barcode entry by comparing exact
 * results, so order, duplicates and letter case all count. Search terms are folded, lower-cased
 * prefixes, and the folding is also tested alone and piece by piece. Each test feeds literal
 * values to the functions and shares no state with the others.
 */
#include "foundation/search_terms.h"

#include <gtest/gtest.h>


using docdb::Array;
using docdb::Value;
using SearchTerms::setSearchParam;

namespace {

TEST(SearchTerms, PrefixesOfTheWholeTextThenOfEachWord) {
    // With commande true only the prefixes of the whole text come back. With false those of each
    // word follow, and repeats are kept: "Coca" gives its four prefixes twice.
    struct Case { QString text; bool commande; QStringList expected; };
    const std::vector<Case> cases = {
        {"Thé Vert", false,
         {"t", "th", "the", "the ", "the v", "the ve", "the ver", "the vert", "t", "th", "the", "v", "ve", "ver", "vert"}},
        {"Coca", true, {"c", "co", "coc", "coca"}},
        {"Coca", false, {"c", "co", "coc", "coca", "c", "co", "coc", "coca"}},
        {"", false, {}},
        {"", true, {}},
        // Single spaces split: a double space gives an empty piece, which adds nothing.
        {"A  b", false, {"a", "a ", "a  ", "a  b", "a", "b"}},
        {" x", false, {" ", " x", "x"}},
        {"Œuf", false, {"oe", "oeu", "oeuf", "oe", "oeu", "oeuf"}},
        {"N°12-B", true, {"n", "n°", "n°1", "n°12", "n°12-", "n°12-b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(setSearchParam(c.text, c.commande), c.expected) << c.text.toStdString();
    EXPECT_EQ(setSearchParam("Éclair").mid(0, 2), QStringList({"e", "ec"}));
}

TEST(SearchTerms, AccentFoldingTable) {
    // The two strings differ in length because œ and Œ each become two letters, so folding cannot
    // work by replacing characters in place one for one.
    const QString from = "àâäáãçœŒèéêëìíîïòóôöõùúûÀÂÄÁÃÈÉÊËÌÍÎÏÒÓÔÖÕÙÚÛÜÇü";
    const QString to = "aaaaacoeOEeeeeiiiiooooouuuAAAAAEEEEIIIIOOOOOUUUUCu";
    EXPECT_EQ(SearchTerms::replaceAccentedCharacters(from), to);
    // Letters outside the table stay, and so do characters beyond the basic plane.
    EXPECT_EQ(SearchTerms::replaceAccentedCharacters("ñÿßÑ Été 🍵"), "ñÿßÑ Ete 🍵");
}

// A ticket folds its labels piece by piece onto one text: the same as the whole folded.
TEST(SearchTerms, FoldingPiecesOntoATextEqualsFoldingTheWhole) {
    const std::vector<QStringList> cases = {
        {"Riz brisé 25 kg", " x ", "2"},
        {"Œufs de caille", " x ", "12"},
        {"œœ", "Élan"},
        {"Thé 🍵 vert", " x ", "1"},
        {"", "é", ""},
        {"N°12", "ñÿß"},
    };
    for (const QStringList& pieces : cases) {
        QString out = QStringLiteral("> ");
        for (const QString& p : pieces) SearchTerms::appendWithoutAccents(out, p);
        EXPECT_EQ(out, QStringLiteral("> ") + SearchTerms::replaceAccentedCharacters(pieces.join(QString())))
            << pieces.join(QLatin1Char('|')).toStdString();
    }
}

TEST(SearchTerms, PrefixesNeverSplitACharacter) {
    // The cup takes two UTF-16 units in a QString, so cutting after one unit would leave half a
    // character. Hence two terms, not three.
    const QStringList terms = setSearchParam("🍵a", true);
    EXPECT_EQ(terms, QStringList({"🍵", "🍵a"}));
}

TEST(OrderNumber, RandomPartThenTheLocalTime) {
    const QDateTime at(QDate(2026, 12, 13), QTime(21, 57, 3));
    // The random part is padded to at least two digits and never cut: 7 gives "07", then 261213
    // for the date and 215703 for the time, while 9999 stays whole.
    struct Case { int random; QString expected; };
    const std::vector<Case> cases = {
        {7, "07261213215703"}, {0, "00261213215703"}, {42, "42261213215703"}, {9999, "9999261213215703"},
    };
    for (const auto& c : cases) EXPECT_EQ(SearchTerms::orderNumberFrom(c.random, at), c.expected);
}

TEST(Barcodes, TrimmedDistinctInOrder) {
    EXPECT_EQ(SearchTerms::dedupeBarcodes(Array{" 123 ", "123", "", "ABC", "abc"}),
              QStringList({"123", "ABC", "abc"}));
    // A number and its text form count as the same barcode, and blank or null entries vanish.
    EXPECT_EQ(SearchTerms::dedupeBarcodes(Array{6111234567890, "6111234567890", "  ", Value(), "x\t"}),
              QStringList({"6111234567890", "x"}));
    EXPECT_EQ(SearchTerms::dedupeBarcodes(QStringList{"b", "a", "b ", "a"}), QStringList({"b", "a"}));
    EXPECT_TRUE(SearchTerms::dedupeBarcodes(Array{}).isEmpty());
}

}  // namespace
