// The transfer record read from what the stores hold, and the queries of a shop's transfers.
#include "stock/transfert_boutique.h"
#include "transfert_fixture.h"

#include "foundation/record_fields.h"

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

// Checks how a transfer is read from a stored map, how it is written back, and which transfers the
// queries return for a shop. The record tests work on maps in memory, starting from the smallest
// document that can be read, one with just its two shops, and adding the field under test. The
// query tests store whole documents through the fixture and compare the ids that come back, in
// order.
Map transfertDoc() { return Map{{"boutiqueSrc", Map{{"id", "B1"}}}, {"boutiqueDest", Map{{"id", "B2"}}}}; }

class TransfertBoutiqueQueryTest : public TransfertFixture {
protected:
    // Runs the queries one after another and joins their ids without sorting or removing repeats.
    // The expected lists therefore show the order of the queries too, and a transfer returned by
    // two of them would appear twice.
    QStringList ids(const std::vector<docdb::Query>& queries) {
        QStringList out;
        for (const docdb::Query& q : queries) {
            const docdb::QuerySnapshot snap = await(q.get());
            for (const docdb::DocumentSnapshot& d : snap.docs()) out << d.id();
        }
        return out;
    }
    void stored(const QString& id, const Map& src, const Map& dest, const Value& status, const QString& date) {
        Map m{{"date", date}, {"boutiqueSrc", src}, {"boutiqueDest", dest}, {"lignes", Array{}}};
        // A null status leaves the field out altogether, which is how t3 becomes a document
        // without one.
        if (!status.isNull()) m.insert("status", status);
        set("transferts_boutiques/" + id, m);
    }
};

}  // namespace

TEST(TransfertBoutiqueRecord, ReadsWhatIsStoredAsTheViewsExpect) {
    const TransfertBoutique bare = TransfertBoutique::fromJson("t1", transfertDoc());
    EXPECT_EQ(bare.status, "en_attente");
    EXPECT_TRUE(bare.isPending());
    EXPECT_TRUE(bare.lignes.empty());
    EXPECT_FALSE(bare.note);
    // Only the boolean true counts as applied; the text "true" and the number 1 both read as
    // false.
    for (const Value& applied : {Value("true"), Value(1), Value(false)}) {
        Map m = transfertDoc();
        m.insert("stock_applied", applied);
        EXPECT_FALSE(TransfertBoutique::fromJson("t1", m).stockApplied) << applied.toString().toStdString();
    }
    Map applied = transfertDoc();
    applied.insert("stock_applied", true);
    applied.insert("note", "");
    EXPECT_TRUE(TransfertBoutique::fromJson("t1", applied).stockApplied);
    EXPECT_FALSE(TransfertBoutique::fromJson("t1", applied).note) << "an empty note reads like none";

    Map full = transfertDoc();
    full.insert("date", "2024-03-05 14:07:09.123");
    full.insert("lignes", Array{Map{{"id", "p1"}, {"quantite", 2}}});
    full.insert("status", "rejete");
    full.insert("note", "Urgent");
    const Map json = TransfertBoutique::fromJson("t9", full).toJson();
    // The keys are compared in order, and stock_applied is written as false although the document
    // read had none.
    EXPECT_EQ(json.keys(), (QStringList{"id", "date", "boutiqueSrc", "boutiqueDest", "lignes", "status", "note", "stock_applied"}));
    EXPECT_EQ(json.value("id"), Value("t9"));
    EXPECT_EQ(json.value("note"), Value("Urgent"));
    EXPECT_EQ(json.value("stock_applied"), Value(false));
}

TEST(TransfertBoutiqueRecord, ADocumentThatCannotBeReadIsLeftOutOfTheList) {
    Map noDest{{"boutiqueSrc", Map{{"id", "B1"}}}};
    Map badNote = transfertDoc();
    badNote.insert("note", 12);
    // A missing shop and a note that is a number each make fromJson throw. fromSnapshot below
    // meets the same two documents and keeps the readable one instead of failing as a whole.
    for (const Map& m : {noDest, badNote}) EXPECT_THROW(TransfertBoutique::fromJson("x", m), records::RecordError);
    const docdb::QuerySnapshot snap({docdb::DocumentSnapshot("transferts_boutiques/a", transfertDoc(), {}),
                                     docdb::DocumentSnapshot("transferts_boutiques/b", noDest, {}),
                                     docdb::DocumentSnapshot("transferts_boutiques/c", badNote, {})},
                                    {}, {});
    const std::vector<TransfertBoutique> read = TransfertBoutique::fromSnapshot(snap);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read.front().id, "a");
}

TEST(TransfertBoutiqueRecord, TheDateSortsAsTextWithMicrosecondsOnlyWhenThere) {
    const QDateTime at(QDate(2024, 3, 5), QTime(14, 7, 9, 123));
    EXPECT_EQ(TransfertBoutique::dateText(at, 456), "2024-03-05 14:07:09.123456");
    EXPECT_EQ(TransfertBoutique::dateText(at), "2024-03-05 14:07:09.123");
    // The padding keeps text order equal to time order: "09:00" sorts before "14:07", whereas
    // "9:00" would sort after it.
    EXPECT_EQ(TransfertBoutique::dateText(QDateTime(QDate(2024, 3, 5), QTime(9, 0))), "2024-03-05 09:00:00.000");
}

TEST_F(TransfertBoutiqueQueryTest, EachShopListsItsTransfersOnceAndAnotherEnterprisesNone) {
    stored("t1", shopMap("B1"), shopMap("B2"), Value("en_attente"), "2026-01-15 09:00:00.000");
    stored("t2", shopMap("B2"), shopMap("B1"), Value("confirme"), "2026-01-16 09:00:00.000");
    stored("t3", shopMap("B1"), shopMap("B2"), Value(), "2026-01-17 09:00:00.000");
    // Its destination has the id B1 as well, so only the enterprise keeps it out of the lists of
    // B1 in E1.
    stored("tx", shopMap("X1", "E2"), shopMap("B1", "E2"), Value("en_attente"), "2026-01-18 09:00:00.000");
    // Transfers received come first, then those sent, each group newest first. For B1 that is t2,
    // then t3 and t1; for B2 it is t3 and t1, then t2.
    EXPECT_EQ(ids(TransfertBoutique::get(world.db(), "B1", "E1")), (QStringList{"t2", "t3", "t1"}));
    EXPECT_EQ(ids(TransfertBoutique::get(world.db(), "B2", "E1")), (QStringList{"t3", "t1", "t2"}));
    // The stored document without "status" reads pending but the queries on "status" miss it.
    EXPECT_EQ(ids(TransfertBoutique::getEnAttente(world.db(), "B1", "E1")), QStringList{"t1"});
    EXPECT_EQ(ids(TransfertBoutique::getEnAttente(world.db(), "B2", "E1")), QStringList{"t1"});
}
