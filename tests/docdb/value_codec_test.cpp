#include "docdb/types.h"
#include "docdb/value_codec.h"

#include <gtest/gtest.h>

using namespace docdb;

namespace {

Map readBack(const Map& m) { return codec::decodeDocument(codec::encodeDocument(m)); }

Map shopCopy() {
    Map shop;
    for (int i = 0; i < 30; ++i) shop.insert(QStringLiteral("champ_%1").arg(i), QStringLiteral("valeur %1").arg(i));
    shop.insert("entreprise", Map{{"id", "E1"}, {"nom", "Entreprise du quartier"}, {"pays", "GN"}});
    return shop;
}

Map order(int i) {
    return Map{{"numero", i},
               {"boutique", shopCopy()},
               {"caissier", Map{{"id", "U1"}, {"nom", "Mariama Diallo"}, {"role", "caissier"}}},
               {"lignes", Array{Value(Map{{"produit", Map{{"id", QStringLiteral("P%1").arg(i)}, {"nom", "Article"}}}})}}};
}

}  // namespace

// Orders of one shop carry the same copy of the shop, which reading shares: each reads as
// stored, and a change to one order's copy (or to a map inside it) stays in that order.
TEST(ValueCodec, RepeatedNestedMapsReadAsStoredAndChangeAlone) {
    std::vector<Map> read;
    for (int i = 0; i < 4; ++i) read.push_back(readBack(order(i)));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(read[size_t(i)], order(i)) << i;

    read[2]["boutique"].mapRef().insert("champ_0", "changé");
    read[3]["boutique"].mapRef()["entreprise"].mapRef().insert("id", "E2");
    EXPECT_EQ(read[1], order(1));
    EXPECT_EQ(readBack(order(5)), order(5));
    EXPECT_EQ(read[2].value("boutique").toMap().value("champ_0"), Value("changé"));
    EXPECT_EQ(read[3].findPath("boutique.entreprise.id")->toString(), "E2");
    EXPECT_EQ(read[2].findPath("boutique.entreprise.id")->toString(), "E1");
}

// One field holds the copies of several shops in turn, after orders that read them through the
// table of repeated maps: each order reads its own copy and the fields after it, whether the
// copy differs at its end, has a field more, or is shorter than the last and ends the document.
TEST(ValueCodec, AFieldsCopiesOfSeveralShopsInTurnReadAsStored) {
    const auto shop = [](const char* id, int change) {
        Map m = shopCopy();
        m.insert("id", id);
        if (change == 1) m.insert("entreprise", Map{{"id", "E1"}, {"nom", "Entreprise du quartier"}, {"pays", "SN"}});
        if (change == 2) m.insert("devise", "GNF");
        return m;
    };
    const std::vector<Map> shops = {shop("B1", 0), shop("B2", 0), shop("B1", 1), shop("B1", 2)};
    const int sequence[] = {0, 0, 0, 0, 1, 0, 2, 2, 2, 0, 3, 3, 3, 1, 1, 1, 0};
    int n = 0;
    for (const int k : sequence) {
        Map o = order(n++);
        o["boutique"] = shops[size_t(k)];
        EXPECT_EQ(readBack(o), o) << n;
        EXPECT_EQ(readBack(o).keys(), o.keys()) << n;
    }
    const Map last{{"numero", 1}, {"boutique", Map{{"id", "B1"}, {"nom", QString(48, QLatin1Char('x'))}}}};
    EXPECT_EQ(readBack(last), last);
}

// Short texts come from a table of the ones read before: many of one length, names past
// ASCII and texts either side of the table's bound still read as written, in their order.
TEST(ValueCodec, ShortTextsReadAsWritten) {
    Map m;
    for (int i = 0; i < 5000; ++i)
        m.appendUnique(QStringLiteral("k%1").arg(i, 5, 10, QLatin1Char('0')),
                       Value(QStringLiteral("v%1").arg(i % 977, 5, 10, QLatin1Char('0'))));
    m.insert("clé", "été");
    m.insert(QString(24, QLatin1Char('a')), QString(24, QLatin1Char('b')));
    m.insert(QString(25, QLatin1Char('a')), QString(25, QLatin1Char('b')));
    m.insert("ref", Value::reference("produits/p1"));
    for (int round = 0; round < 2; ++round) {
        const Map back = readBack(m);
        EXPECT_EQ(back, m) << round;
        EXPECT_EQ(back.keys(), m.keys()) << round;
        EXPECT_TRUE(back.value("ref").isReference()) << round;
    }
}
