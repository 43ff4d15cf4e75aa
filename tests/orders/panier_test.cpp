/*
 * Covers how an order line is read from its stored map, written back, counted in base units and
 * merged with other lines of the same product. Most tests work on plain values; the last one opens
 * a key-value store in a temporary folder, because emptying a cart depends on which user the store
 * holds as signed in.
 */
#include "foundation/local_keys.h"
#include "clock/clock.h"
#include "orders/panier.h"
#include "platform/key_value_store.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using docdb::Array;
using docdb::Map;
using docdb::Value;

TEST(PanierRules, UnitsPerPackaging) {
    // The count comes from total_unite, or from quantite in a map without it. Zero, negative,
    // unreadable or absent counts become 1, numeric text is accepted, and 2.7 is cut to 2.
    const std::pair<Map, qint64> cases[] = {
        {Map{{"total_unite", 0}}, 1},    {Map{{"total_unite", -3}}, 1},  {Map{{"quantite", 6}}, 6},
        {Map{{"total_unite", "12"}}, 12}, {Map{{"total_unite", "x"}}, 1}, {Map{}, 1},
        {Map{{"total_unite", 2.7}}, 2},
    };
    for (const auto& [cond, units] : cases)
        EXPECT_EQ(Panier::unitesParConditionnement(cond), units) << cond.keys().join(",").toStdString();
}

TEST(PanierRules, LinesOfOneProductGroupInBaseUnits) {
    const Map riz{{"id", "p1"}, {"nom", "Riz"}, {"prix_vente", 500}};
    const Map huile{{"id", "p2"}, {"nom", "Huile"}};
    const Map carton{{"id", "c12"}, {"nom", "Carton"}, {"total_unite", 12}};
    const Map unite{{"id", "u1"}, {"nom", "Unité"}, {"total_unite", 1}};
    const QList<Panier> lines = {
        Panier::fromJson(QString("l1"), Map{{"produit", riz}, {"quantite", 2}, {"conditionnement", carton}, {"course", 2}}),
        Panier::fromJson(QString("l2"), Map{{"produit", huile}, {"quantite", 1}}),
        Panier::fromJson(QString("l3"), Map{{"produit", riz}, {"quantite", 3}, {"conditionnement", unite}}),
    };
    const QList<Panier> grouped = Panier::groupQuantiteByProduit(lines);
    ASSERT_EQ(grouped.size(), 2);
    EXPECT_EQ(grouped[0].id, "l1");
    // 2 cartons of 12 plus 3 single units give 2 * 12 + 3 * 1 = 27. The merged line keeps the id,
    // packaging and course of l1, although its quantity is now in base units.
    EXPECT_EQ(grouped[0].quantite, 27);
    EXPECT_EQ(grouped[0].conditionnement.value("nom"), Value("Carton"));
    EXPECT_EQ(grouped[0].course, 2);
    EXPECT_EQ(grouped[1].id, "l2");
    EXPECT_EQ(grouped[1].quantite, 1);
}

TEST(PanierRules, ReadsAndWritesTheLineMap) {
    const Map riz{{"id", "p1"}, {"prix_vente", 500}};
    const Panier line = Panier::fromJson(std::nullopt, Map{{"produit", riz}, {"quantite", 1}, {"course", 2.0}});
    EXPECT_EQ(line.course, 2);
    EXPECT_FALSE(line.id.isEmpty());
    // Without a stored id a line gets a fresh one, so two lines of the same product stay distinct.
    EXPECT_NE(Panier::fromJson(std::nullopt, Map{{"produit", riz}, {"quantite", 1}}).id, line.id);
    EXPECT_EQ(line.conditionnement.value("nom"), Value("Unité"));
    EXPECT_EQ(line.conditionnement.value("prix_vente"), Value(500));
    EXPECT_EQ(line.toJson().keys(), QStringList({"id", "produit", "quantite", "conditionnement", "course"}));
}

TEST(PanierRules, EmptyRemovesOnlyTheSignedInUsersCart) {
    QTemporaryDir dir;
    platform::SystemClock clock;
    platform::KeyValueStore store(clock);
    store.open(dir.path());
    store.write(LocalKeys::user, QStringLiteral(R"({"id":"u1","nom":"Awa"})"));
    store.write(LocalKeys::panier("u1"), Array{Map{{"id", "l1"}}});
    store.write(LocalKeys::panier("u2"), Array{Map{{"id", "l2"}}});
    // The cart to remove follows from the id in the stored user JSON, so the user is written
    // before this call.
    await(Panier::empty(store));
    EXPECT_FALSE(store.hasData(LocalKeys::panier("u1")));
    EXPECT_TRUE(store.hasData(LocalKeys::panier("u2")));
    store.close();
}
