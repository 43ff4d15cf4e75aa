// The shared server's device requests on worker threads over PostgreSQL: a request held by the
// database holds its own worker only, one account holds at most half the workers, a statement
// past the time-out fails cleanly, concurrent commits from several workers keep the change log
// and the replay guard right, and reach each device's live feed once, in order, and only within
// its enterprise.
#include "backend/access_rules.h"
#include "backend_fixture.h"
#include "docdb/pg_engine.h"
#include "docdb/sql_engine.h"
#include "docdb/value_codec.h"
#include "docdb/wire.h"
#include "raw_http_client.h"
#include "support/pg_test_cluster.h"
#include "support/wait_until.h"

#include <QSet>
#include <QWebSocket>

using docdb::Map;
using docdb::Value;
using docdb::Write;

namespace {

// A request sent and not waited for: its answer arrives as the loop turns.
struct Pending {
    std::unique_ptr<::RawHttpClient> client;
    bool answered() const { return client->closed; }
    int status() const {
        const qsizetype sp = client->received.indexOf(' ');
        return sp < 0 ? 0 : client->received.mid(sp + 1, 3).toInt();
    }
    Map body() const {
        const qsizetype at = client->received.indexOf("\r\n\r\n");
        const Value v = at < 0 ? Value() : docdb::codec::decodeWire(client->received.mid(at + 4));
        return v.isMap() ? v.toMap() : Map();
    }
};

Write orderWrite(const QString& id) {
    return Write{Write::Kind::Set, "commandes/" + id, Map{{"boutique", Map{{"id", "sa"}}}, {"numero_commande", id}}, {}};
}

Write tallyIncrement() {
    return Write{Write::Kind::Update, "commandes/tally", Map{{"n", docdb::FieldValue::increment(1)}}, {}};
}

}  // namespace

class StoreWorkersTest : public BackendTest {
protected:
    void SetUp() override {
        if (!testpg::available()) GTEST_SKIP() << testpg::unavailableReason().toStdString();
    }
    void TearDown() override {
        // The server (and its workers) first, while the lock holder still exists.
        server.reset();
        settlePosted();
    }

    // The server with this many workers and this statement time-out (0: none), over a fresh
    // schema that its main store and each worker's store share.
    void start(int workers, int statementTimeoutMs) {
        settings = testpg::freshSchema();
        settings.statementTimeoutMs = statementTimeoutMs;
        db = docdb::LocalClient::openShared(settings, world.clock);
        await(db->commit({Write{Write::Kind::Set, "commandes/tally", Map{{"boutique", Map{{"id", "sa"}}}, {"n", 0}}, {}}}, {}));
        storeWorkers = workers;
        // The workers' sessions by name, to find them among the cluster's.
        docdb::store::PgSettings own = settings;
        own.conninfo += QStringLiteral(" application_name=workers_%1").arg(settings.schema);
        platform::Clock* clock = &world.clock;
        openWorkerStore = [own, clock] {
            return docdb::LocalClient::openShared(own, *clock, docdb::LocalClient::OthersCommits::Ignored);
        };
        BackendTest::SetUp();
        const platform::AuthUser ua = makeUser("a@dorvik.test", "secret-a", "A");
        const platform::AuthUser ub = makeUser("b@dorvik.test", "secret-b", "B");
        await(docdb::Database(db).doc("boutiques/sa").set(Map{{"nom", "Boutique A"}, {"entreprise", Map{{"id", "A"}}}}));
        await(docdb::Database(db).doc("boutiques/sb").set(Map{{"nom", "Boutique B"}, {"entreprise", Map{{"id", "B"}}}}));
        tokenA = tokenFor(ua);
        tokenB = tokenFor(ub);
    }

    Pending send(const QByteArray& route, const Map& body, const QString& token) {
        Pending p{std::make_unique<::RawHttpClient>(quint16(QUrl(server->apiBaseUrl()).port()))};
        const QByteArray bytes = docdb::codec::encodeWire(Value(body));
        p.client->send("POST /db/" + route + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nAuthorization: Bearer " +
                       token.toLatin1() + "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                       QByteArray::number(bytes.size()) + "\r\n\r\n" + bytes);
        return p;
    }
    Pending commit(const std::vector<Write>& writes, const QString& opId, const QString& token) {
        docdb::Array list;
        for (const auto& w : writes) list.push_back(Value(docdb::wire::fromWrite(w)));
        return send("commit", Map{{"operation_id", opId}, {"writes", Value(list)}}, token);
    }

    // Another session holds the head rows of the shared log and of A's, as a long commit would:
    // every commit of A's documents waits on it. The session ends itself after a few idle
    // seconds, so that a server that waits on the lock on its only thread finishes the test,
    // failing it.
    void holdCommits() {
        docdb::store::PgSettings plain = settings;
        plain.statementTimeoutMs = 0;
        holder = docdb::store::openPostgresEngine(plain);
        holder->exec("SET idle_in_transaction_session_timeout TO 6000");
        holder->exec("BEGIN");
        holder->exec("SELECT seq FROM log_heads WHERE ent IN ('', 'A') ORDER BY ent FOR UPDATE");
    }
    void releaseCommits() {
        try {
            holder->exec("COMMIT");
        } catch (const docdb::Error&) {
            ADD_FAILURE() << "the lock holder's session had ended already";
        }
    }
    // Workers waiting for a lock: those of this test's server.
    qint64 waitingOnLocks() {
        auto s = holder->prepare(QStringLiteral("SELECT count(*)::bigint FROM pg_stat_activity WHERE wait_event_type = 'Lock'"
                                                " AND application_name = 'workers_%1'")
                                     .arg(settings.schema));
        return s->step() ? s->integer(0) : 0;
    }

    docdb::store::PgSettings settings;
    std::unique_ptr<docdb::store::SqlEngine> holder;
    QString tokenA, tokenB;
};

namespace {

// A device's live feed as raw messages: every entry it is told, in the order told.
struct WorkerFeedDevice {
    QWebSocket socket;
    bool ready = false;
    std::vector<std::pair<qint64, QString>> told;  // sequence, path
    WorkerFeedDevice(quint16 port, const QString& token) {
        QObject::connect(&socket, &QWebSocket::connected, [this, token] {
            socket.sendBinaryMessage(docdb::codec::encodeWire(Value(Map{{"token", token}, {"after", qint64(-1)}})));
        });
        QObject::connect(&socket, &QWebSocket::binaryMessageReceived, [this](const QByteArray& m) {
            const Map answer = docdb::codec::decodeWire(m).toMap();
            ready = ready || answer.value("hello").toBool();
            for (const auto& e : answer.value("entries").toArray())
                told.emplace_back(e.toMap().value("sequence").toInt(), e.toMap().value("path").toString());
        });
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/db/feed").arg(port)));
    }
    int count(const QString& prefix) const {
        return int(std::count_if(told.begin(), told.end(), [&](const auto& t) { return t.second.startsWith(prefix); }));
    }
    bool heard(const QString& path) const {
        return std::any_of(told.begin(), told.end(), [&](const auto& t) { return t.second == path; });
    }
};

}  // namespace

// While A's commit waits on the database, B's read (another enterprise) is answered, and A's
// commit goes through once the database lets it.
TEST_F(StoreWorkersTest, ACommitHeldByTheDatabaseHoldsOnlyItsOwnWorker) {
    start(2, 0);
    holdCommits();
    Pending slow = commit({orderWrite("held")}, docdb::newOperationId(), tokenA);
    ASSERT_TRUE(spinUntil([&] { return waitingOnLocks() == 1 || slow.answered(); }));
    ASSERT_FALSE(slow.answered());

    Pending read = send("get", Map{{"path", "boutiques/sb"}}, tokenB);
    ASSERT_TRUE(spinUntil([&] { return read.answered() || slow.answered(); }));
    EXPECT_TRUE(read.answered());
    EXPECT_FALSE(slow.answered()) << "the read waited for the held commit";
    EXPECT_EQ(read.status(), 200);
    EXPECT_EQ(read.body().value("data").toMap().value("nom"), Value("Boutique B"));

    releaseCommits();
    ASSERT_TRUE(spinUntil([&] { return slow.answered(); }));
    EXPECT_EQ(slow.status(), 200);
    EXPECT_TRUE(db->readNow("commandes/held"));
}

// Twelve commits of one account held by the database, on six workers: they hold half the
// workers, no more, so another enterprise's read is answered meanwhile; the account's other
// commits wait their turn and all go through once the database lets them.
TEST_F(StoreWorkersTest, OneAccountsHeldRequestsLeaveWorkersToAnotherEnterprise) {
    start(6, 0);
    holdCommits();
    std::vector<Pending> held;
    for (int i = 0; i < 12; ++i) held.push_back(commit({orderWrite(QStringLiteral("held-%1").arg(i))}, docdb::newOperationId(), tokenA));
    const auto anyAnswered = [&] { return std::any_of(held.begin(), held.end(), [](const Pending& p) { return p.answered(); }); };
    ASSERT_TRUE(spinUntil([&] { return waitingOnLocks() >= 3 || anyAnswered(); }));
    ASSERT_FALSE(anyAnswered());

    Pending read = send("get", Map{{"path", "boutiques/sb"}}, tokenB);
    ASSERT_TRUE(spinUntil([&] { return read.answered() || anyAnswered(); }));
    EXPECT_TRUE(read.answered()) << "the read waited for the workers the other account held";
    EXPECT_FALSE(anyAnswered());
    EXPECT_EQ(read.status(), 200);
    EXPECT_EQ(waitingOnLocks(), 3) << "one account held more than half the workers";

    releaseCommits();
    ASSERT_TRUE(spinUntil([&] { return std::all_of(held.begin(), held.end(), [](const Pending& p) { return p.answered(); }); }));
    for (const Pending& p : held) EXPECT_EQ(p.status(), 200);
    for (int i = 0; i < 12; ++i) EXPECT_TRUE(db->readNow(QStringLiteral("commandes/held-%1").arg(i)));
}

// A commit that waits past the statement time-out fails "deadline-exceeded" having written
// nothing (its operation id neither); the same worker then takes the same commit.
TEST_F(StoreWorkersTest, ACommitPastTheStatementTimeOutFailsCleanlyAndTheWorkerGoesOn) {
    start(1, 300);
    const qint64 before = db->lastSequence("A");
    holdCommits();
    const QString opId = docdb::newOperationId();
    const std::vector<Write> writes{orderWrite("late"), tallyIncrement()};
    Pending late = commit(writes, opId, tokenA);
    ASSERT_TRUE(spinUntil([&] { return late.answered(); }));
    EXPECT_EQ(late.status(), 504);
    EXPECT_EQ(late.body().value("error").toString(), QString(docdb::Code::DeadlineExceeded));
    releaseCommits();
    EXPECT_FALSE(db->readNow("commandes/late"));
    EXPECT_EQ(db->readNow("commandes/tally")->value("n"), Value(0));
    EXPECT_EQ(db->lastSequence("A"), before);

    Pending again = commit(writes, opId, tokenA);
    ASSERT_TRUE(spinUntil([&] { return again.answered(); }));
    EXPECT_EQ(again.status(), 200);
    EXPECT_TRUE(db->readNow("commandes/late"));
    EXPECT_EQ(db->readNow("commandes/tally")->value("n"), Value(1));
}

// Rounds of concurrent commits, each also delivered twice at once (a till that sent it again):
// every order is applied once, the tally counts each once, the change log's numbers run on
// without a gap, and the notification writer on the main store sees every order.
TEST_F(StoreWorkersTest, ConcurrentCommitsOnSeveralWorkersKeepTheLogAndTheReplayGuard) {
    start(4, 0);
    const qint64 first = db->lastSequence("A") + 1;
    constexpr int kRounds = 8, kTills = 5;
    QSet<QString> ops;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<Pending> sent;
        for (int till = 0; till < kTills; ++till) {
            const QString id = QStringLiteral("o-%1-%2").arg(till).arg(round);
            const QString opId = "op-" + id;
            ops.insert(opId);
            const std::vector<Write> writes{orderWrite(id), tallyIncrement()};
            sent.push_back(commit(writes, opId, tokenA));
            if (till < 2) sent.push_back(commit(writes, opId, tokenA));
        }
        ASSERT_TRUE(spinUntil([&] { return std::all_of(sent.begin(), sent.end(), [](const Pending& p) { return p.answered(); }); }));
        for (const Pending& p : sent) EXPECT_EQ(p.status(), 200);
    }
    const int orders = kRounds * kTills;
    EXPECT_EQ(db->readNow("commandes/tally")->value("n"), Value(orders));

    // The orders are the shop's, so A's, and go in A's log.
    docdb::ChangeLogQuery q;
    q.afterSequence = first - 1;
    q.limit = 1000;
    q.log = "A";
    // The notification writer's own commits may fall between the rounds, on a slow machine.
    const auto entries = db->readChangesNow(q).entries;
    QHash<QString, int> perOp;
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].sequence, first + qint64(i));
        if (ops.contains(entries[i].operationId)) ++perOp[entries[i].operationId];
    }
    EXPECT_EQ(perOp.size(), ops.size());
    for (auto it = perOp.cbegin(); it != perOp.cend(); ++it) EXPECT_EQ(it.value(), 2) << it.key().toStdString();

    const auto notified = [&] {
        QSet<QString> ids;
        docdb::QuerySpec all;
        all.collectionPath = "boutique_notifications";
        for (const auto& d : db->queryNow(all))
            if (d.id().startsWith("o-")) ids.insert(d.id());
        return ids.size();
    };
    EXPECT_TRUE(spinUntil([&] { return notified() == orders; })) << notified();
}

// Commits of two enterprises on four workers at once reach the main store out of order: each
// device hears its enterprise's every order once, in the log's order, and none of the other's.
TEST_F(StoreWorkersTest, ConcurrentCommitsReachEachDevicesFeedOnceInOrderAndOnlyWithinItsEnterprise) {
    start(4, 0);
    await(db->commit({Write{Write::Kind::Set, "commandes/tally-b", Map{{"boutique", Map{{"id", "sb"}}}, {"n", 0}}, {}}}, {}));
    server.reset();
    startServer(nullptr, true);
    WorkerFeedDevice a(server->feedPort(), tokenA), b(server->feedPort(), tokenB);
    ASSERT_TRUE(spinUntil([&] { return a.ready && b.ready; }));
    constexpr int kRounds = 6, kTills = 4;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<Pending> sent;
        for (int till = 0; till < kTills; ++till) {
            const QString id = QStringLiteral("%1-%2").arg(till).arg(round);
            sent.push_back(commit({orderWrite("oa-" + id), tallyIncrement()}, docdb::newOperationId(), tokenA));
            const Write theirs{Write::Kind::Set, "commandes/lot-" + id, Map{{"boutique", Map{{"id", "sb"}}}}, {}};
            const Write theirTally{Write::Kind::Update, "commandes/tally-b", Map{{"n", docdb::FieldValue::increment(1)}}, {}};
            sent.push_back(commit({theirs, theirTally}, docdb::newOperationId(), tokenB));
        }
        ASSERT_TRUE(spinUntil([&] { return std::all_of(sent.begin(), sent.end(), [](const Pending& p) { return p.answered(); }); }));
        for (const Pending& p : sent) ASSERT_EQ(p.status(), 200) << p.body().value("message").toString().toStdString();
    }
    const int orders = kRounds * kTills;
    ASSERT_TRUE(spinUntil([&] { return a.count("commandes/oa-") >= orders && b.count("commandes/lot-") >= orders; }));
    settleFor(200);  // anything told twice would come now
    for (const WorkerFeedDevice* d : {&a, &b}) {
        for (size_t i = 1; i < d->told.size(); ++i)
            EXPECT_LT(d->told[i - 1].first, d->told[i].first) << "told out of order or twice: " << d->told[i].second.toStdString();
    }
    EXPECT_EQ(a.count("commandes/oa-"), orders);
    EXPECT_EQ(b.count("commandes/lot-"), orders);
    EXPECT_EQ(a.count("commandes/lot-"), 0);
    EXPECT_EQ(b.count("commandes/oa-"), 0);
    EXPECT_TRUE(a.heard("commandes/tally") && !a.heard("commandes/tally-b"));
    EXPECT_TRUE(b.heard("commandes/tally-b") && !b.heard("commandes/tally"));
}

// A device's outbox in one request, on a worker: the feed's store is told the batches from what
// they wrote, as it is told a single commit, a device hears each order once, in order, and the
// answer holds the shared tally as the batches left it.
TEST_F(StoreWorkersTest, ARequestOfSeveralBatchesIsRelayedToTheFeedAsASingleCommitIs) {
    start(2, 0);
    server.reset();
    startServer(nullptr, true);
    QHash<QString, int> relayed;  // path -> times told with the commit's entries
    db->onCommitted([&](const docdb::CommitNews& news) {
        if (news.changes)
            for (const auto& c : *news.changes)
                if (c.entry.path.startsWith(QLatin1String("commandes/lot-"))) ++relayed[c.entry.path];
    });
    WorkerFeedDevice a(server->feedPort(), tokenA);
    ASSERT_TRUE(spinUntil([&] { return a.ready; }));
    constexpr int kBatches = 3;
    docdb::Array batches;
    for (int i = 0; i < kBatches; ++i) {
        docdb::Array writes;
        for (const Write& w : {orderWrite(QStringLiteral("lot-%1").arg(i)), tallyIncrement()})
            writes.push_back(Value(docdb::wire::fromWrite(w)));
        batches.push_back(Value(Map{{"operation_id", docdb::newOperationId()}, {"writes", Value(writes)}}));
    }
    Pending p = send("commits", Map{{"commits", Value(batches)}}, tokenA);
    ASSERT_TRUE(spinUntil([&] { return p.answered(); }));
    const Map answer = p.body();
    ASSERT_EQ(p.status(), 200) << answer.value("message").toString().toStdString();
    EXPECT_EQ(answer.value("results").toArray().size(), size_t(kBatches));
    bool tallied = false;
    const docdb::Array docs = answer.value("docs").toArray();
    for (const auto& d : docs)
        if (d.toMap().value("path").toString() == "commandes/tally") {
            tallied = true;
            EXPECT_GT(d.toMap().value("version").toInt(), 0);
            EXPECT_EQ(d.toMap().value("data").toMap().value("n"), Value(kBatches));
        }
    EXPECT_TRUE(tallied);

    ASSERT_TRUE(spinUntil([&] { return a.count("commandes/lot-") >= kBatches; }));
    settleFor(200);  // anything told twice would come now
    EXPECT_EQ(a.count("commandes/lot-"), kBatches);
    for (size_t i = 1; i < a.told.size(); ++i) EXPECT_LT(a.told[i - 1].first, a.told[i].first);
    EXPECT_EQ(relayed.size(), kBatches) << "the batches reach the feed's store from memory, not through the log";
    for (auto it = relayed.cbegin(); it != relayed.cend(); ++it) EXPECT_EQ(it.value(), 1) << it.key().toStdString();
}
