/*
 * Checks how snapshot and change listeners behave: when the first call comes, which writes reach
 * which listener, what changes and indexes a snapshot carries, and how a listener ends. The tests
 * share one pattern: register callbacks that record into local containers, write through the
 * fixture, call drain() so that pending calls are delivered, then compare what was recorded. The
 * randomised tests go further and replay the reported changes on a plain list or set, which must
 * then equal the query's own result.
 */
#include "local_client_fixture.h"

#include <QRandomGenerator>

#include <algorithm>

using namespace docdb;

namespace {

class LocalClientListenTest : public LocalClientTest {
protected:
    struct Seen {
        std::vector<QuerySnapshot> snaps;
        std::vector<QString> errors;
    };

    // Both lambdas keep a reference to seen, which must therefore outlive the registration. Errors
    // are reduced to their code, since the tests compare nothing else.
    ListenerRegistration listen(const Query& q, Seen& seen, MetadataChanges m = MetadataChanges::Exclude) {
        return q.addSnapshotListener([&seen](const QuerySnapshot& s) { seen.snaps.push_back(s); },
                                     [&seen](const Error& e) { seen.errors.push_back(e.code()); }, m);
    }

    static std::vector<QString> idsOf(const QuerySnapshot& s) {
        std::vector<QString> out;
        for (const auto& d : s.docs()) out.push_back(d.id());
        return out;
    }
    // "+id@new", "-id@old", "~id@old>new"
    static std::vector<QString> changesOf(const QuerySnapshot& s) {
        // The order of the changes is kept because the indexes depend on it: each one refers to
        // the list as the earlier changes of the same snapshot have left it. Added has only a new
        // place and Removed only an old one.
        std::vector<QString> out;
        for (const auto& c : s.docChanges()) {
            switch (c.type) {
            case DocumentChange::Type::Added: out.push_back(QStringLiteral("+%1@%2").arg(c.document.id()).arg(c.newIndex)); break;
            case DocumentChange::Type::Removed: out.push_back(QStringLiteral("-%1@%2").arg(c.document.id()).arg(c.oldIndex)); break;
            case DocumentChange::Type::Modified:
                out.push_back(QStringLiteral("~%1@%2>%3").arg(c.document.id()).arg(c.oldIndex).arg(c.newIndex));
                break;
            }
        }
        return out;
    }
};

}  // namespace

TEST_P(LocalClientListenTest, DocumentListenerStartsFromLocalStateAndFollowsWrites) {
    std::vector<DocumentSnapshot> seen;
    auto reg = db.doc("produits/p1").addSnapshotListener([&](const DocumentSnapshot& s) { seen.push_back(s); });
    EXPECT_TRUE(seen.empty()) << "never called from inside the registration";
    drain();
    ASSERT_EQ(seen.size(), 1u);
    // A missing document still gives a first snapshot, with exists() false, so the listener knows
    // its starting state.
    EXPECT_FALSE(seen[0].exists());
    set("produits/p1", Map{{"n", 1}});
    set("produits/other", Map{{"n", 1}});
    drain();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].get("n"), Value(1));
    set("produits/p1", Map{{"n", 1}});  // unchanged data: nothing to tell
    drain();
    EXPECT_EQ(seen.size(), 2u);
    await(db.doc("produits/p1").remove());
    drain();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FALSE(seen[2].exists());
    reg.remove();
    set("produits/p1", Map{{"n", 2}});
    drain();
    EXPECT_EQ(seen.size(), 3u);
}

TEST_P(LocalClientListenTest, QuerySnapshotsCarryChangesWithIndexes) {
    set("produits/a", Map{{"b", "B1"}, {"prix", 10}});
    set("produits/c", Map{{"b", "B1"}, {"prix", 30}});
    set("produits/x", Map{{"b", "B2"}, {"prix", 20}});
    Seen seen;
    auto reg = listen(db.collection("produits").whereEqualTo("b", "B1").orderBy("prix"), seen);
    drain();
    ASSERT_EQ(seen.snaps.size(), 1u);
    EXPECT_EQ(changesOf(seen.snaps[0]), (std::vector<QString>{"+a@0", "+c@1"}));

    set("produits/x", Map{{"b", "B1"}, {"prix", 20}});  // enters in the middle
    drain();
    ASSERT_EQ(seen.snaps.size(), 2u);
    EXPECT_EQ(idsOf(seen.snaps[1]), (std::vector<QString>{"a", "x", "c"}));
    // With prix 20, x falls between a at 10 and c at 30, so only x is reported, at index 1; c
    // shifts without a change of its own.
    EXPECT_EQ(changesOf(seen.snaps[1]), (std::vector<QString>{"+x@1"}));

    update("produits/a", Map{{"prix", 40}});  // moves to the end
    drain();
    ASSERT_EQ(seen.snaps.size(), 3u);
    // The old index is 0 in a, x, c. The new one is counted after a has been taken out: x, c has
    // two entries, so a at 40 goes in at 2.
    EXPECT_EQ(changesOf(seen.snaps[2]), (std::vector<QString>{"~a@0>2"}));

    update("produits/c", Map{{"b", "B3"}});  // leaves
    drain();
    ASSERT_EQ(seen.snaps.size(), 4u);
    EXPECT_EQ(changesOf(seen.snaps[3]), (std::vector<QString>{"-c@1"}));
    EXPECT_EQ(idsOf(seen.snaps[3]), (std::vector<QString>{"x", "a"}));

    set("produits/z", Map{{"b", "B2"}, {"prix", 1}});  // other shop: no call
    drain();
    EXPECT_EQ(seen.snaps.size(), 4u);
    reg.remove();
}

TEST_P(LocalClientListenTest, LimitedQueryListenerSeesDocumentsPushedOut) {
    for (int i = 1; i <= 3; ++i) set(QStringLiteral("v/d%1").arg(i), Map{{"n", i}});
    Seen seen;
    auto reg = listen(db.collection("v").orderBy("n").limit(2), seen);
    drain();
    set("v/d0", Map{{"n", 0}});
    drain();
    ASSERT_EQ(seen.snaps.size(), 2u);
    // The window held d1 and d2. With d0 at 0 in front it holds d0 and d1, so d2 is removed from
    // index 1 first and d0 is then inserted at 0, although d2 itself was not written.
    EXPECT_EQ(changesOf(seen.snaps[1]), (std::vector<QString>{"-d2@1", "+d0@0"}));
    reg.remove();
}

TEST_P(LocalClientListenTest, OnlyTouchedListenersAreRecomputed) {
    // 200 listeners on 200 shops; one write reaches the one listener of its shop.
    std::vector<int> calls(200, 0);
    std::vector<ListenerRegistration> regs;
    // i is captured by value because each callback runs after its loop turn is over; calls is
    // captured by reference and shared.
    for (int i = 0; i < 200; ++i)
        regs.push_back(db.collection("produits").whereEqualTo("boutique", QStringLiteral("B%1").arg(i))
                           .addSnapshotListener([&calls, i](const QuerySnapshot&) { ++calls[size_t(i)]; }));
    drain();
    for (int c : calls) ASSERT_EQ(c, 1);
    set("produits/p", Map{{"boutique", "B7"}});
    drain();
    EXPECT_EQ(calls[7], 2);
    // Moving it between shops touches both, and only them.
    update("produits/p", Map{{"boutique", "B9"}});
    drain();
    // Shop B7 counts its first snapshot, the arrival of p and its departure; B9 counts its first
    // snapshot and the arrival.
    EXPECT_EQ(calls[7], 3);
    EXPECT_EQ(calls[9], 2);
    int total = 0;
    for (int c : calls) total += c;
    EXPECT_EQ(total, 200 + 3);
    for (auto& r : regs) r.remove();
    EXPECT_EQ(client->listenerCount(), 0);
}

TEST_P(LocalClientListenTest, RemovedListenerIsNeverCalledEvenWhenAlreadyQueued) {
    int calls = 0;
    auto reg = db.collection("c").addSnapshotListener([&](const QuerySnapshot&) { ++calls; });
    reg.remove();  // the first call is queued but must not come
    set("c/a", Map{{"n", 1}});
    drain();
    EXPECT_EQ(calls, 0);

    // A listener that removes another one from its callback.
    ListenerRegistration second;
    int secondCalls = 0;
    // The callback refers to second before it is assigned. That works because no callback runs
    // until drain(), when second holds its registration. The test also relies on first being
    // called before second: its removal must cancel a call already waiting.
    auto first = db.doc("c/a").addSnapshotListener([&](const DocumentSnapshot&) { second.remove(); });
    second = db.doc("c/a").addSnapshotListener([&](const DocumentSnapshot&) { ++secondCalls; });
    drain();
    EXPECT_EQ(secondCalls, 0);
    first.remove();
}

TEST_P(LocalClientListenTest, InvalidQueryGoesToTheErrorCallback) {
    Seen seen;
    // Inequalities on two fields need a composite index.
    auto reg = listen(db.collection("c").whereGreaterThan("a", 1).whereLessThan("b", 2), seen);
    EXPECT_TRUE(seen.errors.empty());
    drain();
    EXPECT_EQ(seen.errors, std::vector<QString>{Code::FailedPrecondition});
    EXPECT_TRUE(seen.snaps.empty());
    std::vector<QString> docErrors;
    // A path of one segment names a collection, not a document. The returned registration is
    // dropped, and the error still arrives.
    db.doc("c").addSnapshotListener([](const DocumentSnapshot&) {}, [&](const Error& e) { docErrors.push_back(e.code()); });
    drain();
    EXPECT_EQ(docErrors, std::vector<QString>{Code::InvalidArgument});
    // Neither listener was removed by hand: one that ends in an error no longer counts.
    EXPECT_EQ(client->listenerCount(), 0);
}

TEST_P(LocalClientListenTest, MetadataChangesAreDeliveredOnlyWhenAskedFor) {
    set("c/a", Map{{"n", 1}});
    Seen with, without;
    auto r1 = listen(db.collection("c"), with, MetadataChanges::Include);
    auto r2 = listen(db.collection("c"), without, MetadataChanges::Exclude);
    std::vector<bool> docFromCache;
    auto r3 = db.doc("c/a").addSnapshotListener(
        [&](const DocumentSnapshot& s) { docFromCache.push_back(s.metadata().fromCache); }, {},
        MetadataChanges::Include);
    drain();
    await(db.disableNetwork());
    drain();
    await(db.enableNetwork());
    drain();
    ASSERT_EQ(with.snaps.size(), 3u);
    EXPECT_TRUE(with.snaps[1].metadata().fromCache);
    // Going offline changes no document: the snapshot comes for its fromCache flag alone and its
    // change list is empty.
    EXPECT_TRUE(with.snaps[1].docChanges().empty());
    EXPECT_FALSE(with.snaps[2].metadata().fromCache);
    EXPECT_EQ(without.snaps.size(), 1u);
    EXPECT_EQ(docFromCache, (std::vector<bool>{false, true, false}));
    r1.remove();
    r2.remove();
    r3.remove();
}

TEST_P(LocalClientListenTest, CollectionGroupListenerSeesSubcollections) {
    Seen seen;
    auto reg = listen(db.collectionGroup("cles_digitales"), seen);
    drain();
    set("produits/p1/cles_digitales/k1", Map{{"code", "A"}});
    set("produits/p1", Map{{"code", "A"}});
    drain();
    ASSERT_EQ(seen.snaps.size(), 2u);
    EXPECT_EQ(seen.snaps[1].docs().at(0).path(), "produits/p1/cles_digitales/k1");
    reg.remove();
}

TEST_P(LocalClientListenTest, ListenerCallbackMayWrite) {
    int calls = 0;
    auto reg = db.doc("c/a").addSnapshotListener([&](const DocumentSnapshot& s) {
        ++calls;
        // Each call that sees n below 3 writes again, which brings on the next call; the bound
        // ends the chain. The calls see 1, 2 and 3, hence the count of 3 below.
        if (s.exists() && s.get("n").toInt() < 3) await(db.doc("c/a").update(Map{{"n", FieldValue::increment(1)}}));
    });
    set("c/a", Map{{"n", 1}});
    for (int i = 0; i < 5; ++i) drain();
    EXPECT_EQ(get("c/a").get("n"), Value(3));
    EXPECT_EQ(calls, 3);
    reg.remove();
}

TEST_P(LocalClientListenTest, ApplyingDocChangesInTurnRebuildsEachSnapshot) {
    QRandomGenerator rng(7);
    Seen seen;
    // Twelve possible ids against a limit of 6, and n from 0 to 9 against n > 2, make documents
    // enter, leave, move and get pushed out.
    auto reg = listen(db.collection("r").whereGreaterThan("n", 2).orderBy("n", true).limit(6), seen);
    drain();
    std::vector<QString> shown;
    size_t checked = 0;
    for (int round = 0; round < 60; ++round) {
        const QString path = QStringLiteral("r/d%1").arg(rng.bounded(12));
        if (rng.bounded(5) == 0) await(db.doc(path).remove());
        else set(path, Map{{"n", int(rng.bounded(10))}});
        if (round % 3 == 0) drain();
        // checked runs on across rounds, so each snapshot is replayed once and in order of
        // arrival.
        for (; checked < seen.snaps.size(); ++checked) {
            for (const auto& c : seen.snaps[checked].docChanges()) {
                // Erase first, then insert: a Modified change does both, and its newIndex counts
                // positions after the document has been taken out. For x, y, z a change 0>2 gives
                // y, z and then y, z, x. Inserting first would put it one place short.
                if (c.type != DocumentChange::Type::Added) {
                    ASSERT_EQ(shown.at(size_t(c.oldIndex)), c.document.id());
                    shown.erase(shown.begin() + c.oldIndex);
                }
                if (c.type != DocumentChange::Type::Removed) shown.insert(shown.begin() + c.newIndex, c.document.id());
            }
            ASSERT_EQ(shown, idsOf(seen.snaps[checked])) << "snapshot " << checked;
        }
    }
    EXPECT_GT(checked, 5u);
    reg.remove();
}

// Without a limit only the touched documents are looked at: the changes must still rebuild each
// snapshot, ordered by a field or by the document alone.
TEST_P(LocalClientListenTest, UnlimitedQueriesRebuildEachSnapshotFromTheirChanges) {
    const std::vector<Query> queries{db.collection("u").whereGreaterThan("n", 2).orderBy("n", true),
                                     db.collection("u").whereEqualTo("g", 1)};
    for (size_t qi = 0; qi < queries.size(); ++qi) {
        QRandomGenerator rng(11 + quint32(qi));
        Seen seen;
        auto reg = listen(queries[qi], seen);
        drain();
        std::vector<QString> shown;
        size_t checked = 0;
        for (int round = 0; round < 60; ++round) {
            const QString path = QStringLiteral("u/d%1").arg(rng.bounded(12));
            if (rng.bounded(5) == 0) await(db.doc(path).remove());
            else set(path, Map{{"n", int(rng.bounded(10))}, {"g", int(rng.bounded(2))}});
            if (round % 3 == 0) drain();
            for (; checked < seen.snaps.size(); ++checked) {
                for (const auto& c : seen.snaps[checked].docChanges()) {
                    if (c.type != DocumentChange::Type::Added) {
                        ASSERT_EQ(shown.at(size_t(c.oldIndex)), c.document.id()) << qi;
                        shown.erase(shown.begin() + c.oldIndex);
                    }
                    if (c.type != DocumentChange::Type::Removed) shown.insert(shown.begin() + c.newIndex, c.document.id());
                }
                ASSERT_EQ(shown, idsOf(seen.snaps[checked])) << "query " << qi << " snapshot " << checked;
            }
        }
        EXPECT_GT(checked, 5u);
        // The listener has to go before seen leaves scope at the end of the turn, and before the
        // clean-up so that its removals are not recorded.
        reg.remove();
        for (int i = 0; i < 12; ++i) await(db.doc(QStringLiteral("u/d%1").arg(i)).remove());
        drain();
    }
}

TEST_P(LocalClientListenTest, AChangeListenerTellsOnlyWhatCameChangedOrLeft) {
    set("c/a", Map{{"g", 1}, {"n", 1}});
    set("c/b", Map{{"g", 2}, {"n", 1}});
    Seen seen;
    // Registered directly, since listen() uses addSnapshotListener. This kind gives no first
    // snapshot and leaves docs() empty: only docChanges() carries anything.
    auto reg = db.collection("c").whereEqualTo("g", 1).addChangeListener(
        [&seen](const QuerySnapshot& s) { seen.snaps.push_back(s); }, [&seen](const Error& e) { seen.errors.push_back(e.code()); });
    drain();
    EXPECT_TRUE(seen.snaps.empty()) << "nothing at registration";
    set("c/a", Map{{"g", 1}, {"n", 2}});  // changed within
    set("c/b", Map{{"g", 1}, {"n", 1}});  // came in
    set("c/x", Map{{"g", 2}});            // never in
    drain();
    // What came, changed or left since the last look, whatever the number of calls it took (a
    // device hears its own write, then the server's answer); positions are not promised.
    size_t looked = 0;
    // Collects the kind and id of each change not yet looked at and moves looked forward. A set
    // makes repeats harmless: two ~a count as one.
    const auto kindsSince = [&]() {
        QSet<QString> out;
        for (; looked < seen.snaps.size(); ++looked) {
            EXPECT_TRUE(seen.snaps[looked].docs().empty());
            for (const auto& c : seen.snaps[looked].docChanges())
                out.insert((c.type == DocumentChange::Type::Added ? "+" : c.type == DocumentChange::Type::Removed ? "-" : "~") +
                           c.document.id());
        }
        return out;
    };
    EXPECT_EQ(kindsSince(), (QSet<QString>{"+b", "~a"}));
    set("c/a", Map{{"g", 2}});  // left
    await(db.doc("c/b").remove());
    set("c/x", Map{{"g", 2}, {"n", 5}});
    drain();
    // Leaving the filter and being deleted are both told as Removed. x is written again with g 2
    // and is not mentioned.
    EXPECT_EQ(kindsSince(), (QSet<QString>{"-a", "-b"}));
    // A tally kept from the changes alone follows the query.
    QRandomGenerator rng(3);
    QSet<QString> tally;
    size_t read = looked;
    for (int round = 0; round < 50; ++round) {
        const QString path = QStringLiteral("c/r%1").arg(rng.bounded(8));
        if (rng.bounded(4) == 0) await(db.doc(path).remove());
        else set(path, Map{{"g", int(rng.bounded(2)) + 1}});
        if (round % 4 == 0) drain();
    }
    // The last drain in the loop comes at round 48, so the write of round 49 still needs this one.
    drain();
    for (; read < seen.snaps.size(); ++read)
        for (const auto& c : seen.snaps[read].docChanges()) {
            if (c.type == DocumentChange::Type::Removed) tally.remove(c.document.id());
            else tally.insert(c.document.id());
        }
    QSet<QString> expected;
    for (const QString& id : ids(db.collection("c").whereEqualTo("g", 1)))
        if (id.startsWith(QLatin1Char('r'))) expected.insert(id);
    EXPECT_EQ(tally, expected);
    EXPECT_TRUE(seen.errors.empty());
}

// googletest runs TEST_P bodies only for an instantiated suite, so without this line none of them
// would run.
DOCDB_ON_EVERY_ENGINE(LocalClientListenTest);
