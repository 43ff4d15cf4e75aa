// The offline queue's replay: which entries are written and removed, what a replayed document
// keeps, and a replay applied once at the place its entry names.
#include "inventaire_fixture.h"

#include "docdb/json.h"
#include "foundation/local_keys.h"
#include "platform/key_value_store.h"

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

// Puts entries in the device's queue as the till stores them, runs the synchronisation, then looks
// at both sides: what was written to the store and what is left in the queue.
class InventaireSyncTest : public InventaireFixture {
protected:
    // Without a place the entry has no emplacement key at all, and its replay corrects the shop
    // floor. The key appareil is one the replay has no use for, which serves to check that unknown
    // keys are kept.
    static Map entry(const Value& stamp, const Array& lignes, const std::optional<EmplacementStock>& where = std::nullopt) {
        Map e{{"date", "2026-01-14T18:30:00.000"}, {"date_only", 20260114}, {"note", "Hors ligne"}, {"lignes", lignes},
              {"boutique", shopMap("B1")}, {"utilisateur", Map{{"id", "u1"}, {"nom", "Awa"}}}, {"offline_timestamp", stamp},
              {"appareil", "caisse-2"}};
        if (where) e.insert("emplacement", where->toJson());
        return e;
    }
    // Replaces the whole queue instead of adding to it, so a test can put the same entry back
    // after it has been removed.
    void queue(const std::vector<Map>& entries) {
        Array texts;
        for (const Map& e : entries) texts.push_back(Value(QString::fromUtf8(docdb::json::write(Value(e)))));
        TestWorld::kv().write(LocalKeys::pendingInventaires, Value(texts));
    }
    QString syncAll() { return refusal(sync().syncPendingInventaires()); }
};

}  // namespace

TEST_F(InventaireSyncTest, NothingQueuedIsNothingToDo) {
    EXPECT_EQ(sync().pendingInventairesCount(), 0) << "no key";
    queue({});
    EXPECT_EQ(sync().pendingInventairesCount(), 0) << "an empty list";
    world.faulty->resetCalls();
    EXPECT_EQ(syncAll(), "");
    EXPECT_EQ(commits(), 0);
    TestWorld::kv().write(LocalKeys::pendingInventaires, Value(Array{Value("pas du JSON")}));
    EXPECT_ANY_THROW(sync().pendingInventairesCount()) << "a text that is not a map makes the count fail";
}

TEST_F(InventaireSyncTest, AnEntryThatCannotBeReplayedStaysWhileTheOthersGo) {
    stocked("p1", 10);
    stocked("p2", 5);
    const Value noProduct(Map{{"ancien_stock", 1}, {"nouveau_stock", 2}});
    // The entry that cannot be replayed sits between two good ones, so stopping at the first
    // failure would leave p2 at 5. The third has its stamp as text and a recorded stock of 5.0,
    // and is still replayed.
    queue({entry(1001, Array{countLine("p1", 10, "7")}), entry(1002, Array{noProduct}), entry("1003", Array{countLine("p2", 5.0, 2)})});
    EXPECT_EQ(sync().pendingInventairesCount(), 3);
    EXPECT_EQ(syncAll(), "");
    EXPECT_EQ(stockOf("p1"), 7) << "a count as text reads as its number";
    EXPECT_EQ(stockOf("p2"), 2) << "5.0 counts 5";
    // The synchronisation as a whole reports no error, so the entry still in the queue is the only
    // sign of the one that was not written.
    const std::vector<Map> left = sync().pendingInventaires();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.front().value("offline_timestamp"), Value(1002));
    EXPECT_EQ(inventaires().size(), 2u);
}

TEST_F(InventaireSyncTest, AReplayedDocumentKeepsItsEntryWithItsMarks) {
    stocked("p1", 10);
    world.clock.setNow(QDateTime(QDate(2026, 1, 15), QTime(8, 5, 7, 42)));
    const Map e = entry(1001, Array{countLine("p1", 10, 7)});
    queue({e});
    ASSERT_EQ(syncAll(), "");
    // The id depends on the entry alone, so it can be worked out again without asking the store. A
    // later replay finds the first one's document the same way.
    const docdb::DocumentSnapshot doc = get("inventaires/" + InventaireSyncService::documentIdFor(e));
    ASSERT_TRUE(doc.exists());
    // Only the presence of each key is checked, because the replay changes the form of some
    // values: the date is text in the queue and a timestamp in the document.
    for (const QString& key : e.keys()) EXPECT_TRUE(doc.data().contains(key)) << key.toStdString();
    EXPECT_EQ(doc.data().value("appareil"), Value("caisse-2"));
    EXPECT_EQ(doc.data().value("offline_timestamp"), Value(1001));
    EXPECT_EQ(doc.data().value("status"), Value("synced"));
    EXPECT_EQ(doc.data().value("stock_applied"), Value(true));
    EXPECT_EQ(doc.data().value("synced_at"), Value("2026-01-15 08:05:07.042"));
    // Its date as a timestamp, so the list reads it like any count.
    const Inventaire read = Inventaire::fromJson(doc.id(), doc.data());
    EXPECT_EQ(read.date, QDateTime(QDate(2026, 1, 14), QTime(18, 30)));
    EXPECT_EQ(read.dateOnly, 20260114);
}

TEST_F(InventaireSyncTest, AnEntryReplayedTwiceCorrectsOnce) {
    stocked("p1", 10);
    const Map e = entry(1001, Array{countLine("p1", 10, 7)});
    queue({e});
    ASSERT_EQ(syncAll(), "");
    EXPECT_EQ(stockOf("p1"), 7);
    // Its removal lost (the device stopped): the same entry is there at the next synchronisation.
    queue({e});
    ASSERT_EQ(syncAll(), "");
    // The second pass finds the document already written and applies nothing. Another correction
    // of -3 would have left 4.
    EXPECT_EQ(stockOf("p1"), 7);
    EXPECT_EQ(sync().pendingInventairesCount(), 0) << "and it is removed";
    EXPECT_EQ(inventaires().size(), 1u);
    // Written already: nothing again.
    EXPECT_FALSE(await(sync().replay(e)));
    EXPECT_EQ(stockOf("p1"), 7);
}

TEST_F(InventaireSyncTest, AWarehouseEntryCorrectsThatWarehousesRows) {
    stocked("p1", 10);
    row("p1", "W1", 9);
    // The row holds 9 and the floor 10, so the correction of -5 shows where it went: 4 in the
    // warehouse, with the floor unchanged.
    const Map e = entry(1001, Array{countLine("p1", 9, 4)}, w1);
    queue({e});
    ASSERT_EQ(syncAll(), "");
    EXPECT_EQ(rowQty("p1", "W1"), 4);
    EXPECT_EQ(stockOf("p1"), 10);
    // Deleting the replayed count reverses the warehouse it names.
    ASSERT_EQ(refusal(typed().remove(storedInventaire(InventaireSyncService::documentIdFor(e)))), "");
    EXPECT_EQ(rowQty("p1", "W1"), 9);
    EXPECT_EQ(stockOf("p1"), 10);
}

TEST_F(InventaireSyncTest, ReplayingNeedsTheRightToCount) {
    stocked("p1", 10);
    queue({entry(1001, Array{countLine("p1", 10, 7)})});
    signInWith({"voirInventaire"});
    EXPECT_EQ(syncAll(), tr("access_denied"));
    EXPECT_EQ(stockOf("p1"), 10);
    // A refusal must not empty the queue. The entry is the only trace of the count, and it waits
    // there for a user who has the right.
    EXPECT_EQ(sync().pendingInventairesCount(), 1);
}
