// The inventory record and the page's three queries: what a stored count reads as, which
// documents are left out, and which counts each filter lists in which order, over the
// application's declared indexes only.
#include "inventaire_fixture.h"

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

// Counts are written straight into the store as raw maps, without going through a save, so each
// test decides exactly what a document holds and then reads it through Inventaire.
class InventaireRecordTest : public InventaireFixture {
protected:
    // A count of shop at that local time by that user.
    void count(const QString& id, const QDateTime& at, const QString& user, const QString& shop = "B1") {
        set("inventaires/" + id, Map{{"date", Value(at)}, {"date_only", Inventaire::dayKey(at)}, {"note", Value()}, {"lignes", Array()},
                                     {"boutique", shopMap(shop)}, {"utilisateur", Map{{"id", user}, {"nom", user}}}});
    }
    // The ids keep the order the query and fromSnapshot give them, so a caller can check order as
    // well as content.
    QStringList listed(const docdb::Query& q) {
        QStringList ids;
        for (const Inventaire& i : Inventaire::fromSnapshot(await(q.get()))) ids << i.id;
        return ids;
    }
    // A QDateTime built from a date and a time alone is in the machine's local zone, so the
    // expected day keys hold wherever the tests run.
    static QDateTime march(int day, int h, int m = 0) { return QDateTime(QDate(2026, 3, day), QTime(h, m)); }
};

}  // namespace

TEST_F(InventaireRecordTest, AStoredCountReadsItsFieldsAndItsPlace) {
    // "status" is a key the record does not keep: it goes in here and must be gone from toJson
    // below.
    const Map base{{"date", Value(march(5, 23, 59))}, {"date_only", 20260305}, {"note", "Comptage du soir"}, {"lignes", Array{countLine("p1", 3, 2)}},
                   {"boutique", shopMap("B1")}, {"utilisateur", Map{{"id", "u1"}}}, {"status", "synced"}};
    const Inventaire floorCount = Inventaire::fromJson("i1", base);
    EXPECT_EQ(floorCount.date, march(5, 23, 59));
    EXPECT_EQ(floorCount.dateOnly, 20260305);
    EXPECT_EQ(floorCount.note, std::optional<QString>("Comptage du soir"));
    EXPECT_TRUE(floorCount.emplacement.isRayon()) << "a document without \"emplacement\" is the shop floor";
    // Comparing the whole key list shows two absences at once: the stray "status" is dropped, and
    // a shop floor count writes no "emplacement".
    EXPECT_EQ(floorCount.toJson().keys(), (QStringList{"date", "date_only", "note", "lignes", "boutique", "utilisateur"}));

    Map inWarehouse = base;
    inWarehouse.insert("emplacement", w1.toJson());
    const Inventaire w = Inventaire::fromJson("i2", inWarehouse);
    EXPECT_FALSE(w.emplacement.isRayon());
    EXPECT_EQ(w.emplacement.entrepotId, std::optional<QString>("W1"));
}

TEST_F(InventaireRecordTest, ADocumentThatCannotBeReadIsLeftOutOfTheList) {
    // This readable count is both the template that each bad document is copied from and the one
    // id expected at the end.
    count("good", march(5, 9), "u1");
    struct Case {
        const char* name;
        QString key;
        Value value;
    };
    // Each case spoils one field of the good document. The real 20260305.0 has the right amount
    // but the wrong type, and is refused like the text is.
    const Case cases[] = {
        {"date as text", "date", "2026-03-05 09:00:00.000"},
        {"day key as text", "date_only", "20260305"},
        {"day key as a real", "date_only", 20260305.0},
        {"lines not a list", "lignes", "p1"},
        {"no shop", "boutique", Value()},
        {"no user", "utilisateur", Value()},
    };
    int n = 0;
    for (const Case& c : cases) {
        Map bad = get("inventaires/good").data();
        // A null in the table means the key is removed, not stored as null.
        if (c.value.isNull()) bad.remove(c.key);
        else bad.insert(c.key, c.value);
        set(QStringLiteral("inventaires/bad-%1").arg(++n), bad);
        // Reading one document throws, while the list below must come back without failing.
        EXPECT_ANY_THROW(Inventaire::fromJson("bad", bad)) << c.name;
    }
    // Seven documents are stored by now and one is listed. The check does not tell whether the
    // query or the reading left a given document out.
    EXPECT_EQ(listed(Inventaire::paginate(world.db(), "B1")), QStringList{"good"});
}

TEST_F(InventaireRecordTest, TheDayKeyIsTheLocalCalendarDay) {
    EXPECT_EQ(Inventaire::dayKey(march(5, 23, 59)), 20260305);
    // West of UTC this instant falls on 6 March in UTC: at UTC-5 it is 04:59 the next day. The key
    // must therefore come from the local date, or it would read 20260306.
    EXPECT_EQ(Inventaire::dayKey(march(5, 23, 59).toUTC()), 20260305) << "the same instant told in UTC";
    // Year x 10000 + month x 100 + day: 20260000 + 1200 + 1, so a one-digit day keeps its zero.
    EXPECT_EQ(Inventaire::dayKey(QDateTime(QDate(2026, 12, 1), QTime(0, 0))), 20261201);

    // Saved at 23:59 on 5 March, it carries 5 March and reads back at that time.
    world.clock.setNow(march(5, 23, 59));
    // The clock is set before the save, since the saved date is expected to be the clock's time.
    const Produit p = stocked("p1", 4);
    ASSERT_EQ(refusal(typed().save(shop(), floor, std::nullopt, {p}, {{"p1", "4"}})), "");
    const Inventaire saved = Inventaire::fromSnapshot(await(world.db().collection("inventaires").get())).front();
    EXPECT_EQ(saved.dateOnly, 20260305);
    EXPECT_EQ(saved.date, march(5, 23, 59));
}

TEST_F(InventaireRecordTest, EachFilterListsItsCountsInItsOrder) {
    // The ids begin with letters in date order, so an alphabetical sort is also oldest first.
    // "other-shop" lies on 5 March but belongs to B2, and must appear in no list.
    count("a4", march(4, 18), "u1");
    count("b5-early", march(5, 0, 1), "u2");
    count("c5-late", march(5, 23, 59), "u1");
    count("d6", march(6, 8), "u2");
    count("other-shop", march(5, 12), "u2", "B2");
    // Neither count of 5 March, at 00:01 and at 23:59, lies between 10:00 and 11:00, yet both are
    // expected: the range is taken by whole days.
    const auto oneDay = std::make_pair(march(5, 10), march(5, 11));
    // The same widening at both ends: a4 at 18:00 comes before the 23:00 start, and d6 at 08:00
    // after the 00:30 end.
    const auto threeDays = std::make_pair(march(4, 23), march(6, 0, 30));

    struct Case {
        const char* name;
        std::optional<std::pair<QDateTime, QDateTime>> range;
        std::optional<QString> user;
        QStringList expected;
        // False where the test makes no promise on order, and the ids are then sorted before the
        // comparison.
        bool ordered;
    };
    // In the third case the user wins over the range: d6 is listed although the range covers 5
    // March alone.
    const Case cases[] = {
        {"one day, whatever its times", oneDay, std::nullopt, {"b5-early", "c5-late"}, false},
        {"a range of days", threeDays, std::nullopt, {"a4", "b5-early", "c5-late", "d6"}, false},
        {"a user with a range: every date, newest first", oneDay, QString("u2"), {"d6", "b5-early"}, true},
        {"an empty user is no filter", std::nullopt, QString(""), {"d6", "c5-late", "b5-early", "a4"}, true},
        {"no filter: newest first", std::nullopt, std::nullopt, {"d6", "c5-late", "b5-early", "a4"}, true},
    };
    for (const Case& c : cases) {
        QStringList ids = listed(Inventaire::paginate(world.db(), "B1", c.range, c.user));
        if (!c.ordered) ids.sort();
        EXPECT_EQ(ids, c.expected) << c.name;
    }
}
