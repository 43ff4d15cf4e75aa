/*
 * Checks a client decorator that adds latency, failures and lost connections, by wrapping it
 * around an in-memory client and comparing what the caller sees with what reached the inner one.
 * Operations start as background tasks whose end is recorded in a shared outcome; a fake clock is
 * then moved by hand, so a test can look at a call just before and just after it should end.
 * Document listeners are told through the Qt event loop, so events must be processed before a
 * snapshot or an error can be expected.
 */
#include "support/faulty_client.h"

#include "clock/clock.h"
#include "docdb/query_eval.h"
#include "support/test_util.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <gtest/gtest.h>

using namespace docdb;
using Kind = FaultyClient::Kind;

namespace {

// Just enough of a client to stand behind the decorator: whole-document sets and deletes,
// queries through the reference evaluation, document listeners told of every commit.
class MemoryClient : public Client {
public:
    std::map<QString, Map> docs;
    // Counts calls to commit, not the writes in them. A transaction adds one as well, since it
    // ends in commit.
    int innerCommits = 0;

    QCoro::Task<DocumentSnapshot> getDocument(QString path, Source) override {
        co_return snapshot(path);
    }
    QCoro::Task<QuerySnapshot> getQuery(QuerySpec query, Source) override {
        std::vector<DocumentSnapshot> all;
        // Every document goes in, whatever its collection; picking out those the query asks for is
        // left to eval::run.
        for (const auto& [p, d] : docs) all.push_back(snapshot(p));
        auto found = eval::run(query, std::move(all));
        co_return QuerySnapshot(std::move(found), {}, {});
    }
    QCoro::Task<AggregateSnapshot> aggregate(QuerySpec query, std::vector<AggregateField>) override {
        const auto snap = co_await getQuery(query, Source::Default);
        co_return AggregateSnapshot(Map{{"count", qint64(snap.size())}});
    }
    QCoro::Task<void> commit(std::vector<Write> writes, QString) override {
        ++innerCommits;
        for (const auto& w : writes) {
            // Kinds other than Delete all replace the whole document, so an Update sent here would
            // drop the fields it does not name.
            if (w.kind == Write::Kind::Delete) docs.erase(w.path);
            else docs[w.path] = w.data;
            // Runs for each write once the map has changed: two writes to one path in a commit
            // post two snapshots, each with the state its own write left.
            for (const auto& [id, l] : listeners)
                if (l.first == w.path) post(l.second, snapshot(w.path));
        }
        co_return;
    }
    QCoro::Task<void> runTransaction(std::function<QCoro::Task<void>(Transaction&)> body, int) override {
        // The body runs once, whatever the attempt limit. Its writes reach the documents only in
        // the commit below, and a body that throws skips that commit, leaving them untouched.
        Transaction tx([this](QString path) { return getDocument(path, Source::Default); });
        co_await body(tx);
        co_await commit(tx.writes(), newOperationId());
    }
    ListenerId listenDocument(QString path, MetadataChanges, DocumentCallback onNext, ErrorCallback) override {
        listeners[++lastId] = {path, onNext};
        post(onNext, snapshot(path));
        return lastId;
    }
    // Hands out an id but keeps no callback, so a query listener is never told anything.
    ListenerId listenQuery(QuerySpec, MetadataChanges, QueryCallback, ErrorCallback) override { return ++lastId; }
    // A snapshot already posted is still delivered, because its queued event holds a copy of the
    // callback.
    void removeListener(ListenerId id) override { listeners.erase(id); }
    QCoro::Task<void> enableNetwork() override { co_return; }
    QCoro::Task<void> disableNetwork() override { co_return; }
    QCoro::Task<ChangeLogPage> readChanges(ChangeLogQuery) override { co_return ChangeLogPage{{}, innerCommits}; }

private:
    // A path without a document gives a snapshot holding no data. The metadata is the default
    // whatever the source, so a fromCache that differs between online and offline comes from the
    // decorator.
    DocumentSnapshot snapshot(const QString& path) const {
        auto it = docs.find(path);
        return DocumentSnapshot(path, it == docs.end() ? std::nullopt : std::optional<Map>(it->second), {});
    }
    static void post(DocumentCallback cb, DocumentSnapshot snap) {
        // Queued even on the application's own thread, so no callback runs inside listenDocument
        // or commit. The snapshot is captured by value and later writes do not alter it.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [cb, snap] { cb(snap); }, Qt::QueuedConnection);
    }
    std::map<ListenerId, std::pair<QString, DocumentCallback>> listeners;
    ListenerId lastId = 0;
};

// Runs an operation in the background and records how it ended.
struct Outcome {
    bool done = false;
    std::optional<Error> error;
};

// Both parameters are taken by value to live in the coroutine's frame: op may be a lambda that is
// itself a coroutine and reads its captures after suspending. Only an Error is recorded; another
// exception would leave done false.
QCoro::Task<void> track(std::function<QCoro::Task<void>()> op, std::shared_ptr<Outcome> out) {
    try {
        co_await op();
    } catch (const Error& e) {
        out->error = e;
    }
    out->done = true;
}

std::vector<Write> setWrite(const QString& path, Map data) {
    std::vector<Write> w;
    w.push_back(Write{Write::Kind::Set, path, std::move(data), {}});
    return w;
}

QuerySpec produits() {
    QuerySpec q;
    q.collectionPath = "produits";
    return q;
}

class FaultyClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Written straight into the map, so the seeds neither count in innerCommits nor pass
        // through the decorator.
        memory->docs["produits/p1"] = Map{{"nom", "Coca"}};
        memory->docs["produits/p2"] = Map{{"nom", "Fanta"}};
    }

    // One call of each kind, as a task that ends when the call does.
    std::function<QCoro::Task<void>()> operation(Kind kind) {
        // The closures share ownership of the client instead of capturing the fixture.
        auto c = client;
        switch (kind) {
        case Kind::DocumentRead:
            return [c]() -> QCoro::Task<void> { co_await c->getDocument("produits/p1", Source::Default); };
        case Kind::QueryRead:
            return [c]() -> QCoro::Task<void> { co_await c->getQuery(produits(), Source::Default); };
        case Kind::Aggregate:
            return [c]() -> QCoro::Task<void> { co_await c->aggregate(produits(), {}); };
        case Kind::Commit:
            return [c]() { return c->commit(setWrite("produits/p3", Map{{"nom", "Eau"}}), "op"); };
        case Kind::ChangeLogRead:
            return [c]() -> QCoro::Task<void> { co_await c->readChanges(ChangeLogQuery{}); };
        // Transaction leaves the switch for the code below. Listen would end up there too and run
        // a transaction, so it must not be passed.
        case Kind::Transaction:
        case Kind::Listen:
            break;
        }
        return [c]() -> QCoro::Task<void> {
            co_await c->runTransaction([](Transaction& tx) -> QCoro::Task<void> {
                co_await tx.get("produits/p1");
                tx.set("produits/p1", Map{{"nom", "Coca Cola"}});
            }, 5);
        };
    }

    std::pair<std::shared_ptr<Outcome>, QCoro::Task<void>> start(Kind kind) {
        auto out = std::make_shared<Outcome>();
        // QCoro tasks start at once: when this returns, the operation has already run up to its
        // first wait, or to its end if nothing held it.
        auto task = track(operation(kind), out);
        return {out, std::move(task)};
    }

    platform::FakeClock clock;
    std::shared_ptr<MemoryClient> memory = std::make_shared<MemoryClient>();
    // Declared after clock and memory because its initializer uses both.
    std::shared_ptr<FaultyClient> client = std::make_shared<FaultyClient>(memory, clock);
};

const std::vector<Kind> kTimedKinds = {Kind::DocumentRead, Kind::QueryRead, Kind::Aggregate, Kind::Commit,
                                       Kind::Transaction, Kind::ChangeLogRead};

}  // namespace

TEST_F(FaultyClientTest, LatencyHoldsEveryKindUntilTheClockAdvances) {
    for (Kind kind : kTimedKinds) {
        client->setLatency(kind, 300);
        auto [out, task] = start(kind);
        // One unit short of 300 must not be enough, and the next one must be.
        clock.advance(299);
        EXPECT_FALSE(out->done) << int(kind);
        clock.advance(1);
        EXPECT_TRUE(out->done) << int(kind);
        EXPECT_FALSE(out->error) << int(kind);
        EXPECT_EQ(client->calls(kind), 1) << int(kind);
    }
    EXPECT_EQ(memory->docs["produits/p1"].value("nom"), Value("Coca Cola"));
    EXPECT_TRUE(memory->docs.count("produits/p3"));
}

TEST_F(FaultyClientTest, FailuresComeAtOnceOrAfterTheLatencyAndCanBeCounted) {
    struct Case {
        bool afterLatency;
        bool doneBeforeLatency;
    };
    for (Kind kind : kTimedKinds) {
        // The failure at once is done before the clock moves; the one after the latency is still
        // pending there and ends when 100 have passed.
        for (const Case c : {Case{false, true}, Case{true, false}}) {
            client->setLatency(kind, 100);
            client->failWith(kind, Error(Code::DeadlineExceeded, "trop lent"), c.afterLatency, 1);
            auto [out, task] = start(kind);
            EXPECT_EQ(out->done, c.doneBeforeLatency) << int(kind);
            clock.advance(100);
            ASSERT_TRUE(out->done && out->error) << int(kind);
            EXPECT_EQ(out->error->code(), Code::DeadlineExceeded);
            // A single failure was programmed: the next call goes through.
            auto [again, task2] = start(kind);
            clock.advance(100);
            EXPECT_TRUE(again->done && !again->error) << int(kind);
        }
        // Two cases, each with one failed and one passing call, make 4, so a call that was made to
        // fail counts too.
        EXPECT_EQ(client->calls(kind), 4) << int(kind);
    }
    // Failed commits never reached the inner client: two transactions and two commits did.
    EXPECT_EQ(memory->innerCommits, 4);
}

TEST_F(FaultyClientTest, UnreachableReadsFollowTheirSource) {
    client->setReachable(false);
    // Nothing has been read yet, but p1 is expected from the cache below: under the default rule
    // it counts as cached without a read, and only p2 is taken out.
    client->setCached("produits/p2", false);
    struct Case {
        const char* path;
        Source source;
        const char* error;  // nullptr: served from cache
    };
    const std::vector<Case> cases = {
        {"produits/p1", Source::Default, nullptr},
        {"produits/p1", Source::Cache, nullptr},
        {"produits/p1", Source::Server, "unavailable"},
        {"produits/p2", Source::Cache, "Failed to get document from cache."},
        {"produits/p2", Source::Default, "unavailable"},
    };
    for (const auto& c : cases) {
        try {
            const auto snap = await(client->getDocument(c.path, c.source));
            EXPECT_EQ(c.error, nullptr) << c.path << int(c.source);
            EXPECT_TRUE(snap.exists());
            EXPECT_TRUE(snap.metadata().fromCache);
        } catch (const Error& e) {
            // Stops the test on an error where none was expected, before the null text is used
            // below. Cache misses and server failures share the code Unavailable, so the text is
            // what tells them apart.
            ASSERT_NE(c.error, nullptr) << c.path << int(c.source);
            EXPECT_EQ(e.code(), Code::Unavailable);
            EXPECT_TRUE(e.toString().contains(c.error)) << e.what();
        }
    }
    // Default queries leave out what is not cached; cache queries of an uncached collection fail.
    const auto snap = await(client->getQuery(produits(), Source::Default));
    ASSERT_EQ(snap.size(), 1);
    EXPECT_EQ(snap.docs()[0].id(), "p1");
    EXPECT_TRUE(snap.metadata().fromCache && snap.docs()[0].metadata().fromCache);
    // Counts and change log reads are expected to fail offline even with documents in the cache.
    EXPECT_THROW(await(client->aggregate(produits(), {})), Error);
    EXPECT_THROW(await(client->readChanges(ChangeLogQuery{})), Error);
    // A collection is marked apart from its documents: p1 is still cached, yet the query on the
    // cache must now fail.
    client->setCached("produits", false);
    try {
        await(client->getQuery(produits(), Source::Cache));
        ADD_FAILURE() << "expected a cache miss";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith("Failed to get documents from cache")) << e.what();
    }
}

TEST_F(FaultyClientTest, ReadWhileReachableRuleCachesOnlyWhatWasSeen) {
    client->setCacheRule(FaultyClient::CacheRule::ReadWhileReachable);
    // The document exists in the inner client, but no read has gone through the decorator yet.
    EXPECT_THROW(await(client->getDocument("produits/p1", Source::Cache)), Error);
    await(client->getDocument("produits/p1", Source::Server));
    EXPECT_TRUE(await(client->getDocument("produits/p1", Source::Cache)).exists());
    EXPECT_FALSE(client->isCached("produits/p2"));
    // A query caches the documents it returned and also the collection, which later cache queries
    // depend on.
    await(client->getQuery(produits(), Source::Default));
    EXPECT_TRUE(client->isCached("produits/p2"));
    EXPECT_TRUE(client->isCached("produits"));
    EXPECT_FALSE(client->isCached("clients"));
    // What is read offline does not become cached.
    client->setReachable(false);
    EXPECT_THROW(await(client->getDocument("clients/c1", Source::Default)), Error);
    EXPECT_FALSE(client->isCached("clients/c1"));
    // Offline writes are in the local cache.
    auto out = std::make_shared<Outcome>();
    // Run in the background, because an offline commit does not end until the server can be
    // reached and awaiting it here would hang.
    auto task = track(operation(Kind::Commit), out);
    EXPECT_TRUE(client->isCached("produits/p3"));
    // Lets the waiting commit end before the fixture goes away.
    client->setReachable(true);
}

TEST_F(FaultyClientTest, UnreachableCommitAppliesLocallyAndWaitsForTheServer) {
    client->setLatency(Kind::Commit, 50);
    client->setReachable(false);
    auto [out, task] = start(Kind::Commit);
    EXPECT_TRUE(memory->docs.count("produits/p3"));  // in the local cache at once
    // Twenty times the latency changes nothing while offline; the commit ends only after the
    // connection is back and another 50 have passed.
    clock.advance(1000);
    EXPECT_FALSE(out->done);
    EXPECT_EQ(client->pendingCommits(), 1);
    client->setReachable(true);
    clock.advance(50);
    EXPECT_TRUE(out->done && !out->error);
    EXPECT_EQ(client->pendingCommits(), 0);
    EXPECT_EQ(memory->innerCommits, 1);  // not applied a second time on reconnection
}

TEST_F(FaultyClientTest, UnreachableCommitRefusedLate) {
    client->setLatency(Kind::Commit, 50);
    client->setReachable(false);
    auto [out, task] = start(Kind::Commit);
    clock.advance(500);
    EXPECT_FALSE(out->done);
    // The refusal arrives while it waits, after the commit's latency.
    client->failWith(Kind::Commit, Error(Code::PermissionDenied, "refusé"), true, 1);
    // The programmed failure reaches a commit already under way, not just later calls, and still
    // waits its 50. The connection never comes back in this test, so the refusal alone ends the
    // commit.
    EXPECT_FALSE(out->done);
    clock.advance(50);
    ASSERT_TRUE(out->done && out->error);
    EXPECT_EQ(out->error->code(), Code::PermissionDenied);
    // The refused write stays in the inner client: nothing is rolled back.
    EXPECT_TRUE(memory->docs.count("produits/p3"));
}

TEST_F(FaultyClientTest, ListenersPassThroughAndCanBeFailed) {
    // The callbacks hold references to these locals, and events are queued on the application,
    // which outlives the test. Pending events must be processed before the body returns, or they
    // would run later on dead references.
    std::vector<DocumentSnapshot> seen;
    std::vector<QString> errors;
    const ListenerId id = client->listenDocument(
        "produits/p1", MetadataChanges::Exclude, [&](const DocumentSnapshot& s) { seen.push_back(s); },
        [&](const Error& e) { errors.push_back(e.code()); });
    EXPECT_TRUE(seen.empty());  // never from inside the registering call
    QCoreApplication::processEvents();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen.back().metadata().fromCache);

    client->setReachable(false);
    auto c = client;
    auto out = std::make_shared<Outcome>();
    auto task = track([c]() { return c->commit(setWrite("produits/p1", Map{{"nom", "Pepsi"}}), "op2"); }, out);
    QCoreApplication::processEvents();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen.back().get("nom"), Value("Pepsi"));
    EXPECT_TRUE(seen.back().metadata().fromCache);
    EXPECT_FALSE(out->done);
    client->setReachable(true);
    // No commit latency is set here, so reconnecting ends the commit without moving the clock.
    EXPECT_TRUE(out->done);

    client->failActiveListeners(Error(Code::PermissionDenied, "droits retirés"));
    QCoreApplication::processEvents();
    EXPECT_EQ(errors, std::vector<QString>{Code::PermissionDenied});
    auto sprite = setWrite("produits/p1", Map{{"nom", "Sprite"}});
    await(client->commit(sprite, "op3"));
    QCoreApplication::processEvents();
    // Still the first snapshot and the offline one: neither the reconnection nor the write after
    // the failure added another.
    EXPECT_EQ(seen.size(), 2u);  // stopped
    client->removeListener(id);  // harmless after failing

    client->failWith(Kind::Listen, Error(Code::Unavailable, "hors ligne"), false, 1);
    client->listenDocument("produits/p2", MetadataChanges::Exclude, [&](const DocumentSnapshot& s) { seen.push_back(s); },
                           [&](const Error& e) { errors.push_back(e.code()); });
    // A refused registration also reports through the event loop, so the count is still that of
    // the earlier failure.
    EXPECT_EQ(errors.size(), 1u);
    QCoreApplication::processEvents();
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_EQ(client->calls(Kind::Listen), 2);
}
