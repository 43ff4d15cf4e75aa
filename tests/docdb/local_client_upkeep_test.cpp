#include "local_client_fixture.h"

#include "clock/clock.h"
#include "docdb/document_store.h"
#include "docdb/sql_engine.h"
#include "docdb/value_codec.h"
#include "support/wait_until.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using namespace docdb;
using Op = Filter::Op;

namespace {

Map nestedTo(int depth) {
    Value v(1);
    for (int i = 1; i < depth; ++i) v = Value(Map{{"a", v}});
    return Map{{"a", v}};
}

// Replaces a stored record behind the engine's back, as a faulty disk or an older version
// that let anything in would leave it.
void overwriteRecord(const QString& file, const QString& id, const QByteArray& bytes) {
    store::DocumentStore raw(file);
    raw.prepare("UPDATE docs SET data=?1 WHERE name=?2").bind(1, bytes).bind(2, id).run();
}

QString codeOfTask(QCoro::Task<void>&& t) {
    try {
        await(std::move(t));
    } catch (const Error& e) {
        return e.code();
    }
    return QString();
}

void drain(std::source_location at = std::source_location::current()) { settlePosted(at); }

void copyFile(const QString& from, const QString& to) {
    QFile::remove(to);
    ASSERT_TRUE(QFile::copy(from, to)) << from.toStdString();
}

// Overwrites one page in the middle of a database file, as a failing disk would.
void damageMiddlePage(const QString& file) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 pages = f.size() / 4096;
    ASSERT_GT(pages, 10);
    f.seek((pages / 2) * 4096);
    f.write(QByteArray(4096, '\xA5'));
}

// Until pred holds, at most seconds; false when it did not.
bool waitUntil(const std::function<bool()>& pred, int seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Whether the file holds a document of that id, read on a connection of its own.
bool fileHolds(const QString& file, const QString& id) {
    auto sql = store::openSqliteEngine(file);
    auto s = sql->prepare(QStringLiteral("SELECT 1 FROM docs WHERE name=?1"));
    s->bind(1, id);
    return s->step();
}

// A batch of 400 products, enough pages for one in the middle to be damaged alone.
void fillProducts(Database& d) {
    WriteBatch b = d.batch();
    for (int i = 0; i < 400; ++i)
        b.set(d.doc(QStringLiteral("produits/p%1").arg(i, 3, 10, QLatin1Char('0'))),
              Map{{"nom", QString(300, QLatin1Char('a' + i % 26))}, {"n", i}});
    await(b.commit());
}

// The two files an open's check meets, and what a write made before its verdict then ends with.
struct CheckCase {
    const char* name;
    bool damaged;
    QString code;
};
const std::vector<CheckCase> kSoundAndDamaged = {{"sound", false, QString()}, {"damaged", true, Code::DataLoss}};

// Opens the file in a child process that is then killed before closing anything, as a till
// whose power went: the open marker stays behind.
void runKilledTill(const QString& file, platform::Clock& clock) {
    const pid_t till = ::fork();
    ASSERT_GE(till, 0);
    if (till == 0) {
        auto opened = LocalClient::open(file, clock);
        ::_exit(opened ? 0 : 1);  // killed: nothing closed
    }
    int status = 0;
    ASSERT_EQ(::waitpid(till, &status, 0), till);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFile::exists(LocalClient::openMarkerPath(file))) << "the killed run left no marker";
}

}  // namespace

// A file of products, damaged in its middle for c, left by a killed run when asked, then opened
// with its check held on its thread until release().
struct HeldCheck {
    QTemporaryDir dir;
    QString file = dir.filePath("dorvik.db");
    std::shared_ptr<LocalClient> client;
    // Goes first: a test that stops early lets the check's thread go before the client joins it.
    std::promise<void> released;
    void release() { released.set_value(); }
};
void openHeld(HeldCheck& h, platform::Clock& clock, const CheckCase& c, bool afterAKill) {
    {
        Database d(LocalClient::open(h.file, clock));
        fillProducts(d);
    }
    if (c.damaged) ASSERT_NO_FATAL_FAILURE(damageMiddlePage(h.file));
    if (afterAKill) ASSERT_NO_FATAL_FAILURE(runKilledTill(h.file, clock));
    std::shared_future<void> held = h.released.get_future().share();
    h.client = LocalClient::open(h.file, clock, [held] { held.wait(); });
}

TEST(LocalClientDamage, ADamagedDocumentFailsAloneAndCanBeReplacedOrDeleted) {
    platform::SystemClock clock;
    QTemporaryDir dir;
    const QString file = dir.filePath("dorvik.db");
    {
        Database d(LocalClient::open(file, clock));
        for (int i = 1; i <= 5; ++i)
            await(d.doc(QStringLiteral("produits/p%1").arg(i)).set(Map{{"n", i}, {"boutique", "B1"}}));
    }
    overwriteRecord(file, "p2", QByteArray("\x0a\x03\x01garbage", 10));
    overwriteRecord(file, "p4", codec::encodeDocument(nestedTo(codec::kMaxDepth + 1)));

    auto client = LocalClient::open(file, clock);
    Database d(client);
    const auto produits = d.collection("produits");
    struct Case {
        const char* name;
        Query query;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"whole collection", produits, {"p1", "p3", "p5"}},
        {"equality", produits.whereEqualTo("boutique", "B1"), {"p1", "p3", "p5"}},
        {"range ordered and limited", produits.where("n", Op::Gt, 0).limit(2), {"p1", "p3"}},
        {"ordered by id and limited", produits.orderBy(kDocumentIdField).limit(3), {"p1", "p3", "p5"}},
        {"group", d.collectionGroup("produits"), {"p1", "p3", "p5"}},
    };
    for (const auto& c : cases) {
        const QuerySnapshot snap = await(c.query.get());
        QStringList got;
        for (const auto& doc : snap.docs()) got << doc.id();
        EXPECT_EQ(got, c.expected) << c.name;
        ASSERT_FALSE(snap.skipped().empty()) << c.name;
        EXPECT_EQ(snap.skipped().front().code(), Code::DataLoss) << c.name;
        EXPECT_TRUE(snap.skipped().front().message().contains("produits/p")) << c.name;
    }

    // A listener keeps running and sees the same.
    std::vector<size_t> skippedSeen;
    auto reg = produits.addSnapshotListener([&](const QuerySnapshot& s) { skippedSeen.push_back(s.skipped().size()); });
    drain();
    EXPECT_EQ(skippedSeen, std::vector<size_t>{2});

    // Reading it fails; so does anything that would merge into it.
    EXPECT_EQ(codeOf([&] { await(d.doc("produits/p2").get()); }), Code::DataLoss);
    EXPECT_EQ(codeOf([&] { await(client->getDocuments({"produits/p1", "produits/p2"}, Source::Default)); }), Code::DataLoss);
    EXPECT_EQ(codeOfTask(d.doc("produits/p2").update(Map{{"n", 9}})), Code::DataLoss);
    EXPECT_EQ(codeOfTask(d.doc("produits/p2").set(Map{{"n", 9}}, SetOptions{true, {}})), Code::DataLoss);
    EXPECT_EQ(codeOfTask(d.doc("produits/p2").create(Map{{"n", 9}})), Code::AlreadyExists);
    EXPECT_EQ(codeOfTask(d.runTransaction([](Transaction& t) -> QCoro::Task<void> {
                  co_await t.get("produits/p2");
              })),
              Code::DataLoss);

    // Replaced whole it is a document again; deleted it leaves no index rows behind.
    await(d.doc("produits/p2").set(Map{{"n", 20}, {"boutique", "B2"}}));
    await(d.doc("produits/p4").remove());
    drain();
    reg.remove();
    EXPECT_EQ(await(d.doc("produits/p2").get()).get("n"), Value(20));
    EXPECT_FALSE(await(d.doc("produits/p4").get()).exists());
    EXPECT_TRUE(await(produits.get()).skipped().empty());
    EXPECT_EQ(await(produits.whereEqualTo("boutique", "B1").get()).size(), 3);
    EXPECT_EQ(await(produits.where("n", Op::Ge, 20).get()).size(), 1);
    EXPECT_EQ(skippedSeen.back(), 0u);
}

TEST(LocalClientIntegrity, AFileThatIsNotADatabaseIsUnavailable) {
    platform::SystemClock clock;
    QTemporaryDir dir;
    const QString file = dir.filePath("dorvik.db");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("Ceci n'est pas une base de donnees, mais un texte assez long pour en avoir l'air.\n").repeated(200));
    f.close();
    EXPECT_EQ(codeOf([&] { LocalClient::open(file, clock); }), Code::Unavailable);
}

TEST(LocalClientIntegrity, EveryOpenIsCheckedAndWritesStopWhenItFails) {
    platform::SystemClock clock;
    QTemporaryDir dir;
    const QString file = dir.filePath("dorvik.db");
    const QString copy = dir.filePath("copy.db");
    {
        auto running = LocalClient::open(file, clock);
        Database d(running);
        fillProducts(d);
        // Copied while it runs: the copy is a file whose last run never closed it.
        copyFile(file, copy);
        copyFile(file + "-wal", copy + "-wal");
    }
    for (const QString& sound : {copy, file}) {
        SCOPED_TRACE(sound == copy ? "after an unclean stop" : "after a clean stop");
        auto reopened = LocalClient::open(sound, clock);
        await(Database(reopened).doc("autres/x").set(Map{{"a", 1}}));
        EXPECT_TRUE(reopened->integrity().checked);
        EXPECT_TRUE(reopened->integrity().ok);
    }

    // One page in the middle overwritten after a clean stop: reads go on, the open's check
    // finds it, and the first write already waits for it and fails.
    ASSERT_FALSE(QFile::exists(LocalClient::openMarkerPath(file)));
    ASSERT_NO_FATAL_FAILURE(damageMiddlePage(file));
    auto client = LocalClient::open(file, clock);
    Database d(client);
    EXPECT_EQ(codeOfTask(d.doc("autres/y").set(Map{{"a", 1}})), Code::DataLoss);
    EXPECT_TRUE(client->integrity().checked);
    EXPECT_FALSE(client->integrity().ok);
    EXPECT_FALSE(client->integrity().problems.isEmpty());
    const upkeep::IntegrityReport again = client->checkIntegrity();
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(codeOfTask(d.doc("autres/y").set(Map{{"a", 1}})), Code::DataLoss);
}

// A process that exits without destroying its store ends the file's run as a clean stop: no
// marker, no log; a write after that marks the file open again, and a failed file keeps its mark.
TEST(LocalClientIntegrity, AnExitWithoutClosingLeavesACleanFileUntilTheNextWrite) {
    platform::SystemClock clock;
    QTemporaryDir dir;
    const QString file = dir.filePath("dorvik.db");
    const QString marker = LocalClient::openMarkerPath(file);
    auto client = LocalClient::open(file, clock);
    Database d(client);
    fillProducts(d);
    ASSERT_TRUE(client->integrity().ok);
    ASSERT_TRUE(QFile::exists(marker));

    client->closeForExit();
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_EQ(QFileInfo(file + "-wal").size(), 0);
    await(d.doc("autres/x").set(Map{{"a", 1}}));
    EXPECT_TRUE(QFile::exists(marker));
    client->closeForExit();
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_EQ(await(d.doc("autres/x").get()).data().value("a"), Value(1));

    client.reset();
    d = Database(LocalClient::openInMemory(clock));
    ASSERT_NO_FATAL_FAILURE(damageMiddlePage(file));
    auto damaged = LocalClient::open(file, clock);
    ASSERT_FALSE(damaged->integrity().ok);
    damaged->closeForExit();
    EXPECT_TRUE(QFile::exists(marker));
}

// A store no statement has touched for a while gives its cache back; a use in the while puts
// it off (a poll of the change log does not), and the next read after a rest starts the watch
// again.
TEST(LocalClientRest, AQuietStoreGivesItsCacheBackAndTheNextUseWatchesAgain) {
    platform::FakeClock clock;
    QTemporaryDir dir;
    auto client = LocalClient::open(dir.filePath("dorvik.db"), clock);
    Database d(client);
    fillProducts(d);
    const auto readAll = [&d] { EXPECT_EQ(await(d.collection("produits").get()).size(), 400u); };
    readAll();
    const qint64 warm = client->engineCacheBytes();
    ASSERT_GT(warm, 100 * 1024);

    clock.advance(LocalClient::kRestAfterMs - 1000);
    readAll();  // used in the first while: the rest waits for a quiet one
    clock.advance(2000);
    EXPECT_GE(client->engineCacheBytes(), warm);
    clock.advance(LocalClient::kRestAfterMs);
    const qint64 rested = client->engineCacheBytes();
    EXPECT_LT(rested, warm / 4);

    readAll();  // served as before, and watched again
    EXPECT_GT(client->engineCacheBytes(), 2 * rested + 32 * 1024);
    // The back end's poll of the change log, every second, is no use of the store.
    for (int s = 0; s < 2 * LocalClient::kRestAfterMs / 1000; ++s) {
        clock.advance(1000);
        client->readChangesNow(ChangeLogQuery{});
    }
    EXPECT_LT(client->engineCacheBytes(), warm / 4);  // the log's last pages at most
    await(d.doc("produits/p000").update(Map{{"n", -1}}));
    EXPECT_EQ(await(d.doc("produits/p000").get()).data().value("n"), Value(-1));
}

// The open's check runs on a thread of its own: a read goes ahead of it, a write waits for its
// verdict and then goes through or fails.
TEST(LocalClientIntegrity, AWriteIssuedDuringTheOpensCheckWaitsForItsVerdict) {
    platform::SystemClock clock;
    for (const CheckCase& c : kSoundAndDamaged) {
        SCOPED_TRACE(c.name);
        HeldCheck held;
        ASSERT_NO_FATAL_FAILURE(openHeld(held, clock, c, false));
        const QString& file = held.file;
        auto& client = held.client;
        EXPECT_TRUE(await(Database(client).doc("produits/p000").get()).exists()) << "a read does not wait";

        std::atomic<bool> returned{false};
        std::optional<QCoro::Task<void>> write;
        std::thread writer([&] {
            write.emplace(client->commit({Write{Write::Kind::Set, "autres/x", Map{{"a", 1}}, {}}}, QString()));
            returned = true;
        });
        const bool waits = waitUntil([&] { return client->waitingForIntegrity() == 1; });
        EXPECT_TRUE(waits) << "the write never came to wait for the check";
        EXPECT_FALSE(returned);
        EXPECT_FALSE(fileHolds(file, "x")) << "written before the verdict";
        held.release();
        EXPECT_TRUE(waitUntil([&] { return returned.load(); })) << "the write did not end once the check had";
        writer.join();
        ASSERT_TRUE(write);
        EXPECT_EQ(codeOfTask(std::move(*write)), c.code);
        EXPECT_EQ(client->integrity().ok, !c.damaged);
        EXPECT_EQ(await(Database(client).doc("autres/x").get()).exists(), !c.damaged);
    }
}

// After a kill the store opens while the check still runs: reads go, and the cashier's writes
// made meanwhile on the store's thread are queued without holding it (its event loop goes on),
// then land in the order they were made once the file passes, or fail "data-loss" with nothing
// written when it does not; a failed file stays refused at the next open.
TEST(LocalClientIntegrity, WritesMadeDuringTheCheckAfterAKillAreQueuedThenLandOrAreRefused) {
    platform::SystemClock clock;
    for (const CheckCase& c : kSoundAndDamaged) {
        SCOPED_TRACE(c.name);
        HeldCheck held;
        ASSERT_NO_FATAL_FAILURE(openHeld(held, clock, c, true));
        const QString& file = held.file;
        auto& client = held.client;
        Database d(client);
        EXPECT_TRUE(await(d.doc("produits/p000").get()).exists()) << "a read does not wait";

        // A sale, then what follows it: the update fails unless the set went first.
        QCoro::Task<void> sale = d.doc("autres/vente").set(Map{{"n", 1}});
        QCoro::Task<void> next = d.doc("autres/vente").update(Map{{"n", 2}});
        // A transaction that read before the verdict: the sale changed what it read, so its
        // first attempt gives way and the second reads the sale.
        std::optional<Value> seen;
        QCoro::Task<void> txn = d.runTransaction([&](Transaction& t) -> QCoro::Task<void> {
            const DocumentSnapshot vente = co_await t.get("autres/vente");
            seen = vente.exists() ? vente.get("n") : Value();
            t.set("autres/suite", Map{{"apres", seen ? *seen : Value()}});
        });
        EXPECT_FALSE(sale.isReady() || next.isReady() || txn.isReady()) << "a write went before the verdict";
        EXPECT_EQ(client->waitingForIntegrity(), 3);
        settleFor(50);  // the event loop runs meanwhile; nothing lands
        EXPECT_FALSE(sale.isReady());
        EXPECT_FALSE(await(d.doc("autres/vente").get()).exists());
        EXPECT_FALSE(fileHolds(file, "vente")) << "written before the verdict";

        held.release();
        ASSERT_TRUE(waitUntil([&] { return sale.isReady() && next.isReady() && txn.isReady(); }, "the queued writes"));
        EXPECT_EQ(codeOfTask(std::move(sale)), c.code);
        EXPECT_EQ(codeOfTask(std::move(next)), c.code);
        EXPECT_EQ(codeOfTask(std::move(txn)), c.code);
        EXPECT_EQ(client->waitingForIntegrity(), 0);
        EXPECT_EQ(client->integrity().ok, !c.damaged);
        EXPECT_EQ(fileHolds(file, "vente"), !c.damaged);
        EXPECT_EQ(fileHolds(file, "suite"), !c.damaged);
        if (!c.damaged) {
            EXPECT_EQ(await(d.doc("autres/vente").get()).get("n"), Value(2));
            EXPECT_EQ(await(d.doc("autres/suite").get()).get("apres"), Value(2));
        }
        EXPECT_EQ(codeOfTask(d.doc("autres/apres").set(Map{{"a", 1}})), c.code) << "a write after the verdict";

        d = Database(nullptr);
        client.reset();
        EXPECT_EQ(QFile::exists(LocalClient::openMarkerPath(file)), c.damaged) << "the marker keeps a failure only";
        auto reopened = LocalClient::open(file, clock);
        EXPECT_EQ(codeOfTask(Database(reopened).doc("autres/x").set(Map{{"a", 1}})), c.code) << "the next open";
        EXPECT_EQ(reopened->integrity().ok, !c.damaged);
    }
}

// A till killed before its log held anything leaves an empty log: the open marker still asks
// for the check. A file that failed it stays read-only through later clean stops.
TEST(LocalClientIntegrity, AKilledRunWithAnEmptyLogIsCheckedAndAFailedFileStaysReadOnly) {
    platform::SystemClock clock;
    QTemporaryDir dir;
    const QString file = dir.filePath("dorvik.db");
    {
        Database d(LocalClient::open(file, clock));
        fillProducts(d);
    }
    EXPECT_FALSE(QFile::exists(LocalClient::openMarkerPath(file))) << "a clean close removes it";
    ASSERT_NO_FATAL_FAILURE(damageMiddlePage(file));
    ASSERT_NO_FATAL_FAILURE(runKilledTill(file, clock));
    ASSERT_EQ(QFileInfo(file + "-wal").size(), 0) << "the killed run wrote nothing";

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "after the kill" : "after a clean stop");
        auto client = LocalClient::open(file, clock);
        EXPECT_TRUE(client->integrity().checked);
        EXPECT_FALSE(client->integrity().ok);
        EXPECT_EQ(codeOfTask(Database(client).doc("autres/x").set(Map{{"a", 1}})), Code::DataLoss);
    }
}

class LocalClientUpkeepTest : public LocalClientTest {
protected:
    void SetUp() override {
        client->setClock(clock);
    }
    void advanceDays(int days) { clock.setNow(clock.now().addDays(days)); }
    std::vector<qint64> sequences(const ChangeLogQuery& q) {
        std::vector<qint64> out;
        for (const auto& e : await(client->readChanges(q)).entries) out.push_back(e.sequence);
        return out;
    }
    platform::FakeClock clock;
};

TEST_P(LocalClientUpkeepTest, ChangeLogReadsFromASequenceByCollectionWithALimit) {
    set("produits/p1", Map{{"n", 1}});                   // 1
    set("commandes/c1", Map{{"n", 1}});                  // 2
    set("produits/p1/cles/k1", Map{{"n", 1}});           // 3: a sub-collection, not "produits"
    update("produits/p1", Map{{"n", 2}});                // 4
    await(db.doc("produits/p2").create(Map{{"n", 1}}));  // 5
    await(db.doc("commandes/c1").remove());              // 6

    struct Case {
        const char* name;
        ChangeLogQuery query;
        std::vector<qint64> expected;
    };
    const std::vector<Case> cases = {
        {"everything", {0, "", 100}, {1, 2, 3, 4, 5, 6}},
        {"after a sequence", {4, "", 100}, {5, 6}},
        {"one collection", {0, "produits", 100}, {1, 4, 5}},
        {"a sub-collection", {0, "produits/p1/cles", 100}, {3}},
        {"limited", {1, "", 2}, {2, 3}},
        {"nothing new", {6, "", 100}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(sequences(c.query), c.expected) << c.name;

    const ChangeLogPage page = await(client->readChanges({4, "", 100}));
    ASSERT_EQ(page.entries.size(), 2u);
    EXPECT_EQ(page.lastSequence, 6);
    EXPECT_EQ(page.entries[0].path, "produits/p2");
    EXPECT_EQ(page.entries[0].kind, "create");
    EXPECT_EQ(page.entries[1].kind, "delete");
    EXPECT_EQ(page.entries[1].at, Timestamp::fromDateTime(clock.now()));
    EXPECT_EQ(codeOf([&] { await(client->readChanges({0, "produits/p1", 10})); }), Code::InvalidArgument);
    EXPECT_EQ(codeOf([&] { await(client->readChanges({0, "", 0})); }), Code::InvalidArgument);
}

TEST_P(LocalClientUpkeepTest, PruningKeepsTheWindowsAndTheLastVersion) {
    upkeep::Retention r;
    r.replayGuardWindow = std::chrono::hours(24 * 3);
    r.changeLogWindow = std::chrono::hours(24 * 2);
    client->setRetention(r);

    const auto commitWithId = [&](const QString& opId, int n) {
        std::vector<Write> w{Write{Write::Kind::Update, "c/a", Map{{"n", FieldValue::increment(n)}}, {}}};
        await(client->commit(std::move(w), opId));
    };
    set("c/a", Map{{"n", 0}});  // sequence 1, day 0
    commitWithId("op-day0", 1);  // 2, day 0
    advanceDays(2);
    commitWithId("op-day2", 10);  // 3, day 2
    advanceDays(1);                // day 3

    const upkeep::PruneResult first = client->prune();
    EXPECT_EQ(first.changes, 2) << "entries older than two days";
    EXPECT_EQ(first.operationIds, 0) << "the guard keeps three days";
    // Replays inside the guard's window are still recognised.
    commitWithId("op-day0", 1);
    commitWithId("op-day2", 10);
    EXPECT_EQ(get("c/a").get("n"), Value(11));

    // A catch-up that saw everything goes on; one that did not is told to read again.
    EXPECT_EQ(sequences({2, "", 10}), std::vector<qint64>{3});
    EXPECT_EQ(codeOf([&] { await(client->readChanges({1, "", 10})); }), Code::OutOfRange);
    EXPECT_EQ(codeOf([&] { await(client->readChanges({0, "c", 10})); }), Code::OutOfRange);

    advanceDays(30);
    const upkeep::PruneResult second = client->prune();
    EXPECT_EQ(second.operationIds, 3) << "the set's, day 0's and day 2's ids";
    EXPECT_EQ(second.changes, 0) << "the newest entry stays";
    // Past the window an id is forgotten: a replay that late is applied again.
    commitWithId("op-day0", 1);
    EXPECT_EQ(get("c/a").get("n"), Value(12));

    // Versions keep growing after pruning, so transactions still tell changes apart.
    const qint64 before = client->lastSequence();
    set("c/b", Map{{"n", 1}});
    EXPECT_EQ(client->lastSequence(), before + 1);
}

TEST_P(LocalClientUpkeepTest, PruningCutsTheLogFromItsOldEndInBoundedPasses) {
    upkeep::Retention r;
    r.changeLogWindow = std::chrono::hours(24);
    r.changesPerPrune = 2;
    client->setRetention(r);
    for (int n = 0; n < 5; ++n) set("c/a", Map{{"n", n}});  // 1-5, day 0
    advanceDays(2);
    set("c/a", Map{{"n", 5}});  // 6, day 2
    advanceDays(-2);
    set("c/a", Map{{"n", 6}});  // 7, stamped day 0 by a clock set back
    advanceDays(2);

    const upkeep::PruneResult first = client->prune();
    EXPECT_EQ(first.changes, 2);
    EXPECT_TRUE(first.more);
    EXPECT_EQ(sequences({2, "", 10}), (std::vector<qint64>{3, 4, 5, 6, 7}));
    const upkeep::PruneResult second = client->prune();
    EXPECT_EQ(second.changes, 2);
    const upkeep::PruneResult third = client->prune();
    EXPECT_EQ(third.changes, 1);
    EXPECT_FALSE(third.more);
    // The entry stamped before a younger one stays with it: the log remains one run.
    EXPECT_EQ(sequences({5, "", 10}), (std::vector<qint64>{6, 7}));
    EXPECT_EQ(client->prune().changes, 0);
}

TEST_P(LocalClientUpkeepTest, CommitsPruneOnTheirOwn) {
    upkeep::Retention r;
    r.changeLogWindow = std::chrono::hours(1);
    client->setRetention(r);
    set("c/a", Map{{"n", 0}});  // the first commit prunes (nothing yet)
    set("c/a", Map{{"n", 1}});
    advanceDays(1);
    for (int i = 0; i < LocalClient::kPruneEvery; ++i) set("c/b", Map{{"n", i}});
    // The old entries went with the pruning that the last commits ran.
    EXPECT_EQ(codeOf([&] { await(client->readChanges({0, "", 10})); }), Code::OutOfRange);
}

DOCDB_ON_EVERY_ENGINE(LocalClientUpkeepTest);
