#include "fixtures.h"
#include "bench_process.h"
#include "raw_postgres.h"
#include "raw_sqlite.h"

#include "app_indexes/application_indexes.h"
#include "docdb/local_client.h"
#include "docdb/pg_engine.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <limits>

using namespace docdb;
using namespace bench;

namespace {

std::vector<Write> setAll(const std::vector<Produit>& products, size_t from, size_t to, const QString& coll) {
    std::vector<Write> writes;
    for (size_t i = from; i < to; ++i)
        writes.push_back(Write{Write::Kind::Set, coll + QLatin1Char('/') + products[i].id, toDocument(products[i]), {}});
    return writes;
}

void load(LocalClient& client, const std::vector<Produit>& products, const QString& coll) {
    for (size_t start = 0; start < products.size(); start += 500)
        sync(client.commit(setAll(products, start, std::min(products.size(), start + 500), coll), newOperationId()));
}

QuerySpec searchInShop(const QString& shop, const QString& term);

// The 100,000 products on both sides, built once per process.
struct Catalogue {
    std::shared_ptr<LocalClient> docdb;
    std::unique_ptr<RawSqlite> raw;

    static Catalogue& get() {
        static Catalogue c = [] {
            QElapsedTimer t;
            t.start();
            Catalogue c;
            const auto products = makeProducts(kProducts, 42);
            c.docdb = LocalClient::open(workDir() + "/catalogue_docdb.sqlite", benchProcess().clock());
            declareApplicationIndexes(*c.docdb);
            load(*c.docdb, products, "produits");
            const qint64 docdbMs = t.restart();
            c.raw = std::make_unique<RawSqlite>(workDir() + "/catalogue_raw.sqlite");
            c.raw->insertProducts(products);
            std::fprintf(stderr, "fixture: %d products, engine %lld ms, raw %lld ms\n", kProducts, docdbMs,
                         t.elapsed());
            // What the fixture left for the event loop runs here, and both sides start with
            // their pages read.
            QCoreApplication::processEvents();
            sync(c.docdb->getQuery(searchInShop(shopId(0), "co"), Source::Default));
            c.raw->searchInShop(shopId(0), "co", 20);
            return c;
        }();
        return c;
    }
};

QuerySpec searchInShop(const QString& shop, const QString& term) {
    QuerySpec q;
    q.collectionPath = "produits";
    q.filters.push_back(Filter{"categorie.boutique.id", Filter::Op::Eq, shop});
    q.filters.push_back(Filter{"search_terme", Filter::Op::ArrayContains, term});
    q.limit = 20;
    return q;
}

QuerySpec searchLowStockInShop(const QString& shop, const QString& term) {
    QuerySpec q = searchInShop(shop, term);
    q.filters.push_back(Filter{"stock", Filter::Op::Le, 10});
    q.filters.push_back(Filter{"stock", Filter::Op::Gt, 0});
    q.orderBy.push_back(OrderBy{"stock", false});
    return q;
}

void BM_Search_Engine(benchmark::State& state) {
    auto& c = Catalogue::get();
    int i = 0, found = 0;
    for (auto _ : state) {
        const auto snap = sync(c.docdb->getQuery(searchInShop(shopId(i++ % kShops), "co"), Source::Default));
        found += int(snap.size());
    }
    state.counters["docs"] = double(found) / double(std::max(1, i));
}

void BM_Search_RawSqlite(benchmark::State& state) {
    auto& c = Catalogue::get();
    int i = 0, found = 0;
    for (auto _ : state) found += int(c.raw->searchInShop(shopId(i++ % kShops), "co", 20).size());
    state.counters["docs"] = double(found) / double(std::max(1, i));
}

void BM_SearchLowStock_Engine(benchmark::State& state) {
    auto& c = Catalogue::get();
    int i = 0, found = 0;
    for (auto _ : state) {
        const auto snap = sync(c.docdb->getQuery(searchLowStockInShop(shopId(i++ % kShops), "co"), Source::Default));
        found += int(snap.size());
    }
    state.counters["docs"] = double(found) / double(std::max(1, i));
}

void BM_SearchLowStock_RawSqlite(benchmark::State& state) {
    auto& c = Catalogue::get();
    int i = 0, found = 0;
    for (auto _ : state) found += int(c.raw->searchLowStockInShop(shopId(i++ % kShops), "co", 10, 20).size());
    state.counters["docs"] = double(found) / double(std::max(1, i));
}

// ---- the sale batch --------------------------------------------------------------------------

constexpr int kSaleProducts = 1000;
constexpr int kOrdersPerSession = 200;  // a cash session's list stays the size of a day's sales

std::vector<QString> saleProducts(int sale) {
    std::vector<QString> ids;
    for (int k = 0; k < kSaleLines; ++k)
        ids.push_back(QStringLiteral("P%1").arg((sale * 7 + k * 131) % kSaleProducts, 6, 10, QLatin1Char('0')));
    return ids;
}

std::vector<Write> saleWrites(int sale, const QString& runTag) {
    const QString orderId = QStringLiteral("%1-%2").arg(runTag).arg(sale);
    const auto ids = saleProducts(sale);
    std::vector<Write> writes;
    writes.push_back(Write{Write::Kind::Set, "commandes/" + orderId, saleOrder(orderId, ids), {}});
    for (const auto& pid : ids)
        writes.push_back(Write{Write::Kind::Update, "produits/" + pid, Map{{"stock", FieldValue::increment(-1)}}, {}});
    SetOptions merge;
    merge.merge = true;
    const QString session = QStringLiteral("caisses/%1-%2").arg(runTag).arg(sale / kOrdersPerSession);
    writes.push_back(Write{Write::Kind::Set, session, Map{{"commandes", FieldValue::arrayUnion(Array{orderId})}}, merge});
    return writes;
}

void BM_SaleBatch_Engine(benchmark::State& state) {
    static auto client = [] {
        auto c = LocalClient::open(workDir() + "/sales_docdb.sqlite", benchProcess().clock());
        declareApplicationIndexes(*c);
        load(*c, makeProducts(kSaleProducts, 7), "produits");
        return c;
    }();
    static int run = 0;
    const QString tag = QStringLiteral("r%1").arg(run++);
    int sale = 0;
    for (auto _ : state) sync(client->commit(saleWrites(sale++, tag), newOperationId()));
}

// The raw sides' sale loop: the same order, lines and session list as the engine's batch.
template <class Raw>
void commitRawSales(benchmark::State& state, Raw& raw) {
    static int run = 0;  // one per raw side: each run's orders are new
    const QString tag = QStringLiteral("r%1").arg(run++);
    int sale = 0;
    for (auto _ : state) {
        const QString orderId = QStringLiteral("%1-%2").arg(tag).arg(sale);
        const auto ids = saleProducts(sale);
        raw.commitSale(saleOrder(orderId, ids), ids, QStringLiteral("%1-%2").arg(tag).arg(sale / kOrdersPerSession));
        ++sale;
    }
}

void BM_SaleBatch_RawSqlite(benchmark::State& state) {
    static auto raw = [] {
        auto r = std::make_unique<RawSqlite>(workDir() + "/sales_raw.sqlite");
        r->insertProducts(makeProducts(kSaleProducts, 7));
        return r;
    }();
    commitRawSales(state, *raw);
}

// ---- the sale batch and the change feed on PostgreSQL (the shared server's store) -----------

// A schema of this run in the benchmark's database; empty conninfo: none given.
store::PgSettings benchSchema(const char* what) {
    store::PgSettings pg;
    pg.conninfo = benchPgConninfo();
    pg.schema = QStringLiteral("bench_%1_%2").arg(QLatin1String(what)).arg(QCoreApplication::applicationPid());
    return pg;
}

std::shared_ptr<LocalClient> pgSalesStore() {
    static auto client = [] {
        auto c = LocalClient::openShared(benchSchema("engine"), benchProcess().clock());
        declareApplicationIndexes(*c);
        load(*c, makeProducts(kSaleProducts, 7), "produits");
        return c;
    }();
    return client;
}

void BM_SaleBatch_Postgres(benchmark::State& state) {
    if (benchPgConninfo().isEmpty()) return state.SkipWithError("no PostgreSQL: set DORVIK_BENCH_PG or DORVIK_TEST_PG");
    auto client = pgSalesStore();
    static int run = 0;
    const QString tag = QStringLiteral("r%1").arg(run++);
    int sale = 0;
    for (auto _ : state) sync(client->commit(saleWrites(sale++, tag), newOperationId()));
}

void BM_SaleBatch_RawPostgres(benchmark::State& state) {
    if (benchPgConninfo().isEmpty()) return state.SkipWithError("no PostgreSQL: set DORVIK_BENCH_PG or DORVIK_TEST_PG");
    static auto raw = [] {
        auto r = std::make_unique<RawPostgres>(benchPgConninfo(), benchSchema("raw").schema);
        r->insertProducts(makeProducts(kSaleProducts, 7));
        return r;
    }();
    commitRawSales(state, *raw);
}

// A sale committed by one store and heard by another over the same database (another server
// process): from the start of the commit until the listener there has the new order in its
// snapshot (the wake-up, the change-log read and the query's refresh).
void BM_FeedDelay_Postgres(benchmark::State& state) {
    if (benchPgConninfo().isEmpty()) return state.SkipWithError("no PostgreSQL: set DORVIK_BENCH_PG or DORVIK_TEST_PG");
    auto writer = pgSalesStore();
    auto reader = LocalClient::openShared(benchSchema("engine"), benchProcess().clock());
    declareApplicationIndexes(*reader);
    static int run = 0;
    const QString tag = QStringLiteral("feed%1").arg(run++);
    QuerySpec q;
    q.collectionPath = "commandes";
    q.filters.push_back(Filter{"boutique.id", Filter::Op::Eq, shopId(0)});
    q.orderBy.push_back(OrderBy{"date_commande", true});
    q.limit = 20;
    QString awaited;
    bool heard = false;
    const ListenerId id = reader->listenQuery(q, MetadataChanges::Exclude, [&](const QuerySnapshot& snap) {
        for (const auto& d : snap.docs())
            if (d.id() == awaited) heard = true;
    }, {});
    int sale = 0;
    for (auto _ : state) {
        std::vector<Write> writes = saleWrites(sale, tag);
        awaited = QStringLiteral("%1-%2").arg(tag).arg(sale);
        ++sale;
        // The newest first: the order carries the latest date.
        Map order = writes.front().data;
        order.insert("date_commande", Timestamp::fromMicros(QDateTime::currentMSecsSinceEpoch() * 1000 + sale));
        writes.front().data = order;
        heard = false;
        sync(writer->commit(std::move(writes), newOperationId()));
        QElapsedTimer waited;
        waited.start();
        while (!heard) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            if (waited.elapsed() > 10000) return state.SkipWithError("the listener never heard of the sale");
        }
    }
    reader->removeListener(id);
}

// ---- live queries ----------------------------------------------------------------------------

// What an idle writer's poll asks every second: the change log's ends (here the 100,000 changes
// of loading the catalogue); baseline, one product read by its path.
void BM_ChangeLogEnd_Engine(benchmark::State& state) {
    auto& c = Catalogue::get();
    ChangeLogQuery q;
    q.afterSequence = std::numeric_limits<qint64>::max() - 1;
    q.limit = 1;
    for (auto _ : state) benchmark::DoNotOptimize(c.docdb->readChangesNow(q).lastSequence);
}

void BM_OneDocumentRead_Engine(benchmark::State& state) {
    auto& c = Catalogue::get();
    const QString path = QStringLiteral("produits/") + makeProducts(1, 42).front().id;
    for (auto _ : state) benchmark::DoNotOptimize(c.docdb->readNow(path));
}

// On the 100,000-product catalogue: `listeners` live searches (shop and term "co", limit 20),
// `matching` of them on shop 0, the others on the other shops; one increment of a product in
// the matching listeners' windows; the time from the commit until each matching listener has
// its snapshot.
void BM_Notify_Engine(benchmark::State& state) {
    const int listeners = int(state.range(0));
    const int matching = int(state.range(1));
    auto& c = Catalogue::get();
    auto client = c.docdb;
    int received = 0;
    std::vector<ListenerId> ids;
    for (int l = 0; l < listeners; ++l) {
        const int shop = l < matching ? 0 : 1 + (l - matching) % (kShops - 1);
        ids.push_back(client->listenQuery(searchInShop(shopId(shop), "co"), MetadataChanges::Exclude,
                                          [&](const QuerySnapshot&) { ++received; }, {}));
    }
    auto drain = [&](int expected) {
        for (int spins = 0; received < expected; ++spins) {
            QCoreApplication::processEvents();
            if (spins > 1000000) {
                state.SkipWithError("listeners were not notified");
                return;
            }
        }
    };
    drain(listeners);  // first snapshots
    const auto first = sync(client->getQuery(searchInShop(shopId(0), "co"), Source::Default));
    const QString target = first.docs().front().path();
    const qint64 rerunsBefore = client->listenerReruns();
    int step = 1;
    for (auto _ : state) {
        received = 0;
        std::vector<Write> w;
        w.push_back(Write{Write::Kind::Update, target, Map{{"stock", FieldValue::increment(step)}}, {}});
        step = -step;  // the catalogue keeps its stock for the other benchmarks
        sync(client->commit(std::move(w), newOperationId()));
        drain(matching);
    }
    state.counters["reruns"] = double(client->listenerReruns() - rerunsBefore);
    for (auto id : ids) client->removeListener(id);
    QCoreApplication::processEvents();
    state.counters["listeners"] = listeners;
    state.counters["matching"] = matching;
}

}  // namespace

BENCHMARK(BM_SaleBatch_Engine)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_SaleBatch_RawSqlite)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_SaleBatch_Postgres)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_SaleBatch_RawPostgres)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_FeedDelay_Postgres)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(3);
// A fixed count: on a loaded machine the engine's first timed search once took a second, and the
// count guessed from it was one search a repetition, each figure then one search preempted or not.
BENCHMARK(BM_Search_Engine)->UseRealTime()->Unit(benchmark::kMicrosecond)->Iterations(2000)->Repetitions(5);
BENCHMARK(BM_Search_RawSqlite)->UseRealTime()->Unit(benchmark::kMicrosecond)->Iterations(2000)->Repetitions(5);
BENCHMARK(BM_SearchLowStock_Engine)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_SearchLowStock_RawSqlite)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_ChangeLogEnd_Engine)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_OneDocumentRead_Engine)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_Notify_Engine)
    ->Args({0, 0})
    ->Args({20, 1})
    ->Args({200, 1})
    ->Args({200, 20})
    ->Args({200, 100})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3);
