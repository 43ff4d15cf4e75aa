/*
 * Tests how a movement is read from its stored map and which movements the journal query returns.
 * The reading test needs no database. The others save movements through the fixture, build a query
 * from a user and a filter, and compare the ids in the order they come back, so content and
 * sorting are checked together.
 */
#include "stock/mouvement.h"

#include "app_indexes/application_indexes.h"
#include "docdb/local_client.h"
#include "foundation/record_fields.h"
#include "test_util.h"
#include "test_world.h"

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;

namespace {
Map mouvementShop(const QString& id, const QString& entreprise) {
    return Map{{QStringLiteral("id"), id}, {QStringLiteral("entreprise"), Map{{QStringLiteral("id"), entreprise}}}};
}

// The enterprise appears twice, inside the user's shop and on the user. The last test removes only
// the second.
Utilisateur mouvementUser(const QString& role, const QString& boutique) {
    Utilisateur u;
    u.id = QStringLiteral("u1");
    u.role = role;
    u.boutique = mouvementShop(boutique, QStringLiteral("E1"));
    u.entreprise = Map{{QStringLiteral("id"), QStringLiteral("E1")}};
    return u;
}

class JournalTest : public ::testing::Test {
protected:
    TestWorld world;
    JournalTest() { declareApplicationIndexes(*world.local); }  // the journal runs on its declared fields

    // Saved movements share the enterprise E1 and the product p1 and have no lines, so only shop,
    // date and type can set them apart in a query.
    void save(const QString& id, const QString& boutique, const QString& date,
              const QString& type = Mouvement::entree) {
        await(world.db().collection(QStringLiteral("mouvements")).doc(id).set(
            Map{{QStringLiteral("date"), date}, {QStringLiteral("boutique"), mouvementShop(boutique, QStringLiteral("E1"))},
                {QStringLiteral("type_mouvement"), type}, {QStringLiteral("produit_ids"), docdb::Array{Value("p1")}},
                {QStringLiteral("lignes"), docdb::Array{}}}));
    }
    QStringList ids(const docdb::Query& q) {
        QStringList out;
        // Held in a local so that the snapshot outlives the loop over its documents.
        const docdb::QuerySnapshot snap = await(q.get());
        for (const auto& d : snap.docs()) out << d.id();
        return out;
    }
};
}  // namespace

TEST(MouvementRecord, Readings) {
    const Mouvement m = Mouvement::fromJson(QStringLiteral("m1"),
                                            Map{{QStringLiteral("boutique"), mouvementShop(QStringLiteral("S1"), QStringLiteral("E1"))},
                                                {QStringLiteral("note"), "carton abîmé"}});
    // Missing fields have fallbacks: the type becomes an entry and the date the text "null", while
    // the enterprise is taken from the shop. The note given here does not come back in the written
    // map.
    EXPECT_EQ(m.typeMouvement, Mouvement::entree);
    EXPECT_EQ(m.entreprise->value(QStringLiteral("id")), Value("E1"));
    EXPECT_EQ(m.date, QStringLiteral("null"));
    EXPECT_FALSE(m.toJson().contains(QStringLiteral("note")));
    // A map without a shop is refused, and so are lines that are not a list.
    EXPECT_THROW(Mouvement::fromJson(QStringLiteral("m"), Map{}), records::RecordError);
    EXPECT_THROW(Mouvement::fromJson(QStringLiteral("m"), Map{{QStringLiteral("boutique"), mouvementShop(QStringLiteral("S"), QStringLiteral("E"))},
                                                              {QStringLiteral("lignes"), "x"}}),
                 records::RecordError);
}

TEST_F(JournalTest, DayRangeKeepsTheLastMillisecondWithMicroseconds) {
    save(QStringLiteral("before"), QStringLiteral("S1"), QStringLiteral("2025-02-28 23:59:59.999"));
    save(QStringLiteral("first"), QStringLiteral("S1"), QStringLiteral("2025-03-01 00:00:00.000"));
    // Dates are stored and compared as text, where "23:59:59.999123" sorts after "23:59:59.999".
    // An upper bound ending at .999 would lose this movement, although it belongs to the last day.
    save(QStringLiteral("last"), QStringLiteral("S1"), QStringLiteral("2025-03-03 23:59:59.999123"));
    save(QStringLiteral("after"), QStringLiteral("S1"), QStringLiteral("2025-03-04 00:00:00.000"));
    Mouvement::Filtre f;
    // Both days are included in full: the range starts with the first midnight and stops before
    // that of 4 March.
    f.jours = std::make_pair(QDate(2025, 3, 1), QDate(2025, 3, 3));
    EXPECT_EQ(ids(Mouvement::paginate(mouvementUser(QStringLiteral("Administrateur"), QStringLiteral("S1")), f, world.db())),
              (QStringList{QStringLiteral("last"), QStringLiteral("first")}));
}

TEST_F(JournalTest, ManagerSeesOnlyTheOwnShop) {
    save(QStringLiteral("s1"), QStringLiteral("S1"), QStringLiteral("2025-03-01 10:00:00.000"));
    save(QStringLiteral("s2"), QStringLiteral("S2"), QStringLiteral("2025-03-01 11:00:00.000"), Mouvement::sortie);
    const Utilisateur manager = mouvementUser(QStringLiteral("Manager"), QStringLiteral("S2"));
    EXPECT_EQ(ids(Mouvement::paginate(manager, {}, world.db())), QStringList{QStringLiteral("s2")});
    Mouvement::Filtre onS1;
    // A filter on another shop does not widen what a manager may see. It is combined with his own
    // shop, and nothing matches both.
    onS1.boutiqueId = QStringLiteral("S1");
    EXPECT_TRUE(ids(Mouvement::paginate(manager, onS1, world.db())).isEmpty());
    // An administrator whose shop is S1 still finds the exit of S2. Both movements hold p1, so it
    // is the type that leaves out s1.
    Mouvement::Filtre exits;
    exits.typeMouvement = Mouvement::sortie;
    exits.produitId = QStringLiteral("p1");
    EXPECT_EQ(ids(Mouvement::paginate(mouvementUser(QStringLiteral("Administrateur"), QStringLiteral("S1")), exits, world.db())),
              QStringList{QStringLiteral("s2")});
    Utilisateur lost = manager;
    // His shop still names E1, but that is not used in its place: building the query throws before
    // anything is read.
    lost.entreprise.reset();
    EXPECT_THROW(Mouvement::paginate(lost, {}, world.db()), dorvik::Error);
}
