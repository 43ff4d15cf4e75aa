/*
 * Checks how writes, batches, reads and aggregates behave as the connection to the server comes
 * and goes. Each test scripts the client's answers and usually puts the guard in a connectivity
 * state, then makes a call and moves the clock by hand. Results are looked at only after the clock
 * has moved, since waits end and late answers are noticed through it. The guard, the client and
 * the clock are shared by all steps of a test, so a mode or error set on the client stays in force
 * until it is changed.
 */
#include "guard_fixture.h"
#include "support/scripted_client.h"

#include "docdb/database.h"
#include "docdb/local_client.h"
#include "foundation/connectivity_indicator.h"
#include "foundation/offline_safe.h"

using S = WriteConnectivityState;
using docdb::Map;
using docdb::Value;

// The tests keep their own handle on the client that the database runs on, so changing a mode or
// an error between two calls changes how the next one is answered.
class OfflineSafe : public GuardFixture {
protected:
    void SetUp() override {
        GuardFixture::SetUp();
        client = std::make_shared<ScriptedClient>(clock);
        db = std::make_unique<docdb::Database>(client);
    }
    docdb::DocumentReference produit(const QString& id) { return db->doc(QStringLiteral("produits/") + id); }
    // Writes straight into the client's maps, past the guard, so seeding leaves no pending commit
    // and no write error. With cached false only the server knows the document, which is how a
    // test brings about a cache miss.
    void seed(const QString& path, const Map& data, bool cached = true) {
        client->server[path] = data;
        if (cached) client->cache[path] = data;
    }

    std::shared_ptr<ScriptedClient> client;
    // Declared after the client, so it is destroyed first, while the test still holds its client.
    std::unique_ptr<docdb::Database> db;
};

// ---- single writes ----------------------------------------------------------------------------

TEST_F(OfflineSafe, OfflineGuardedUpdate_ReturnsAtOnceAndCacheReadShowsIt) {
    startGuard(S::offline);
    seed(QStringLiteral("produits/p1"), Map{{"nom", "Riz"}, {"stock", 3}});
    client->commitMode = ScriptedClient::CommitMode::pending;  // the server never answers

    guardedUpdate(guard(), produit("p1"), Map{{"stock", 2}});
    // One pending commit shows that the guard hands the write over even while offline, rather than
    // holding it back.
    EXPECT_EQ(client->pendingCommits(), 1);

    auto read = getDocOfflineSafe(guard(), produit("p1"));
    // The clock has not moved since the call, so the read must be ready without any wait.
    ASSERT_TRUE(read.isReady());
    const auto snap = await(std::move(read));
    // The stock of 2 comes from the write still pending over the seeded 3, and the untouched name
    // shows that the update was laid over the cached document instead of replacing it.
    EXPECT_EQ(snap.get("stock"), Value(2));
    EXPECT_EQ(snap.get("nom"), Value("Riz"));
    EXPECT_EQ(client->serverReads, 0);
}

TEST_F(OfflineSafe, GuardedWrites_AreHandedToTheClientInCallOrder) {
    startGuard(S::online);
    guardedSet(guard(), produit("p1"), Map{{"a", 1}, {"b", 1}});
    // The true asks for a merge: without it this set would drop the field a.
    guardedSet(guard(), produit("p1"), Map{{"b", 2}}, docdb::SetOptions{true, std::nullopt});
    guardedUpdate(guard(), produit("p1"), Map{{"a", 3}});
    const auto added = guardedAdd(guard(), db->collection(QStringLiteral("produits")), Map{{"nom", "Sucre"}});
    guardedDelete(guard(), produit("gone"));
    // The result depends on the order: the first set gives a=1, b=1, the merge makes b=2, the
    // update makes a=3. Were the first set to arrive last, both fields would be back at 1.
    EXPECT_EQ(client->server[QStringLiteral("produits/p1")], (Map{{"a", 3}, {"b", 2}}));
    EXPECT_EQ(added.path().section('/', 0, 0), "produits");
    EXPECT_EQ(added.id().size(), 20);
    EXPECT_EQ(client->server[added.path()], (Map{{"nom", "Sucre"}}));
}

// A refused single write raises nothing, yet is not passed off as saved: the indicator shows it.
TEST_F(OfflineSafe, RefusedGuardedUpdate_RaisesNothingAndTheIndicatorShowsIt) {
    startGuard(S::online);
    seed(QStringLiteral("produits/p1"), Map{{"stock", 3}});
    // Kept pending so that the refusal comes only after the call has returned, when there is no
    // caller left to raise it to.
    client->commitMode = ScriptedClient::CommitMode::pending;
    EXPECT_NO_THROW(guardedUpdate(guard(), produit("p1"), Map{{"stock", 1}}));
    EXPECT_FALSE(guard().lastWriteError());

    client->settlePending(docdb::Error(docdb::Code::PermissionDenied, QStringLiteral("Missing or insufficient permissions.")));
    // Advancing by zero passes no time but lets work already due run; the guard's error is looked
    // at only after that.
    clock.advance(0);
    ASSERT_TRUE(guard().lastWriteError());
    EXPECT_EQ(*guard().lastWriteError(), "[permission-denied] Missing or insufficient permissions.");
    EXPECT_TRUE(currentConnectivityIndicatorLook(guard()).failed());
}

TEST_F(OfflineSafe, ImmediatelyRefusedGuardedSet_RaisesNothingAndIsReported) {
    startGuard(S::online);
    client->commitMode = ScriptedClient::CommitMode::refuse;
    EXPECT_NO_THROW(guardedSet(guard(), produit("p1"), Map{{"a", 1}}));
    clock.advance(0);
    EXPECT_TRUE(currentConnectivityIndicatorLook(guard()).failed());
}

// ---- batches ----------------------------------------------------------------------------------

TEST_F(OfflineSafe, Batch_CommittedInTime_ReturnsYes) {
    // The guard is not started here, so this batch is committed while the state is still checking.
    auto batch = db->batch();
    batch.set(produit("p1"), Map{{"a", 1}});
    auto t = commitBatchOfflineSafe(guard(), std::move(batch), QString());
    clock.advance(0);
    ASSERT_TRUE(t.isReady());
    EXPECT_TRUE(await(std::move(t)));
    EXPECT_FALSE(guard().lastWriteError());
}

TEST_F(OfflineSafe, Batch_PendingAt1200ms_ReturnsYes_LaterFailureShowsItsLabel) {
    startGuard(S::online);
    client->commitMode = ScriptedClient::CommitMode::pending;
    auto batch = db->batch();
    batch.update(produit("p1"), Map{{"stock", 0}});
    auto t = commitBatchOfflineSafe(guard(), std::move(batch), QStringLiteral("saveCommande"));
    // The two steps pin the limit to the millisecond: still waiting at 1199, ready at 1200.
    clock.advance(1199);
    EXPECT_FALSE(t.isReady());
    clock.advance(1);
    ASSERT_TRUE(t.isReady());
    // Yes here means that no refusal came within the wait, not that the server has the batch. That
    // is why a later failure must still reach the indicator.
    EXPECT_TRUE(await(std::move(t)));
    EXPECT_FALSE(guard().lastWriteError());

    client->settlePending(client->refusal);
    clock.advance(0);
    const auto look = currentConnectivityIndicatorLook(guard());
    // The label given with the batch travels through the guard into the look's context and its
    // shown text, so the user can tell which operation failed.
    EXPECT_EQ(look.textKey, "offline_write_failed");
    EXPECT_EQ(look.context, "saveCommande");
    EXPECT_TRUE(look.text().contains("saveCommande"));
    reach->emitConnected();  // the failure look stays after the network returns
    EXPECT_TRUE(currentConnectivityIndicatorLook(guard()).failed());
}

TEST_F(OfflineSafe, Batch_PendingThenAccepted_ReportsNothing) {
    client->commitMode = ScriptedClient::CommitMode::pending;
    auto batch = db->batch();
    batch.set(produit("p1"), Map{{"a", 1}});
    auto t = commitBatchOfflineSafe(guard(), std::move(batch), QString());
    clock.advance(1200);
    EXPECT_TRUE(await(std::move(t)));
    // Settling with no error stands for the server accepting the batch after the caller has
    // already been told yes.
    client->settlePending(std::nullopt);
    clock.advance(0);
    EXPECT_FALSE(guard().lastWriteError());
}

// After one batch outlasted its wait, the next ones return at once until the server answers:
// a confirmed write, or the network coming back.
TEST_F(OfflineSafe, Batch_AfterOneTimedOut_LaterBatchesDoNotWaitUntilTheServerAnswers) {
    startGuard(S::online);
    client->commitMode = ScriptedClient::CommitMode::pending;
    // Each call writes its own document and leaves one more commit pending, as long as the
    // client's mode is pending.
    auto pendingBatch = [&](int i) {
        auto batch = db->batch();
        batch.set(produit(QString::number(i)), Map{{"i", i}});
        return commitBatchOfflineSafe(guard(), std::move(batch), QStringLiteral("saveCommande"));
    };
    auto first = pendingBatch(0);
    // Only this first batch is given the full wait; running it out is what marks the server as
    // away.
    clock.advance(offline_safe::kBatchWaitMs);
    ASSERT_TRUE(first.isReady());
    EXPECT_TRUE(guard().isServerAway());
    for (int i = 1; i <= 3; ++i) {
        auto next = pendingBatch(i);
        // No time passes here, so a ready task can't be explained by the 1200 ms having run out.
        clock.advance(0);
        ASSERT_TRUE(next.isReady()) << "sale " << i << " waited for an absent server";
        EXPECT_TRUE(await(std::move(next)));
    }
    // A batch the client refuses at once is still told to the caller.
    client->commitMode = ScriptedClient::CommitMode::refuse;
    auto refused = pendingBatch(9);
    clock.advance(0);
    ASSERT_TRUE(refused.isReady());
    EXPECT_FALSE(await(std::move(refused)));

    struct Answer {
        const char* name;
        std::function<void()> comes;
    };
    // The order matters: the first answer needs commits still queued, and batches 0 to 3 are
    // pending at that point.
    const std::vector<Answer> answers = {
        {"a queued write confirmed", [&] { client->settlePending(std::nullopt); }},
        {"the network back", [&] { reach->emitConnected(); }},
    };
    for (const auto& a : answers) {
        // Puts the guard back in the away state for each round, so that each answer is shown to
        // clear it by itself.
        guard().reportServerAway();
        a.comes();
        clock.advance(0);
        EXPECT_FALSE(guard().isServerAway()) << a.name;
        // The mode is still refuse from the batch above in the first round, and a refused batch
        // would be ready at once, hiding whether the wait is back.
        client->commitMode = ScriptedClient::CommitMode::pending;
        auto waits = pendingBatch(10);
        clock.advance(0);
        EXPECT_FALSE(waits.isReady()) << a.name << ": the server is asked again";
        // Runs the wait out so that this round's batch is finished before the next answer is
        // tried.
        clock.advance(offline_safe::kBatchWaitMs);
        ASSERT_TRUE(waits.isReady()) << a.name;
    }
    // Answers the commits left over from the rounds, so that none is still pending when the
    // fixture is torn down.
    client->settlePending(std::nullopt);
    clock.advance(0);
}

TEST_F(OfflineSafe, Batch_FailingAtOnce_ReturnsNoAndSetsTheError) {
    struct Case {
        const char* name;
        QString label;
        bool tooBig;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"refused, labelled", QStringLiteral("caisse.closeSession"), false, QStringLiteral("caisse.closeSession")},
        {"refused, no label", QString(), false, QStringLiteral("[permission-denied] Missing or insufficient permissions.")},
        {"invalid batch", QString(), true, QString()},
    };
    for (const auto& c : cases) {
        // Clears the error of the case before, which could otherwise satisfy the check below.
        guard().reset();
        // The oversized batch runs with a client that would accept it, so its failure can only
        // come from its size of 501 writes.
        client->commitMode = c.tooBig ? ScriptedClient::CommitMode::apply : ScriptedClient::CommitMode::refuse;
        auto batch = db->batch();
        for (int i = 0; i < (c.tooBig ? 501 : 1); ++i) batch.set(produit(QString::number(i)), Map{{"i", i}});
        auto t = commitBatchOfflineSafe(guard(), std::move(batch), c.label);
        clock.advance(0);
        ASSERT_TRUE(t.isReady()) << c.name;
        EXPECT_FALSE(await(std::move(t))) << c.name;
        ASSERT_TRUE(guard().lastWriteError()) << c.name;
        // A label replaces the code and message in the stored error; without one they are stored
        // as they came. For the invalid batch only the code in front is compared, so its expected
        // text is left empty.
        if (c.tooBig) EXPECT_TRUE(guard().lastWriteError()->startsWith("[invalid-argument]")) << c.name;
        else EXPECT_EQ(*guard().lastWriteError(), c.expected) << c.name;
    }
}

// ---- reads ------------------------------------------------------------------------------------

TEST_F(OfflineSafe, OfflineUncachedDocument_LocalViewGivesAMissingDocument) {
    startGuard(S::offline);
    seed(QStringLiteral("produits/p9"), Map{{"a", 1}}, /*cached=*/false);
    // One millisecond inside the 800 ms that the local view is given to answer.
    client->listenerDelayMs = 799;
    auto t = getDocOfflineSafe(guard(), produit("p9"));
    clock.advance(799);
    ASSERT_TRUE(t.isReady());
    const auto snap = await(std::move(t));
    // The server does have p9, yet the answer is a missing document: offline, the local view knows
    // only what this device has seen. Callers can't take it as proof that the document doesn't
    // exist.
    EXPECT_FALSE(snap.exists());
    EXPECT_EQ(client->listenersRemoved, 1);
}

TEST_F(OfflineSafe, OfflineUncachedQuery_NoSnapshotWithin800ms_TimesOut) {
    startGuard(S::offline);
    // One millisecond too late for the 800 ms limit, so the wait must end in a timeout rather than
    // an empty result.
    client->listenerDelayMs = 801;
    auto t = getQueryOfflineSafe(guard(), db->collection(QStringLiteral("produits")));
    clock.advance(799);
    EXPECT_FALSE(t.isReady());
    clock.advance(1);
    ASSERT_TRUE(t.isReady());
    EXPECT_THROW(await(std::move(t)), TimeoutError);
    // The listener has to be taken off on the timeout path as well, or it would outlive the read.
    EXPECT_EQ(client->listenersRemoved, 1);
    clock.advance(10);  // the snapshot arriving late goes nowhere
}

TEST_F(OfflineSafe, OfflineQuery_CachedCollection_ReturnsTheCacheWithoutTheServer) {
    startGuard(S::offline);
    seed(QStringLiteral("produits/p1"), Map{{"a", 1}});
    // The query is answered from the cache because the collection itself is marked as cached, in
    // addition to the seeded document.
    client->cachedCollections.insert(QStringLiteral("produits"));
    const auto snap = await(getQueryOfflineSafe(guard(), db->collection(QStringLiteral("produits"))));
    EXPECT_EQ(snap.size(), 1);
    EXPECT_TRUE(snap.metadata().fromCache);
    EXPECT_EQ(client->serverReads, 0);
}

TEST_F(OfflineSafe, PermissionDenied_RaisedOnAQuery_FallsBackToTheCacheOnADocument) {
    // Both states must agree: while checking, too, the query meets the server's refusal instead of
    // quietly giving cached data.
    for (S state : {S::online, S::checking}) {
        guard().reset();
        if (state == S::online) startGuard(S::online);
        seed(QStringLiteral("produits/p1"), Map{{"a", 1}});
        // A cached result is at hand, so the raised error shows that a refusal on a query is not
        // covered up by the cache.
        client->cachedCollections.insert(QStringLiteral("produits"));
        client->serverReadError = docdb::Error(docdb::Code::PermissionDenied, QStringLiteral("denied"));

        try {
            await(getQueryOfflineSafe(guard(), db->collection(QStringLiteral("produits"))));
            ADD_FAILURE() << "the query should raise";
        } catch (const docdb::Error& e) {
            EXPECT_EQ(e.code(), docdb::Code::PermissionDenied);
        }
        const auto doc = await(getDocOfflineSafe(guard(), produit("p1")));
        EXPECT_TRUE(doc.exists());
        EXPECT_TRUE(doc.metadata().fromCache);
    }
}

TEST_F(OfflineSafe, OnlineServerFailure_FallsBackToCacheThenLocalView) {
    startGuard(S::online);
    client->serverReadError = docdb::Error(docdb::Code::Unavailable, QStringLiteral("down"));
    seed(QStringLiteral("produits/p1"), Map{{"a", 1}});
    EXPECT_TRUE(await(getDocOfflineSafe(guard(), produit("p1"))).exists());

    // Neither the server nor the cache has this document, so the read goes on to the local view,
    // which answers after the listener's delay.
    auto t = getDocOfflineSafe(guard(), produit("never-seen"));
    clock.advance(client->listenerDelayMs);
    ASSERT_TRUE(t.isReady());
    EXPECT_FALSE(await(std::move(t)).exists());
}

TEST_F(OfflineSafe, DocumentsReadTogether_FallBackOneByOneAsEachWouldAlone) {
    seed(QStringLiteral("produits/p1"), Map{{"a", 1}});
    seed(QStringLiteral("produits/p2"), Map{{"a", 2}}, /*cached=*/false);

    startGuard(S::online);
    // Asked for as p2 then p1, against their natural order, to show that results come back in the
    // order of the request.
    const auto online = await(getDocsOfflineSafe(guard(), {produit("p2"), produit("p1")}));
    ASSERT_EQ(online.size(), 2u);
    EXPECT_EQ(online[0].get("a"), Value(2));
    EXPECT_EQ(online[1].get("a"), Value(1));
    EXPECT_EQ(client->cacheReads, 0);

    // Offline the read together misses p2 in the cache: p1 comes from the cache, p2 from the
    // local view, which has never seen it.
    guard().reset();
    startGuard(S::offline);
    // The online read has already counted on the client, and resetting the guard doesn't touch
    // that counter, so the check below compares with this value instead of zero.
    const int serverReads = client->serverReads;
    auto t = getDocsOfflineSafe(guard(), {produit("p1"), produit("p2")});
    clock.advance(client->listenerDelayMs);
    ASSERT_TRUE(t.isReady());
    const auto offline = await(std::move(t));
    ASSERT_EQ(offline.size(), 2u);
    EXPECT_EQ(offline[0].get("a"), Value(1));
    EXPECT_TRUE(offline[0].metadata().fromCache);
    EXPECT_FALSE(offline[1].exists());
    EXPECT_EQ(client->serverReads, serverReads);

    // p1 is in the cache, but an error that is no cache miss ends the whole read instead of moving
    // that document on to the local view.
    client->cacheReadError = docdb::Error(docdb::Code::Internal, QStringLiteral("cache corrupted"));
    EXPECT_THROW(await(getDocsOfflineSafe(guard(), {produit("p1")})), docdb::Error);
}

TEST_F(OfflineSafe, CachePathErrorThatIsNoCacheMiss_GoesToTheCaller) {
    startGuard(S::offline);
    client->cacheReadError = docdb::Error(docdb::Code::Internal, QStringLiteral("cache corrupted"));
    EXPECT_THROW(await(getDocOfflineSafe(guard(), produit("p1"))), docdb::Error);
    // No listener started: the local view is tried after a cache miss only, so a broken cache is
    // not disguised as a missing document.
    EXPECT_EQ(client->listenersStarted, 0);
}

TEST(OfflineSafeCacheMiss, Recognition) {
    struct Case {
        std::exception_ptr error;
        bool miss;
    };
    // An error counts as a miss by its type, by its code, or by a message saying that the read
    // from the cache failed. The same Internal code without that message is no miss, as the cache
    // error tests above rely on, and neither is a null error.
    const std::vector<Case> cases = {
        {std::make_exception_ptr(TimeoutError(QStringLiteral("late"))), true},
        {std::make_exception_ptr(docdb::Error(docdb::Code::Unavailable, QStringLiteral("x"))), true},
        {std::make_exception_ptr(docdb::Error(docdb::Code::DeadlineExceeded, QStringLiteral("x"))), true},
        {std::make_exception_ptr(docdb::Error(docdb::Code::Internal, QStringLiteral("Failed to get documents from cache. ..."))), true},
        {std::make_exception_ptr(std::runtime_error("Failed to get document from cache")), true},
        {std::make_exception_ptr(docdb::Error(docdb::Code::PermissionDenied, QStringLiteral("x"))), false},
        {std::make_exception_ptr(std::runtime_error("Failed to get document")), false},
        {nullptr, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(isFirestoreCacheMiss(cases[i].error), cases[i].miss) << i;
}

// ---- read options and aggregates --------------------------------------------------------------

TEST_F(OfflineSafe, ReadOptionsAndAggregateGate_FollowTheGuard) {
    EXPECT_EQ(firestoreReadOptions(guard()), docdb::Source::Cache);  // checking
    EXPECT_FALSE(canUseFirestoreAggregates(guard(), *db));
    startGuard(S::online);
    EXPECT_EQ(firestoreReadOptions(guard()), docdb::Source::Default);
    EXPECT_TRUE(canUseFirestoreAggregates(guard(), *db));
    // Being online doesn't help here: sums depend on the database alone, which is why this getter
    // takes no guard.
    EXPECT_FALSE(canUseFirestoreSumAggregates(*db));
}

TEST_F(OfflineSafe, Aggregate_AbsentUnlessOnlineAndNoSumsAndNoFailure) {
    seed(QStringLiteral("produits/p1"), Map{});
    seed(QStringLiteral("produits/p2"), Map{});
    const auto count = [&](bool sums) {
        std::vector<docdb::AggregateField> fields;
        fields.push_back(docdb::AggregateField{});
        return await(getFirestoreAggregateOnline(guard(), db->collection(QStringLiteral("produits")), fields, sums));
    };
    EXPECT_FALSE(count(false));  // checking
    startGuard(S::online);
    // Stops the test if there is no result, since the next line dereferences one.
    ASSERT_TRUE(count(false));
    EXPECT_EQ(count(false)->count(), 2);
    // The fields still hold just a count; asking for sums is enough to get nothing from this
    // client.
    EXPECT_FALSE(count(true));
    // A failing aggregate gives an absent result instead of raising, so callers need only one
    // check for every reason it is unavailable.
    client->aggregateError = docdb::Error(docdb::Code::FailedPrecondition, QStringLiteral("index"));
    EXPECT_FALSE(count(false));
}

// The embedded engine answers counts and sums itself: usable offline, sums included.
TEST_F(OfflineSafe, Aggregate_EmbeddedEngineAnswersCountsAndSumsOffline) {
    auto local = docdb::LocalClient::openInMemory(clock);
    docdb::Database localDb(local);
    await(localDb.doc(QStringLiteral("commandes/c1")).set(Map{{"total", 300}}));
    await(localDb.doc(QStringLiteral("commandes/c2")).set(Map{{"total", 200}}));
    std::vector<docdb::AggregateField> fields;
    fields.push_back(docdb::AggregateField{});
    // The sum is read back below under its kind and field, sum_total, and 300 + 200 gives 500.
    fields.push_back(docdb::AggregateField{docdb::AggregateField::Kind::Sum, QStringLiteral("total"), QString()});
    // The guard is not online (checking).
    const auto got = await(getFirestoreAggregateOnline(guard(), localDb.collection(QStringLiteral("commandes")), fields, true));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->count(), 2);
    EXPECT_EQ(got->get(QStringLiteral("sum_total")), docdb::Value(500));
    // The database given decides the getters.
    EXPECT_FALSE(canUseFirestoreSumAggregates(*db));
    EXPECT_TRUE(canUseFirestoreAggregates(guard(), localDb));
    EXPECT_TRUE(canUseFirestoreSumAggregates(localDb));
}
