/*
 * Tests a user's cart in the key-value store, where each line has its own key and the cart's key
 * holds a map giving their order. Writing compares the new list with the stored one and touches
 * only the keys that differ; reading puts the lines back in order and decodes them into Panier
 * values. A cart stored as one whole list is converted when it is first read. The tests watch the
 * store's change signal, its set of keys and what remains after a reopening.
 */
#include "foundation/local_keys.h"
#include "clock/clock.h"
#include "orders/local_panier.h"
#include "platform/key_value_store.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QTemporaryDir>

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

Map produit(const QString& id, qint64 prix) { return Map{{"id", id}, {"nom", "P " + id}, {"prix_vente", prix}}; }
Map ligne(const QString& id, const Map& p, const QString& unite) {
    return Map{{"id", id}, {"produit", p}, {"quantite", 2}, {"conditionnement", Map{{"nom", unite}}}};
}

class LocalPanierTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        store().open(dir.path());
        // The user is stored as JSON text, not as a map, and currentUserId has to find "u1" in it.
        store().write(LocalKeys::user, QStringLiteral(R"({"id":"u1","nom":"Awa"})"));
    }
    void TearDown() override {
        // The provider is set without any instance and would outlast the test, so one left in
        // place would decide the user id in the tests that follow.
        LocalPanier::setUserIdProvider(nullptr);
        store().close();
    }
    platform::KeyValueStore& store() { return store_; }
    // Reading can also write: a whole list found under the cart's key is split into line keys
    // here.
    Array cart(const QString& user = "u1") { return LocalPanier::lignes(store(), user); }
    // The keys written or removed while f runs.
    template <typename F>
    QStringList touched(F f) {
        QStringList keys;
        const auto c = QObject::connect(&store(), &platform::KeyValueStore::changed, [&](const QString& k) { keys << k; });
        f();
        // The lambda refers to the local keys, so it has to be disconnected before this function
        // returns.
        QObject::disconnect(c);
        // Sorting makes the result independent of the order of writes, so expected lists must be
        // given in sorted order too. A key written twice would appear twice.
        keys.sort();
        return keys;
    }
    // The store closed as a killed process leaves it and opened again.
    void restart() {
        // There is no flush first, so whatever was written since the last one is lost. A test that
        // wants its data back must flush before calling this.
        store().close();
        store().open(dir.path());
    }

    void ecrire(const Array& lines) { LocalPanier::ecrireLignes(store(), "u1", lines); }

    QTemporaryDir dir;
    const Map the = produit("p1", 1200);
    const Map riz = produit("p2", 5000);
    // Declared before store_, which is built from it. Members are destroyed in reverse order, so
    // the clock and the folder both outlive the store.
    platform::SystemClock clock_;
    platform::KeyValueStore store_{clock_};
};

TEST_F(LocalPanierTest, ReadsTheSessionUsersLines) {
    EXPECT_EQ(LocalPanier::currentUserId(store()), "u1");
    EXPECT_TRUE(await(LocalPanier::recupererPanier(store())).isEmpty());

    store().write("panier_u1", Array{ligne("l1", the, "Unité"), Map{{"produit", riz}, {"quantite", 3}, {"course", 2.0}}});
    const QList<Panier> lines = await(LocalPanier::recupererPanier(store()));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].id, "l1");
    EXPECT_EQ(lines[0].quantite, 2);
    // The first line was stored without a course, which reads as 1.
    EXPECT_EQ(lines[0].course, 1);
    EXPECT_EQ(lines[0].conditionnement, (Map{{"nom", "Unité"}}));
    EXPECT_FALSE(lines[1].id.isEmpty());  // a line stored without id gets a new one
    // A course stored as 2.0 is accepted as 2, unlike a quantity, which may not be stored as a
    // decimal.
    EXPECT_EQ(lines[1].course, 2);
    EXPECT_EQ(lines[1].produit, riz);
    EXPECT_TRUE(await(LocalPanier::recupererPanier(store(), "u2")).isEmpty());
}

TEST_F(LocalPanierTest, MalformedStoredLinesRaise) {
    // The product is a bare id here instead of a map.
    store().write("panier_u1", Array{Map{{"produit", "p1"}, {"quantite", 1}}});
    EXPECT_THROW(await(LocalPanier::recupererPanier(store())), Panier::TypeError);
    // Even a whole number is refused when it is stored as a decimal: 1.0 raises where 1 would do.
    store().write("panier_u1", Array{Map{{"produit", the}, {"quantite", 1.0}}});
    EXPECT_THROW(await(LocalPanier::recupererPanier(store())), Panier::TypeError);
}

TEST_F(LocalPanierTest, CourseChangesOnlyThatLine) {
    // The third entry is not a map. An update has to step over it and leave it in its place.
    const Array before = {ligne("l1", the, "Unité"), ligne("l2", the, "Pack"), "not a line"};
    store().write("panier_u1", before);
    await(LocalPanier::updatePanierCourse(store(), 3, "l2"));
    Array expected = before;
    expected[1].mapRef().insert("course", 3);
    EXPECT_EQ(cart(), expected);
}

TEST_F(LocalPanierTest, NoteGoesToEveryLineOfTheProduct) {
    store().write("panier_u1", Array{ligne("l1", the, "Unité"), ligne("l2", riz, "Sac"), ligne("l3", the, "Pack")});
    // Lines are matched by the id of their product, not by their own id, so l1 and l3, both
    // holding p1, get the note.
    await(LocalPanier::updatePanierNote(store(), "sans sucre", Map{{"id", "p1"}}));
    const Array after = cart();
    EXPECT_EQ(after[0].toMap().value("produit").toMap().value("note"), Value("sans sucre"));
    EXPECT_EQ(after[1].toMap().value("produit").toMap(), riz);
    EXPECT_EQ(after[2].toMap().value("produit").toMap().value("note"), Value("sans sucre"));
}

TEST_F(LocalPanierTest, PriceEditsKeepTheCataloguePrice) {
    store().write("panier_u1", Array{ligne("l1", the, "Unité"), ligne("l2", riz, "Sac")});
    await(LocalPanier::updatePanierItem(store(), 1000, "p1"));
    // The first edit saves 1200 as prix_original. The second must leave it alone; saving the
    // current price again would turn it into 1000.
    await(LocalPanier::updatePanierItem(store(), 900, "p1"));
    const Map p = cart()[0].toMap().value("produit").toMap();
    EXPECT_EQ(p.value("prix_original"), Value(1200));
    EXPECT_EQ(p.value("prix_vente"), Value(900));
    EXPECT_EQ(cart()[1].toMap().value("produit").toMap(), riz);
}

TEST_F(LocalPanierTest, UpdatesOfAMissingCartWriteAnEmptyList) {
    // No line can match, yet the key is created with an empty list.
    await(LocalPanier::updatePanierCourse(store(), 2, "l1"));
    EXPECT_TRUE(store().hasData("panier_u1"));
    EXPECT_TRUE(cart().empty());
}

TEST_F(LocalPanierTest, WithoutASignedInUserNothingIsWritten) {
    store().remove(LocalKeys::user);
    const QStringList keys = store().keys();
    await(LocalPanier::updatePanierItem(store(), 900, "p1"));
    await(LocalPanier::updatePanierNote(store(), "x", the));
    EXPECT_EQ(store().keys(), keys);
    EXPECT_TRUE(await(LocalPanier::recupererPanier(store())).isEmpty());

    // With no stored user, the id comes from the provider. The empty cart written under
    // "panier_u9" shows which user the update chose.
    LocalPanier::setUserIdProvider([] { return QStringLiteral("u9"); });
    await(LocalPanier::updatePanierCourse(store(), 2, "l1"));
    EXPECT_TRUE(store().hasData("panier_u9"));
}

TEST_F(LocalPanierTest, AChangeWritesOnlyTheLinesItChanged) {
    // The three lines take slots 0, 1 and 2.
    ecrire({ligne("l1", the, "Unité"), ligne("l2", riz, "Sac"), ligne("l3", the, "Pack")});
    const QString index = LocalKeys::panier("u1");
    const auto slot = [](int n) { return LocalPanier::cleLigne("u1", n); };

    // One more unit of the second line: that line alone.
    Array lines = cart();
    lines[1].mapRef().insert("quantite", 5);
    EXPECT_EQ(touched([&] { LocalPanier::ecrireLignes(store(), "u1", lines); }), QStringList{slot(1)});
    // A new line: its key and the order.
    lines = cart();
    lines.push_back(ligne("l4", riz, "Unité"));
    EXPECT_EQ(touched([&] { LocalPanier::ecrireLignes(store(), "u1", lines); }), (QStringList{slot(3), index}));
    // A line gone: its key and the order; the lines after it are not written again.
    lines = cart();
    lines.erase(lines.begin());
    // The remaining lines keep slots 1, 2 and 3. Since the order is stored apart from the lines,
    // removing the first one moves none of them.
    EXPECT_EQ(touched([&] { LocalPanier::ecrireLignes(store(), "u1", lines); }), (QStringList{slot(0), index}));
    // Nothing changed: nothing written.
    EXPECT_TRUE(touched([&] { LocalPanier::ecrireLignes(store(), "u1", cart()); }).isEmpty());

    const QList<Panier> read = await(LocalPanier::recupererPanier(store()));
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read[0].id, "l2");
    EXPECT_EQ(read[0].quantite, 5);
    EXPECT_EQ(read[1].id, "l3");
    EXPECT_EQ(read[2].id, "l4");
}

TEST_F(LocalPanierTest, ARestartRestoresTheSameLinesInTheSameOrder) {
    ecrire({ligne("l1", the, "Unité"), ligne("l2", riz, "Sac"), ligne("l3", the, "Pack")});
    Array lines = cart();
    lines.erase(lines.begin() + 1);                              // the middle line goes
    lines.insert(lines.begin(), ligne("l4", riz, "Unité"));      // a new one first
    // Positions count after the two steps above: l1, l2, l3 became l1, l3 and then l4, l1, l3, so
    // 2 is l3 and 1 is l1.
    lines[2].mapRef().insert("quantite", 7);                     // l3 changes
    lines[1].mapRef()["produit"].mapRef().insert("note", "chaud");  // l1 too
    LocalPanier::ecrireLignes(store(), "u1", lines);
    const Array before = cart();
    store().flush();
    // Changes after the last save are lost whole, never half.
    Array later = cart();
    later.push_back(ligne("l5", the, "Unité"));
    later[0].mapRef().insert("quantite", 9);
    // This changes l4's own key, adds a key for l5 and extends the order. If only some of these
    // survived, the order and the lines would no longer match.
    LocalPanier::ecrireLignes(store(), "u1", later);

    restart();
    EXPECT_EQ(cart(), before);
    const QList<Panier> read = await(LocalPanier::recupererPanier(store()));
    QStringList ids;
    for (const Panier& p : read) ids << p.id;
    EXPECT_EQ(ids, (QStringList{"l4", "l1", "l3"}));
    EXPECT_EQ(read[2].quantite, 7);
    EXPECT_EQ(read[1].produit.value("note"), Value("chaud"));
}

TEST_F(LocalPanierTest, AWholeCartOfAnEarlierVersionIsMovedAtItsFirstRead) {
    // What an earlier version left: the whole list under the cart's key, and a line key of a
    // cart stored since and overwritten.
    const Array whole = {ligne("l1", the, "Unité"), ligne("l2", riz, "Sac"), Map{{"produit", riz}, {"quantite", 3}}};
    // Slot 7 belongs to no line of the list below, so the conversion has to remove it as a
    // leftover.
    store().write(LocalPanier::cleLigne("u1", 7), ligne("old", riz, "Sac"));
    store().write("panier_u1", whole);
    // This read does the conversion. The result equals the old list exactly, so the third line,
    // stored without an id, is not given one in the store.
    EXPECT_EQ(cart(), whole);
    EXPECT_TRUE(store().read("panier_u1").isMap());
    EXPECT_FALSE(store().hasData(LocalPanier::cleLigne("u1", 7)));
    store().flush();
    restart();
    EXPECT_EQ(cart(), whole);
    const QList<Panier> read = await(LocalPanier::recupererPanier(store()));
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read[1].id, "l2");
    EXPECT_EQ(read[2].quantite, 3);
}

TEST_F(LocalPanierTest, AReadAgainDecodesOnlyTheLinesStoredSince) {
    ecrire({Map{{"produit", the}, {"quantite", 1}}, Map{{"produit", riz}, {"quantite", 2}}});
    // An empty Lecture offers nothing to reuse, so both lines are decoded and each gets a
    // generated id.
    const LocalPanier::Lecture first = LocalPanier::relire(store(), "u1", {});
    Array lines = cart();
    lines[1].mapRef().insert("quantite", 4);
    LocalPanier::ecrireLignes(store(), "u1", lines);
    // A copy is handed over so that first keeps its ids for the comparisons below.
    const LocalPanier::Lecture second = LocalPanier::relire(store(), "u1", LocalPanier::Lecture(first));
    ASSERT_EQ(second.lines.size(), 2);
    // A line without id gets a new one at each decoding: the unchanged one kept its own.
    EXPECT_EQ(second.lines[0].id, first.lines[0].id);
    EXPECT_NE(second.lines[1].id, first.lines[1].id);
    EXPECT_EQ(second.lines[1].quantite, 4);
    // After a restart nothing is taken from an earlier read.
    store().flush();
    restart();
    // The stored content is the same as before, so a different id can only mean that the line was
    // decoded again.
    EXPECT_NE(LocalPanier::relire(store(), "u1", LocalPanier::Lecture(second)).lines[0].id, first.lines[0].id);
}

TEST_F(LocalPanierTest, EmptyingRemovesEveryKeyOfTheCart) {
    // Taken before any cart is stored; emptying must bring the store back to exactly these keys.
    const QStringList keys = store().keys();
    ecrire({ligne("l1", the, "Unité"), ligne("l2", riz, "Sac")});
    store().write("panier_u2", Array{ligne("l9", riz, "Sac")});
    await(Panier::empty(store()));
    EXPECT_TRUE(cart().empty());
    QStringList left = store().keys();
    // u2's cart is still one whole list under a single key, so removing that key is enough.
    // Reading it before this point would have split it into line keys and upset the comparison.
    left.removeAll("panier_u2");
    EXPECT_EQ(left, keys);
    EXPECT_EQ(cart("u2").size(), 1u);
}

TEST(PanierFromJson, SaleUnitFallbacks) {
    const Map pack{{"nom", "Pack"}, {"quantite", 6}};
    struct Case { const char* name; Map line; Map expectedUnit; };
    // The cases follow the order of choice: the line's own unit, then the first of the product's
    // units, then a single unit built from the product's price, or 0 without one. An empty list of
    // units counts as none.
    const std::vector<Case> cases = {
        {"stored unit", Map{{"produit", Map{{"prix_vente", 500}}}, {"quantite", 1}, {"conditionnement", pack}}, pack},
        {"product's first unit",
         Map{{"produit", Map{{"prix_vente", 500}, {"conditionnements", Array{pack, Map{{"nom", "Carton"}}}}}}, {"quantite", 1}},
         pack},
        {"single unit at the product price",
         Map{{"produit", Map{{"prix_vente", 500}, {"conditionnements", Array{}}}}, {"quantite", 1}},
         Map{{"nom", "Unité"}, {"quantite", 1}, {"total_unite", 1}, {"prix_vente", 500}, {"unite_base", Value()}}},
        {"single unit of an unpriced product", Map{{"produit", Map{}}, {"quantite", 1}},
         Map{{"nom", "Unité"}, {"quantite", 1}, {"total_unite", 1}, {"prix_vente", 0}, {"unite_base", Value()}}},
    };
    for (const auto& c : cases) EXPECT_EQ(Panier::fromJson("x", c.line).conditionnement, c.expectedUnit) << c.name;

    const Panier p = Panier::fromJson(std::nullopt, cases[0].line);
    // 36 characters is the length of a UUID written with hyphens and without braces: 32 digits and
    // 4 hyphens.
    EXPECT_EQ(p.id.size(), 36);
    // Reading a written line back and writing it again must change nothing.
    EXPECT_EQ(Panier::fromJson(p.id, p.toJson()).toJson(), p.toJson());
}

}  // namespace
