// A session's transactions through both stored forms, on both engines: the former array in the
// session document, each transaction's own document, and both at once.
#include "cash_world.h"

#include "cash/close_caisse_modal_state.h"
#include "cash/historique_caisse_state.h"
#include "support/pg_test_cluster.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

struct Tx {
    const char* id;
    qint64 amount;
    int minute;  // past 9:00 today
};

// One mix of the stored forms, with the ids expected in reading order and the total expected on
// top of the initial 1000.
struct FormCase {
    const char* name;
    std::vector<Tx> inArray;    // the former form
    std::vector<Tx> documents;  // written by the cash area's own queueing
    std::vector<const char*> wantIds;
    qint64 wantTotal;
    // Last and defaulted, so that cases without such documents can leave it out.
    std::vector<Tx> formerDocuments = {};  // documents as written before they carried their place
};

// In BothWithOverlap, b is stored in both forms but counts once: 500 - 200 + 400 + 50 = 750. In
// the last case f, at minute 15, comes before g, at minute 30, although g was written first,
// because former documents are sorted by time. Then e follows despite its minute 1, since it
// carries its place.
const std::vector<FormCase>& formCases() {
    static const std::vector<FormCase> all = {
        {"OldOnly", {{"a", 500, 0}, {"b", -200, 10}}, {}, {"a", "b"}, 300},
        // Listed as added, not by their own times: an edit carries the time of the order it changes.
        {"NewOnly", {}, {{"c", 400, 20}, {"a", 100, 5}}, {"c", "a"}, 500},
        // The same transaction in both forms (a till of the former build replaying it) counts once.
        {"BothWithOverlap", {{"a", 500, 0}, {"b", -200, 10}}, {{"c", 400, 20}, {"b", -200, 10}, {"d", 50, 5}},
         {"a", "b", "c", "d"}, 750},
        {"FormerDocumentsByTimeThenNewOnes", {}, {{"e", 100, 1}}, {"f", "g", "e"}, 600, {{"g", 300, 30}, {"f", 200, 15}}},
    };
    return all;
}

class CaisseTransactionsTest : public ::testing::TestWithParam<Engine> {
protected:
    TestWorld world;
    // The engine under test, chosen by the parameter. The members below are built from those above
    // them, db from the engine and till from db and session, and C++ initialises them in
    // declaration order, so that order must stay.
    std::shared_ptr<docdb::LocalClient> engine = openTestEngine(GetParam(), world.clock);
    docdb::Database db{engine};
    Utilisateur user = makeUser("U1", "Awa");
    FixedSessionUserSource session{user};
    // Put together by hand to join the world's clock, key store and guard to this engine's
    // database.
    CashDevice till = CashDevice::of(db, TestWorld::kv(), world.clock, session, world.guard());
    Boutique shop = makeShop("B1");
    const QString id = QStringLiteral("B1_U1_1");

    CaisseTransactionsTest() { declareApplicationIndexes(*engine); }

    QDateTime at(int minute) const { return QDateTime(world.clock.now().date(), QTime(9, 0)).addSecs(60 * minute); }

    // Writes the session with its array, then the former documents, then the current ones through
    // the real queueing. The session has to come first: it is set whole, which resets the running
    // totals that each transaction document then adds to. Documents are written one by one, so
    // their order in the list is the order in which they were added.
    void store(const std::vector<Tx>& inArray, const std::vector<Tx>& documents, const std::vector<Tx>& former = {}) {
        Array array;
        for (const Tx& t : inArray) array.push_back(Value(PosTransaction{t.id, t.amount, "Vente", at(t.minute)}.toMap()));
        await(Caisse::find(id, till).set(Map{{"date_only", Caisse::todayDateInt(world.clock)}, {"closedAt", Value()},
                                            {"initialAmount", 1000}, {"boutique", shop.toJson()},
                                            {"utilisateur", userMap("U1", "Awa")}, {"transactions", array}}));
        for (const Tx& t : former) {
            // Built by hand because the queueing adds a place to its documents, and these must
            // lack one.
            Map stored = PosTransaction{t.id, t.amount, "Vente", at(t.minute)}.toMap();
            stored.insert(CaisseKeys::createdAt, docdb::FieldValue::serverTimestamp());
            LedgerBatch batch(db, QStringLiteral("test"));
            batch.set(Caisse::transactionDocuments(id, till).doc(t.id), stored);
            // The totals move in the same batch as the document, so that the session's counters
            // agree with its documents.
            batch.update(Caisse::find(id, till), Map{{CaisseKeys::totalTransactions, docdb::FieldValue::increment(t.amount)},
                                                     {CaisseKeys::nombreTransactions, docdb::FieldValue::increment(qint64(1))}});
            await(batch.commit(LedgerCommitter(world.guard())));
        }
        for (const Tx& t : documents) {
            LedgerBatch batch(db, QStringLiteral("test"));
            // A failed assertion here only leaves store; the calling test carries on.
            ASSERT_TRUE(Caisse::queueTransactionInBatch(t.amount, batch, t.id, "Vente", id, at(t.minute), till));
            await(batch.commit(LedgerCommitter(world.guard())));
        }
    }
    // What the transactions' own documents hold, read directly.
    qint64 documentsSum() {
        // Added up from the documents themselves, as an independent check on the running total in
        // the session document.
        qint64 sum = 0;
        const docdb::QuerySnapshot snap = await(Caisse::transactionDocuments(id, till).get());
        for (const auto& doc : snap.docs()) sum += doc.data().value("amount").toInt();
        return sum;
    }
};

TEST_P(CaisseTransactionsTest, BothFormsReadAsOneListInTheOrderAdded) {
    for (const FormCase& c : formCases()) {
        SCOPED_TRACE(c.name);
        // All the cases use one session id, and setting the session again leaves its transaction
        // documents in place, so those of the previous case are removed first.
        const docdb::QuerySnapshot earlier = await(Caisse::transactionDocuments(id, till).get());
        for (const auto& doc : earlier.docs()) await(db.doc(doc.path()).remove());
        store(c.inArray, c.documents, c.formerDocuments);
        const std::optional<Caisse> read = await(Caisse::read(id, till));
        ASSERT_TRUE(read);
        QStringList ids;
        for (const PosTransaction& t : read->transactions) ids << t.transactionId;
        QStringList want;
        for (const char* w : c.wantIds) want << QString::fromLatin1(w);
        EXPECT_EQ(ids, want);
        // The count follows the merged list, so a transaction present in both forms counts once
        // here too.
        EXPECT_EQ(read->transactionCount(), qint64(want.size()));
        EXPECT_EQ(read->expectedBalance(), 1000 + c.wantTotal);
        // The session document alone (a till's watch) gives the same balance when no
        // transaction is in both forms.
        if (std::string(c.name) != "BothWithOverlap")
            EXPECT_EQ(Caisse::fromJson(id, await(Caisse::find(id, till).get()).data(), world.clock).expectedBalance(), 1000 + c.wantTotal);
    }
}

TEST_P(CaisseTransactionsTest, TheCloseSummaryAndTheHistoryCountWhatTheDocumentsHold) {
    // One transaction is in the array and three have documents, which hold 1200 - 300 + 4000 =
    // 4900.
    store({{"a", 500, 0}}, {{"b", 1200, 5}, {"c", -300, 7}, {"d", 4000, 9}});
    const Map stored = await(Caisse::find(id, till).get()).data();
    // The stored counters cover the documents only, a total of 4900 for 3 transactions. The
    // array's 500 is added on reading: 1000 + 500 + 4900 = 6400.
    EXPECT_EQ(stored.value(CaisseKeys::totalTransactions).toInt(), documentsSum());
    EXPECT_EQ(stored.value(CaisseKeys::nombreTransactions).toInt(), 3);
    EXPECT_EQ(Caisse::sumCaisseBalance(stored, id, world.clock), 1000 + 500 + documentsSum());

    // The close summary must not depend on how the session was loaded. With its documents read or
    // with only the stored counters, it shows 5400 in transactions and proposes 6400 as the
    // closing amount.
    for (const bool read : {false, true}) {
        SCOPED_TRACE(read ? "read" : "from the session document");
        const Caisse s = read ? *await(Caisse::read(id, till)) : Caisse::fromJson(id, stored, world.clock);
        CloseCaisseModalState close(s, shop, {}, till);
        EXPECT_EQ(close.transactionsTotal(), 500 + documentsSum());
        EXPECT_EQ(close.closingAmount(), std::optional<qint64>(1000 + 500 + documentsSum()));
        EXPECT_EQ(s.transactionCount(), 4);
    }

    HistoriqueCaisseState history(shop, till);
    // The selected session comes from the session document alone, so its list lacks the three
    // documents until they have been read. The wait on documentsRead has to come before the count.
    history.select(Caisse::fromJson(id, stored, world.clock));
    ASSERT_TRUE(waitUntil(world.clock, 100, [&] { return history.selected()->documentsRead; }, "the session's transactions read"));
    EXPECT_EQ(history.selected()->transactions.size(), 4u);
}

TEST_P(CaisseTransactionsTest, RemovingATransactionDocumentTakesTheTotalsDownWithIt) {
    store({{"a", 500, 0}}, {{"b", 1200, 5}, {"c", -300, 7}});
    const Caisse before = *await(Caisse::read(id, till));
    // The array's transaction is listed first, which puts b at index 1.
    const PosTransaction b = before.transactions[1];
    ASSERT_EQ(b.transactionId, QStringLiteral("b"));
    await(before.removeTransaction(b, till));
    // A transaction that no longer matches what is stored is left alone.
    await(before.removeTransaction(PosTransaction{"c", 999, "Vente", at(7)}, till));

    const Caisse after = *await(Caisse::read(id, till));
    ASSERT_EQ(after.transactions.size(), 2u);
    // Only the 1200 of b is gone. c stays because the amount 999 did not match its stored -300.
    EXPECT_EQ(after.expectedBalance(), 1000 + 500 - 300);
    const Map stored = await(Caisse::find(id, till).get()).data();
    EXPECT_EQ(stored.value(CaisseKeys::totalTransactions).toInt(), documentsSum());
    // The counter goes from 2 to 1, for c; a is in the array and was never part of it.
    EXPECT_EQ(stored.value(CaisseKeys::nombreTransactions).toInt(), 1);
}

// Runs the whole suite once for each engine that testEngines returns, so both stored forms are
// checked on each of them.
INSTANTIATE_TEST_SUITE_P(Engines, CaisseTransactionsTest, ::testing::ValuesIn(testEngines()), engineName);

}  // namespace
