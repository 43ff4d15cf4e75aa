#include "docdb/database.h"
#include "docdb/local_client.h"
#include "foundation/firestore_index_debug.h"
#include "foundation/query_list_model.h"
#include "support/faulty_client.h"
#include "support/qstring_printer.h"
#include "support/test_util.h"
#include "support/wait_until.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSet>

#include <gtest/gtest.h>

#include <ostream>

using namespace docdb;

namespace {

QStringList modelTesterFailures;
QtMessageHandler previousHandler = nullptr;

// The model tester reports through warnings of its own category; collect them as failures.
void collectModelTesterFailures(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
    if (ctx.category && QByteArray(ctx.category) == "qt.modeltest" && type >= QtWarningMsg) modelTesterFailures << msg;
    else if (previousHandler) previousHandler(type, ctx, msg);
}

class QueryListModelTest : public ::testing::Test {
protected:
    platform::SystemClock clock;
    std::shared_ptr<LocalClient> client = LocalClient::openInMemory(clock);
    Database db{client};
    QStringList log;

    void SetUp() override {
        modelTesterFailures.clear();
        previousHandler = qInstallMessageHandler(collectModelTesterFailures);
    }
    void TearDown() override {
        qInstallMessageHandler(previousHandler);
        EXPECT_TRUE(modelTesterFailures.isEmpty()) << modelTesterFailures.join('\n').toStdString();
    }

    // The model under a tester, with every row signal written to the log. The tester calls
    // fetchMore() itself whenever rows change, so tests that count pages go without it.
    std::unique_ptr<QueryListModel> watch(const Query& q, int pageSize = QueryListModel::kDefaultPageSize, bool tester = true) {
        auto m = std::make_unique<QueryListModel>(q, QueryListModel::Formatter{}, pageSize);
        if (tester) new QAbstractItemModelTester(m.get(), QAbstractItemModelTester::FailureReportingMode::Warning, m.get());
        QObject::connect(m.get(), &QAbstractItemModel::rowsInserted, [this](const QModelIndex&, int a, int b) {
            log << QStringLiteral("insert %1-%2").arg(a).arg(b);
        });
        QObject::connect(m.get(), &QAbstractItemModel::rowsRemoved, [this](const QModelIndex&, int a, int b) {
            log << QStringLiteral("remove %1-%2").arg(a).arg(b);
        });
        QObject::connect(m.get(), &QAbstractItemModel::rowsMoved, [this](const QModelIndex&, int a, int, const QModelIndex&, int to) {
            log << QStringLiteral("move %1>%2").arg(a).arg(to);
        });
        QObject::connect(m.get(), &QAbstractItemModel::dataChanged, [this](const QModelIndex& a, const QModelIndex&) {
            log << QStringLiteral("change %1").arg(a.row());
        });
        QObject::connect(m.get(), &QAbstractItemModel::modelReset, [this] { log << QStringLiteral("reset"); });
        return m;
    }

    void set(const QString& path, const Map& data) { await(db.doc(path).set(data)); }
    static void drain(std::source_location at = std::source_location::current()) { settlePosted(at); }
    // Until the model asks for nothing more by itself.
    static void settle(const QueryListModel& m, std::source_location at = std::source_location::current()) {
        drain();
        waitOrFail([&] { return !m.fetching(); }, "the model's fetches", at);
        drain();
    }
    static QStringList rows(const QueryListModel& m) {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r) out << m.index(r).data(QueryListModel::IdRole).toString();
        return out;
    }
    QStringList queryIds(const Query& q) {
        QStringList out;
        const QuerySnapshot snap = await(q.get());
        for (const auto& d : snap.docs()) out << d.id();
        return out;
    }
    QStringList takeLog() { return std::exchange(log, {}); }
    // Products p000, p001... of shop b1 in price order, flagged "match" where wanted.
    void seed(int count, const std::function<bool(int)>& match) {
        WriteBatch batch = db.batch();
        for (int i = 0; i < count; ++i)
            batch.set(db.doc(QStringLiteral("produits/p%1").arg(i, 3, 10, QLatin1Char('0'))),
                      Map{{"boutique", "b1"}, {"prix", i}, {"match", match(i)}});
        await(batch.commit());
    }
    static QStringList ids(int from, int to) {
        QStringList out;
        for (int i = from; i < to; ++i) out << QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0'));
        return out;
    }
};

Query shopProducts(const Database& db) {
    return db.collection("produits").whereEqualTo("boutique", "b1").orderBy("prix");
}

bool matching(const DocumentSnapshot& d) { return d.data().value("match").toBool(); }
bool none(const DocumentSnapshot&) { return false; }

}  // namespace

TEST_F(QueryListModelTest, FirstSnapshotArrivesAsOneInsertion) {
    set("produits/a", Map{{"boutique", "b1"}, {"prix", 10}});
    set("produits/b", Map{{"boutique", "b1"}, {"prix", 20}});
    set("produits/c", Map{{"boutique", "b1"}, {"prix", 30}});
    set("produits/z", Map{{"boutique", "b2"}, {"prix", 5}});
    auto m = watch(shopProducts(db));
    EXPECT_FALSE(m->isLoaded());
    EXPECT_EQ(m->rowCount(), 0);
    drain();
    EXPECT_TRUE(m->isLoaded());
    EXPECT_EQ(rows(*m), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(takeLog(), QStringList{"insert 0-2"});
    EXPECT_EQ(m->index(1).data(Qt::DisplayRole).toString(), "b");
    EXPECT_EQ(m->index(1).data(QueryListModel::PathRole).toString(), "produits/b");
}

// Each write, the row signals it must give, never a reset; the rows always match the query.
TEST_F(QueryListModelTest, WritesBecomeInsertsMovesRemovalsAndChanges) {
    for (auto [id, prix] : {std::pair{"a", 10}, {"b", 20}, {"c", 30}, {"d", 40}})
        set(QStringLiteral("produits/%1").arg(id), Map{{"boutique", "b1"}, {"prix", prix}, {"nom", id}});
    const Query q = shopProducts(db);
    auto m = watch(q);
    drain();
    takeLog();
    struct Step {
        const char* what;
        std::function<void()> write;
        QStringList expected;
    };
    const std::vector<Step> steps = {
        {"enters in the middle", [&] { set("produits/x", Map{{"boutique", "b1"}, {"prix", 25}, {"nom", "x"}}); }, {"insert 2-2"}},
        {"enters first", [&] { set("produits/y", Map{{"boutique", "b1"}, {"prix", 1}, {"nom", "y"}}); }, {"insert 0-0"}},
        {"price rise moves it down", [&] { await(db.doc("produits/a").update(Map{{"prix", 35}})); }, {"move 1>5", "change 4"}},
        {"price drop moves it up", [&] { await(db.doc("produits/d").update(Map{{"prix", 0}})); }, {"move 5>0", "change 0"}},
        {"other field changes in place", [&] { await(db.doc("produits/b").update(Map{{"nom", "B"}})); }, {"change 2"}},
        {"deleted", [&] { await(db.doc("produits/x").remove()); }, {"remove 3-3"}},
        {"leaves the shop", [&] { await(db.doc("produits/y").update(Map{{"boutique", "b2"}})); }, {"remove 1-1"}},
        {"unrelated shop", [&] { set("produits/w", Map{{"boutique", "b2"}, {"prix", 3}}); }, {}},
        {"one batch, two changes",
         [&] {
             WriteBatch batch = db.batch();
             batch.remove(db.doc("produits/b"));
             batch.set(db.doc("produits/v"), Map{{"boutique", "b1"}, {"prix", 100}});
             await(batch.commit());
         },
         {"remove 1-1", "insert 3-3"}},
    };
    for (const Step& s : steps) {
        s.write();
        drain();
        EXPECT_EQ(takeLog(), s.expected) << s.what;
        EXPECT_EQ(rows(*m), queryIds(q)) << s.what;
    }
    EXPECT_EQ(m->index(0).data(Qt::DisplayRole).toString(), "d");
}

TEST_F(QueryListModelTest, PagesByRaisingTheLimit) {
    for (int i = 0; i < 25; ++i)
        set(QStringLiteral("produits/p%1").arg(i, 2, 10, QLatin1Char('0')), Map{{"boutique", "b1"}, {"prix", 10 * (i + 1)}});
    const Query q = shopProducts(db);
    auto m = watch(q, 10, false);
    drain();
    EXPECT_EQ(m->rowCount(), 10);
    EXPECT_EQ(m->limit(), 10);
    EXPECT_TRUE(m->canFetchMore({}));
    takeLog();

    m->fetchMore({});
    EXPECT_FALSE(m->canFetchMore({})) << "one page at a time";
    EXPECT_EQ(m->rowCount(), 10) << "the rows stay while the next page loads";
    drain();
    EXPECT_EQ(takeLog(), QStringList{"insert 10-19"});
    EXPECT_EQ(rows(*m), queryIds(q.limit(20)));

    // A page full of rows: a new first product pushes the last one out.
    set("produits/first", Map{{"boutique", "b1"}, {"prix", 1}});
    drain();
    EXPECT_EQ(takeLog(), (QStringList{"remove 19-19", "insert 0-0"}));
    EXPECT_EQ(rows(*m), queryIds(q.limit(20)));

    m->fetchMore({});
    drain();
    EXPECT_EQ(takeLog(), QStringList{"insert 20-25"});
    EXPECT_EQ(m->rowCount(), 26);
    EXPECT_FALSE(m->canFetchMore({})) << "a short page holds everything";

    // A write while the next page loads is in the rows once it arrives.
    auto capped = watch(q.limit(15), 10, false);
    drain();
    takeLog();
    capped->fetchMore({});
    await(db.doc("produits/p00").remove());
    drain();
    EXPECT_EQ(rows(*capped), queryIds(q.limit(15)));
    EXPECT_EQ(capped->limit(), 15) << "the query's own limit caps the paging";
    EXPECT_FALSE(capped->canFetchMore({}));
    EXPECT_FALSE(log.contains("reset"));
}

// Random writes and batches over a small set of ids, with paging in between: the rows follow
// the query through row signals alone. Under the tester, which fetches more at every change,
// and without it, where the pages stay short.
TEST_F(QueryListModelTest, FollowsRandomWritesWithoutReset) {
    const Query q = db.collection("produits").whereEqualTo("boutique", "b1").orderBy("prix", true);
    for (const bool tester : {true, false}) {
        SCOPED_TRACE(tester ? "under the tester" : "alone");
        QRandomGenerator rng(1234);
        auto m = watch(q, 6, tester);
        drain();
        for (int step = 0; step < 150; ++step) {
            WriteBatch batch = db.batch();
            QSet<int> used;
            for (int w = 1 + int(rng.bounded(3)); w > 0; --w) {
                const int id = int(rng.bounded(30));
                if (used.contains(id)) continue;
                used.insert(id);
                const DocumentReference ref = db.doc(QStringLiteral("produits/p%1").arg(id));
                if (rng.bounded(4) == 0) batch.remove(ref);
                else batch.set(ref, Map{{"boutique", rng.bounded(3) ? "b1" : "b2"}, {"prix", int(rng.bounded(20))}, {"n", step}});
            }
            await(batch.commit());
            if (step % 25 == 10) m->fetchMore({});
            drain();
            ASSERT_EQ(rows(*m), queryIds(q.limit(m->limit()))) << "step " << step;
        }
        EXPECT_GT(m->limit(), 6);
    }
    EXPECT_FALSE(log.contains("reset"));
}

TEST_F(QueryListModelTest, ChangesThatDoNotFitAreFollowedThroughTheDocuments) {
    set("produits/a", Map{{"boutique", "b1"}, {"prix", 1}});
    set("produits/b", Map{{"boutique", "b1"}, {"prix", 2}});
    auto m = watch(shopProducts(db));
    drain();
    takeLog();
    const SnapshotMetadata meta;
    DocumentSnapshot c("produits/c", Map{{"prix", 3}}, meta);
    DocumentSnapshot b("produits/b", Map{{"prix", 2}}, meta);
    // A removal at an index that holds another document.
    m->applySnapshot(QuerySnapshot({b, c}, {DocumentChange{DocumentChange::Type::Removed, b, 0, -1},
                                            DocumentChange{DocumentChange::Type::Added, c, -1, 1}}, meta));
    EXPECT_EQ(rows(*m), (QStringList{"b", "c"}));
    EXPECT_FALSE(log.contains("reset"));
}

TEST_F(QueryListModelTest, ListenerErrorIsReportedAndRowsStay) {
    auto m = watch(db.collection("produits/a"));  // a document path: not a collection
    QString code;
    QObject::connect(m.get(), &QueryListModel::failed, [&](const QString& c, const QString&) { code = c; });
    drain();
    EXPECT_EQ(code, Code::InvalidArgument);
    EXPECT_EQ(m->rowCount(), 0);
    EXPECT_FALSE(m->canFetchMore({}));
}

TEST_F(QueryListModelTest, ModelDestroyedBeforeItsFirstSnapshotIsNeverCalled) {
    set("produits/a", Map{{"boutique", "b1"}, {"prix", 1}});
    watch(shopProducts(db)).reset();
    drain();
    EXPECT_EQ(client->listenerCount(), 0);
}

// The first pages hold no match: the model reads on by itself until the view is filled, and
// the matches further down show without a scroll.
TEST_F(QueryListModelTest, ATestThatRefusesTheFirstPagesReadsOnUntilTheViewIsFilled) {
    seed(200, [](int i) { return i >= 65 && i < 110; });
    auto m = watch(shopProducts(db), 30, false);
    m->setLocalTest(matching);
    EXPECT_EQ(m->status(), QueryListModel::Status::loading);
    settle(*m);
    EXPECT_EQ(m->limit(), 120) << "the fourth page fills the 30 rows wanted";
    EXPECT_EQ(rows(*m), ids(65, 110));
    EXPECT_EQ(m->status(), QueryListModel::Status::ready);
    EXPECT_TRUE(m->canFetchMore({}));
    EXPECT_FALSE(log.contains("reset"));

    // Once filled, further pages come only as the view asks.
    m->fetchMore({});
    settle(*m);
    EXPECT_EQ(m->limit(), 150);
    EXPECT_EQ(rows(*m), ids(65, 110));

    // A match leaving, one entering far down and one changing in place: one row signal each.
    takeLog();
    await(db.doc("produits/p070").update(Map{{"match", false}}));
    await(db.doc("produits/p140").update(Map{{"match", true}}));
    await(db.doc("produits/p080").update(Map{{"nom", "renamed"}}));
    drain();
    EXPECT_EQ(rows(*m), ids(65, 70) + ids(71, 110) + QStringList{"p140"});
    QStringList signalsGiven = takeLog();
    signalsGiven.sort();  // the writes may arrive in one snapshot or several
    EXPECT_EQ(signalsGiven, (QStringList{"change 14", "insert 44-44", "remove 5-5"}));
}

// The model reads at most kBurstPages pages by itself; a view's fetchMore() starts another
// burst. A new test is tried on the documents held, without a query.
TEST_F(QueryListModelTest, ABurstIsBoundedAndANewTestIsTriedOnTheDocumentsHeld) {
    auto faulty = std::make_shared<FaultyClient>(client, clock);
    Database fdb{faulty};
    seed(500, [](int i) { return i == 300; });
    auto m = watch(shopProducts(fdb), 10, false);
    m->setLocalTest(none);
    settle(*m);
    constexpr int burst = QueryListModel::kBurstPages;
    EXPECT_EQ(m->limit(), 10 * (1 + burst));
    EXPECT_EQ(m->rowCount(), 0);
    EXPECT_EQ(m->status(), QueryListModel::Status::loading) << "later pages may still match";
    EXPECT_TRUE(m->canFetchMore({}));

    m->fetchMore({});
    settle(*m);
    EXPECT_EQ(m->limit(), 10 * (2 + 2 * burst));

    const int listens = faulty->calls(FaultyClient::Kind::Listen);
    m->setLocalTest([](const DocumentSnapshot& d) { return d.id() < "p010"; });
    drain();
    EXPECT_EQ(rows(*m), ids(0, 10));
    // A redraw reads the rows and the status only.
    for (int r = 0; r < m->rowCount(); ++r) m->index(r).data(Qt::DisplayRole);
    (void)m->status();
    m->setWantedRows(m->wantedRows());
    drain();
    EXPECT_EQ(faulty->calls(FaultyClient::Kind::Listen), listens) << "no new query";

    // Showing fewer than wanted starts a new burst, which finds the one match further down.
    m->setLocalTest(matching);
    settle(*m);
    EXPECT_EQ(rows(*m), QStringList{"p300"});
    EXPECT_EQ(m->limit(), 10 * (2 + 3 * burst));
    EXPECT_EQ(m->status(), QueryListModel::Status::ready);
}

// What the test reads may change under it (an answer per row arriving later): retest() tests
// the documents held again without starting a burst of its own.
TEST_F(QueryListModelTest, ARetestShowsWhatNowPassesWithinTheBurst) {
    seed(500, [](int) { return false; });
    auto passing = std::make_shared<QSet<QString>>();
    auto m = watch(shopProducts(db), 10, false);
    m->setLocalTest([passing](const DocumentSnapshot& d) { return passing->contains(d.id()); });
    settle(*m);
    constexpr int burst = QueryListModel::kBurstPages;
    EXPECT_EQ(m->limit(), 10 * (1 + burst));
    passing->insert(QStringLiteral("p004"));
    passing->insert(QStringLiteral("p090"));
    m->retest();
    settle(*m);
    EXPECT_EQ(rows(*m), (QStringList{"p004", "p090"}));
    EXPECT_EQ(m->limit(), 10 * (1 + burst)) << "the spent burst is not renewed";
}

TEST_F(QueryListModelTest, AnExhaustedQueryWithNothingShownIsEmptyUntilAMatchIsWritten) {
    seed(25, [](int) { return false; });
    auto m = watch(shopProducts(db), 10);
    QList<QueryListModel::Status> seen;
    QObject::connect(m.get(), &QueryListModel::statusChanged, [&] { seen << m->status(); });
    m->setLocalTest(matching);
    settle(*m);
    EXPECT_TRUE(m->exhausted());
    EXPECT_EQ(m->status(), QueryListModel::Status::empty);
    EXPECT_EQ(seen, QList{QueryListModel::Status::empty}) << "never empty while pages were still coming";

    // Written to the store after the list opened: it shows without a restart.
    set("produits/new", Map{{"boutique", "b1"}, {"prix", 3}, {"match", true}});
    drain();
    EXPECT_EQ(rows(*m), QStringList{"new"});
    EXPECT_EQ(m->status(), QueryListModel::Status::ready);
}

// A refused read and a missing index fail with their code; once the right or the index is
// there, retry() shows the rows. A missing index is reported with its banner.
TEST_F(QueryListModelTest, AFailedQueryReportsItsErrorAndRetryShowsTheRows) {
    QStringList console;
    FirestoreIndexDebug::setConsoleSink([&](const QString& line) { console << line; });
    struct Case {
        const char* what;
        QString code;
        bool indexBanner;
    };
    for (const Case& c : {Case{"refused", Code::PermissionDenied, false}, Case{"missing index", Code::FailedPrecondition, true}}) {
        SCOPED_TRACE(c.what);
        console.clear();
        auto local = LocalClient::openInMemory(clock);
        auto faulty = std::make_shared<FaultyClient>(local, clock);
        Database fdb{faulty};
        await(fdb.doc("produits/a").set(Map{{"boutique", "b1"}, {"prix", 1}}));
        if (c.indexBanner) local->declareIndexedFields("produits", {"boutique"});
        else faulty->failWith(FaultyClient::Kind::Listen, Error(Code::PermissionDenied, "refused"), false, 1);
        auto m = watch(shopProducts(fdb));
        QString signalled;
        QObject::connect(m.get(), &QueryListModel::failed, [&](const QString& code, const QString&) { signalled = code; });
        drain();
        EXPECT_EQ(m->status(), QueryListModel::Status::failed);
        EXPECT_EQ(signalled, c.code);
        EXPECT_EQ(m->errorCode(), c.code);
        EXPECT_FALSE(m->errorMessage().isEmpty());
        EXPECT_FALSE(m->canFetchMore({}));
        EXPECT_EQ(console.join('\n').contains("INDEX"), c.indexBanner) << console.join('\n').toStdString();

        if (c.indexBanner) local->declareIndexedFields("produits", {"boutique", "prix"});
        m->retry();
        EXPECT_EQ(m->status(), QueryListModel::Status::loading);
        drain();
        EXPECT_EQ(m->status(), QueryListModel::Status::ready);
        EXPECT_EQ(rows(*m), QStringList{"a"});
        EXPECT_TRUE(m->errorCode().isEmpty());
    }
    FirestoreIndexDebug::setConsoleSink({});
}

TEST_F(QueryListModelTest, SetQueryStartsANewListAndRestartGoesBackToTheFirstPage) {
    seed(30, [](int i) { return i % 2 == 0; });
    auto m = watch(shopProducts(db), 10, false);
    drain();
    m->fetchMore({});
    drain();
    ASSERT_EQ(m->limit(), 20);
    takeLog();

    m->restart();
    drain();
    EXPECT_EQ(m->limit(), 10);
    EXPECT_EQ(rows(*m), ids(0, 10));
    EXPECT_EQ(takeLog(), QStringList{"remove 10-19"}) << "the first page's rows stay";

    m->fetchMore({});
    drain();
    takeLog();
    const Query matches = db.collection("produits").whereEqualTo("match", true).orderBy("prix", true);
    m->setQuery(matches);
    // Until the new query answers, the old rows stay on screen rather than an empty frame.
    EXPECT_EQ(rows(*m), ids(0, 20));
    EXPECT_FALSE(m->isLoaded());
    EXPECT_EQ(m->status(), QueryListModel::Status::loading);
    EXPECT_TRUE(m->answering());
    drain();
    EXPECT_FALSE(m->answering());
    EXPECT_FALSE(takeLog().contains("reset"));
    EXPECT_EQ(m->limit(), 10);
    EXPECT_EQ(rows(*m), queryIds(matches.limit(10)));
    EXPECT_EQ(m->index(0).data(QueryListModel::IdRole).toString(), "p028");

    // A new query that fails takes the old rows away: they would pass for its result.
    m->setQuery(db.collection("produits/a"));
    drain();
    EXPECT_EQ(m->status(), QueryListModel::Status::failed);
    EXPECT_EQ(m->rowCount(), 0);
    EXPECT_FALSE(m->answering()) << "a failed query holds up nothing behind it";
}

// A view that would show its whole first page asks the rows that fill it in the first answer,
// not a page and then the next; told too late, or showing less, it changes nothing.
TEST_F(QueryListModelTest, AViewThatWouldShowTheWholeFirstPageIsFilledByTheFirstAnswer) {
    seed(35, [](int) { return true; });
    struct Case {
        const char* what;
        std::optional<int> cap;
        int shown;
        bool afterFirstAnswer;
        qint64 limit;
    };
    const std::vector<Case> cases = {
        {"shows twelve of ten", std::nullopt, 12, false, 20},
        {"shows all ten", std::nullopt, 10, false, 20},
        {"shows five", std::nullopt, 5, false, 10},
        {"the query's own limit caps it", 15, 12, false, 15},
        {"told after the first answer", std::nullopt, 12, true, 10},
    };
    for (const Case& c : cases) {
        const Query q = c.cap ? shopProducts(db).limit(*c.cap) : shopProducts(db);
        auto m = watch(q, 10, false);
        int answers = 0;
        QObject::connect(m.get(), &QueryListModel::snapshotApplied, [&answers] { ++answers; });
        if (c.afterFirstAnswer) drain();
        m->fitFirstPage(c.shown);
        drain();
        EXPECT_EQ(m->limit(), c.limit) << c.what;
        EXPECT_EQ(answers, 1) << c.what;
        EXPECT_EQ(rows(*m), ids(0, int(c.limit))) << c.what;
        EXPECT_EQ(takeLog(), QStringList{QStringLiteral("insert 0-%1").arg(c.limit - 1)}) << c.what;
    }
}

// What follows the documents (an order screen's figures) hears of their changes, never of the
// answers to what the list asked itself: its first page, a further page, a new query.
TEST_F(QueryListModelTest, OnlyAChangeOfTheDocumentsFollowedIsTold) {
    seed(15, [](int) { return true; });
    auto m = watch(shopProducts(db), 10, false);
    QStringList told;
    QObject::connect(m.get(), &QueryListModel::documentsChanged, [&] { told << "changed"; });
    QObject::connect(m.get(), &QueryListModel::snapshotApplied, [&] { told << "applied"; });
    settle(*m);
    EXPECT_EQ(std::exchange(told, {}), QStringList{"applied"}) << "the first page";
    m->fetchMore(QModelIndex());
    settle(*m);
    EXPECT_EQ(std::exchange(told, {}), QStringList{"applied"}) << "a further page";
    set("produits/p003", Map{{"boutique", "b1"}, {"prix", 3}, {"match", false}});
    settle(*m);
    EXPECT_EQ(std::exchange(told, {}), (QStringList{"changed", "applied"})) << "a document changed";
    set("produits/new", Map{{"boutique", "b1"}, {"prix", 100}});
    settle(*m);
    EXPECT_EQ(std::exchange(told, {}), (QStringList{"changed", "applied"})) << "a document added";
    m->setQuery(shopProducts(db).limit(5));
    settle(*m);
    EXPECT_EQ(std::exchange(told, {}), QStringList{"applied"}) << "a new query";
}
