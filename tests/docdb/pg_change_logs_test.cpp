// The shared store's change logs, one per enterprise beside the shared one: a commit queues only
// behind the writers of its own log, each log is read and resumed on its own, and a store of the
// form with one log numbered by a single row is brought to this form with its entries kept.
#include "local_client_fixture.h"
#include "clock/clock.h"
#include "support/wait_until.h"

#include <thread>

using namespace docdb;

namespace {

std::vector<Write> setOne(const QString& path, Map data) { return {Write{Write::Kind::Set, path, std::move(data), {}}}; }

std::vector<Write> incrementOne(const QString& path) {
    return {Write{Write::Kind::Update, path, Map{{"n", FieldValue::increment(1)}}, {}}};
}

const LocalClient::WriteGuard kAnyWrite = [](const Write&, const std::optional<Map>&, const std::optional<Map>&,
                                             const LocalClient::Reader&) {};

void commitIn(LocalClient& db, const QString& log, std::vector<Write> writes) {
    db.commitGuardedInOne({LocalClient::GuardedBatch{std::move(writes), newOperationId()}}, kAnyWrite, {}, log);
}

std::vector<ChangeLogEntry> entriesOf(LocalClient& db, const QString& log, qint64 after = 0) {
    ChangeLogQuery q;
    q.log = log;
    q.afterSequence = after;
    q.limit = 1000;
    return db.readChangesNow(q).entries;
}

}  // namespace

class PgChangeLogs : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testpg::available()) GTEST_SKIP() << testpg::unavailableReason().toStdString();
        settings = testpg::freshSchema();
        db = LocalClient::openShared(settings, clock, LocalClient::OthersCommits::Ignored);
    }
    // Another connection that holds a log's head row, as a writer of that log in the middle of
    // its commit does.
    std::unique_ptr<store::SqlEngine> holdLog(const QString& log) {
        auto holder = store::openPostgresEngine(settings);
        holder->exec("SET idle_in_transaction_session_timeout TO 20000");
        holder->exec("BEGIN");
        holder->exec(QStringLiteral("SELECT seq FROM log_heads WHERE ent='%1' FOR UPDATE").arg(log));
        return holder;
    }
    std::shared_ptr<LocalClient> storeWithTimeout(int ms) {
        store::PgSettings s = settings;
        s.statementTimeoutMs = ms;
        return LocalClient::openShared(s, clock, LocalClient::OthersCommits::Ignored);
    }
    platform::SystemClock clock;
    store::PgSettings settings;
    std::shared_ptr<LocalClient> db;
};

TEST_F(PgChangeLogs, AnEnterprisesCommitGoesPastAnotherEnterprisesWriterButNotPastOneOfItsOwn) {
    commitIn(*db, "E1", setOne("commandes/a0", Map{{"e", "E1"}}));
    commitIn(*db, "E2", setOne("commandes/b0", Map{{"e", "E2"}}));
    auto held = holdLog("E1");
    // Bounded, so that a commit that queues fails instead of hanging the test.
    auto other = storeWithTimeout(3000);
    commitIn(*other, "E2", setOne("commandes/b1", Map{{"e", "E2"}}));
    commitIn(*other, "", setOne("reglages/r1", Map{{"x", 1}}));
    auto queued = storeWithTimeout(300);
    try {
        commitIn(*queued, "E1", setOne("commandes/a1", Map{{"e", "E1"}}));
        ADD_FAILURE() << "a commit of E1 went past E1's writer";
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), QLatin1String(Code::DeadlineExceeded)) << e.what();
    }
    held->exec("COMMIT");
    commitIn(*queued, "E1", setOne("commandes/a1", Map{{"e", "E1"}}));

    // Each log holds its own entries, in order, and nothing of the others'.
    QStringList e1, e2, shared;
    for (const auto& e : entriesOf(*db, "E1")) e1 << e.path;
    for (const auto& e : entriesOf(*db, "E2")) e2 << e.path;
    for (const auto& e : entriesOf(*db, "")) shared << e.path;
    EXPECT_EQ(e1, QStringList({"commandes/a0", "commandes/a1"}));
    EXPECT_EQ(e2, QStringList({"commandes/b0", "commandes/b1"}));
    EXPECT_EQ(shared, QStringList({"reglages/r1"}));
    const auto two = entriesOf(*db, "E1");
    ASSERT_EQ(two.size(), 2u);
    EXPECT_LT(two[0].sequence, two[1].sequence);
    EXPECT_EQ(db->lastSequence("E1"), two[1].sequence);
    // Resumed after its first entry, a reader gets the second alone.
    const auto rest = entriesOf(*db, "E1", two[0].sequence);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].path, "commandes/a1");
}

TEST_F(PgChangeLogs, WritersOfTwoLogsOnOneDocumentLoseNoWriteAndItsVersionOnlyGrows) {
    commitIn(*db, "", setOne("compteurs/c", Map{{"n", 0}}));
    // The shared log runs ahead of E1's, which began before: a document E1 writes next still
    // gets a later version than the one it had.
    commitIn(*db, "E1", setOne("commandes/a0", Map{{"e", "E1"}}));
    for (int i = 0; i < 5; ++i) commitIn(*db, "", incrementOne("compteurs/c"));
    qint64 version = 0;
    db->readNow("compteurs/c", &version);
    commitIn(*db, "E1", incrementOne("compteurs/c"));
    qint64 after = 0;
    db->readNow("compteurs/c", &after);
    EXPECT_GT(after, version);

    constexpr int kEach = 40;
    auto run = [this](const QString& log) {
        auto mine = LocalClient::openShared(settings, clock, LocalClient::OthersCommits::Ignored);
        for (int i = 0; i < kEach; ++i) commitIn(*mine, log, incrementOne("compteurs/c"));
    };
    std::vector<std::thread> writers;
    for (const QString& log : {QStringLiteral("E1"), QStringLiteral("E2"), QString()}) writers.emplace_back(run, log);
    for (auto& w : writers) w.join();
    EXPECT_EQ(db->readNow("compteurs/c")->value("n").toInt(), 6 + 3 * kEach);
    qint64 last = 0;
    db->readNow("compteurs/c", &last);
    EXPECT_EQ(last, std::max({db->lastSequence(""), db->lastSequence("E1"), db->lastSequence("E2")}))
        << "the last write of the document holds the highest number it was given";
}

// With each document's log chosen from the document, a commit's entries go each in its own
// document's log whatever log the commit names: a commit that finds a log it does not hold
// begins again holding every log it found, and is told one piece of news a log.
TEST_F(PgChangeLogs, EachEntryGoesInItsDocumentsLogWhateverLogTheCommitNames) {
    db->setLogOf([](const QString&, const std::optional<Map>& doc, const LocalClient::Reader&) {
        return doc ? doc->value("e").toString() : QString();
    });
    std::vector<std::pair<QString, QStringList>> told;  // log, paths
    db->onCommitted([&](const CommitNews& news) {
        QStringList paths;
        if (news.changes)
            for (const auto& c : *news.changes) paths << c.entry.path;
        told.emplace_back(news.log, paths);
    });
    struct Case {
        const char* name;
        QString named;                     // the log the commit names
        std::vector<std::pair<QString, QString>> docs;  // path, its enterprise
    };
    const std::vector<Case> cases{
        {"the log it names", "E1", {{"commandes/a1", "E1"}}},
        {"another log than it names", "", {{"commandes/b1", "E2"}}},
        {"three logs, the named one among them", "E2", {{"commandes/a2", "E1"}, {"commandes/b2", "E2"}, {"reglages/r1", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Write> writes;
        std::map<QString, QStringList> expected;
        for (const auto& [path, ent] : c.docs) {
            writes.push_back(Write{Write::Kind::Set, path, Map{{"e", ent}}, {}});
            expected[ent] << path;
        }
        told.clear();
        std::map<QString, qint64> before;
        for (const QString& log : {QString(), QStringLiteral("E1"), QStringLiteral("E2")}) before[log] = db->lastSequence(log);
        CommitNews written;
        await(db->commitGuarded(writes, newOperationId(), kAnyWrite, {}, &written, {}, c.named));
        std::map<QString, QStringList> heard;
        for (const auto& [log, paths] : told) heard[log] += paths;
        EXPECT_EQ(heard, expected) << "one piece of news a log, each with its log's entries";
        EXPECT_EQ(told.size(), expected.size());
        for (const auto& [log, paths] : expected) {
            QStringList logged;
            for (const auto& e : entriesOf(*db, log, before[log])) logged << e.path;
            EXPECT_EQ(logged, paths) << "log '" << log.toStdString() << "'";
        }
        ASSERT_TRUE(written.changes);
        EXPECT_EQ(written.changes->size(), c.docs.size()) << "the caller hears the whole commit";
        for (const auto& ch : *written.changes) {
            qint64 version = 0;
            db->readNow(ch.entry.path, &version);
            EXPECT_EQ(version, ch.entry.sequence) << ch.entry.path.toStdString();
        }
    }
}

// Writers of two logs may make the first document of a collection at once: the one that comes
// second waits for the other's collection row and commits with it.
TEST_F(PgChangeLogs, WritersOfTwoLogsMakingOneNewCollectionAtOnceBothCommit) {
    store::PgSettings named = settings;
    named.conninfo += QStringLiteral(" application_name=second_%1").arg(settings.schema);
    // Opened first: its schema's creation would wait on the other writer's table too.
    auto mine = LocalClient::openShared(named, clock, LocalClient::OthersCommits::Ignored);
    auto maker = store::openPostgresEngine(settings);
    maker->exec("SET idle_in_transaction_session_timeout TO 20000");
    maker->exec("BEGIN");
    maker->exec("INSERT INTO collections(path, grp) VALUES('neuves', 'neuves')");
    std::optional<QString> failure;
    std::thread second([&] {
        try {
            commitIn(*mine, "E2", setOne("neuves/n2", Map{{"e", "E2"}}));
        } catch (const Error& e) {
            failure = e.message();
        }
    });
    // Until the second writer waits on the first's row.
    auto watch = store::openPostgresEngine(settings);
    EXPECT_TRUE(waitUntil(
        [&] {
            auto s = watch->prepare(QStringLiteral("SELECT count(*)::bigint FROM pg_stat_activity WHERE wait_event_type = 'Lock'"
                                                   " AND application_name = 'second_%1'")
                                        .arg(settings.schema));
            return s->step() && s->integer(0) > 0;
        },
        "the second writer waits on the collection's row"));
    maker->exec("COMMIT");
    second.join();
    EXPECT_FALSE(failure) << failure.value_or(QString()).toStdString();
    EXPECT_TRUE(db->readNow("neuves/n2"));
}

TEST_F(PgChangeLogs, AWakeupNamesItsCommitsSequenceAndItsLogUnlessTheShared) {
    store::PgWakeups wakeups(settings);
    struct Case {
        QString log;
        QString path;
    };
    const std::vector<Case> cases{{"", "reglages/r0"}, {"E1", "commandes/a0"}, {"", "reglages/r1"}, {"E12", "commandes/b0"}};
    std::vector<std::pair<qint64, QString>> expected;
    for (const auto& c : cases) {
        commitIn(*db, c.log, setOne(c.path, Map{{"x", 1}}));
        expected.emplace_back(db->lastSequence(c.log), c.log);
    }
    std::vector<std::pair<qint64, QString>> heard;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const auto& w : wakeups.takeWakeups()) heard.emplace_back(w.sequence, w.log);
            return heard.size() >= expected.size();
        },
        "a wake-up for each commit"));
    EXPECT_EQ(heard, expected);
}

TEST_F(PgChangeLogs, EachLogIsPrunedOnItsOwnAndALogBegunLaterIsNotTakenForPruned) {
    // E1 begins once the shared log is at 3: its numbers start past that, and a reader that has
    // seen nothing of it reads it whole.
    for (int i = 0; i < 3; ++i) commitIn(*db, "", setOne(QStringLiteral("reglages/r%1").arg(i), Map{{"i", i}}));
    for (int i = 0; i < 3; ++i) commitIn(*db, "E1", setOne(QStringLiteral("commandes/a%1").arg(i), Map{{"i", i}}));
    const auto e1 = entriesOf(*db, "E1");
    ASSERT_EQ(e1.size(), 3u);
    EXPECT_EQ(e1[0].sequence, 4);

    // A pass a minute on: entries stamped in the same millisecond as the pass would count as
    // young and stop it.
    platform::FakeClock later(QDateTime::currentDateTime().addSecs(60));
    auto pruner = LocalClient::openShared(settings, later, LocalClient::OthersCommits::Ignored);
    upkeep::Retention keepTwo;
    keepTwo.changeLogWindow = std::chrono::seconds(0);
    keepTwo.changesPerPrune = 2;
    pruner->setRetention(keepTwo);
    const auto pruned = pruner->prune();
    EXPECT_EQ(pruned.changes, 4) << "two of each log's three";
    for (const QString& log : {QStringLiteral(""), QStringLiteral("E1")}) {
        SCOPED_TRACE(log.toStdString());
        ChangeLogQuery q;
        q.log = log;
        q.afterSequence = 0;
        try {
            db->readChangesNow(q);
            ADD_FAILURE() << "a reader from the start was not told it missed pruned entries";
        } catch (const Error& e) {
            EXPECT_EQ(e.code(), QLatin1String(Code::OutOfRange));
        }
        EXPECT_EQ(entriesOf(*db, log, db->lastSequence(log) - 1).size(), 1u);
    }
}

TEST_F(PgChangeLogs, AStoreWithOneLogNumberedByASingleRowIsUpgradedWithItsEntries) {
    for (int i = 0; i < 4; ++i) commitIn(*db, "", setOne(QStringLiteral("commandes/c%1").arg(i), Map{{"i", i}}));
    db.reset();
    testpg::toSingleRowChangeLog(settings);

    const QString done = store::upgradeSharedStore(settings);
    EXPECT_TRUE(done.contains("4 entries")) << done.toStdString();
    EXPECT_TRUE(store::upgradeSharedStore(settings).isEmpty()) << "a second run has nothing to do";

    db = LocalClient::openShared(settings, clock, LocalClient::OthersCommits::Ignored);
    EXPECT_EQ(db->lastSequence(), 4);
    const auto kept = entriesOf(*db, "");
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[3].path, "commandes/c3");
    // A reader that had seen two of them resumes at the third, and the log numbers on.
    EXPECT_EQ(entriesOf(*db, "", 2).size(), 2u);
    commitIn(*db, "", setOne("commandes/c4", Map{{"i", 4}}));
    commitIn(*db, "E1", setOne("commandes/a0", Map{{"i", 0}}));
    EXPECT_EQ(db->lastSequence(), 5);
    EXPECT_EQ(db->lastSequence("E1"), 6) << "an enterprise's log begins past the shared one";
    qint64 version = 0;
    EXPECT_EQ(db->readNow("commandes/c3", &version)->value("i"), Value(qint64(3)));
    EXPECT_EQ(version, 4);
}
