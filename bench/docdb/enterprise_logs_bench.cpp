// Enterprises committing sales at once on the shared server's store: each enterprise's tills
// through a store (a connection) of their own, its commits in its own change log, against the
// same commits all in the shared log, whose one head row every commit queues on.
#include "bench_figures.h"
#include "fixtures.h"
#include "bench_process.h"
#include "raw_postgres.h"

#include "app_indexes/application_indexes.h"
#include "docdb/local_client.h"
#include "docdb/pg_engine.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace docdb;
using namespace bench;

namespace {
namespace enterprise_logs {

constexpr int kMaxEnterprises = 16;
constexpr int kProductsEach = 200;
constexpr int kOrdersPerSession = 200;
constexpr auto kRunFor = std::chrono::seconds(3);

QString enterprise(int e) { return QStringLiteral("E%1").arg(e + 1); }
QString productOf(int e, int i) { return QStringLiteral("%1P%2").arg(enterprise(e)).arg(i, 4, 10, QLatin1Char('0')); }

// The checkout's batch: the order, a stock decrement per line, the order added to the cash
// session's list.
std::vector<Write> saleOf(int e, int sale, const QString& tag) {
    const QString orderId = QStringLiteral("%1-%2-%3").arg(enterprise(e), tag).arg(sale);
    std::vector<QString> ids;
    for (int k = 0; k < kSaleLines; ++k) ids.push_back(productOf(e, (sale * 7 + k * 31) % kProductsEach));
    std::vector<Write> writes;
    Map order = saleOrder(orderId, ids);
    order.insert("entreprise_id", enterprise(e));
    writes.push_back(Write{Write::Kind::Set, "commandes/" + orderId, order, {}});
    for (const auto& pid : ids)
        writes.push_back(Write{Write::Kind::Update, "produits/" + pid, Map{{"stock", FieldValue::increment(-1)}}, {}});
    SetOptions merge;
    merge.merge = true;
    const QString session = QStringLiteral("caisses/%1-%2-%3").arg(enterprise(e), tag).arg(sale / kOrdersPerSession);
    writes.push_back(Write{Write::Kind::Set, session, Map{{"commandes", FieldValue::arrayUnion(Array{orderId})}}, merge});
    return writes;
}

// Each enterprise's products, and a store per enterprise as a request worker holds it.
struct Enterprises {
    store::PgSettings pg;
    std::vector<std::shared_ptr<LocalClient>> stores;

    static Enterprises& get() {
        static Enterprises f = [] {
            Enterprises f;
            f.pg.conninfo = benchPgConninfo();
            f.pg.schema = QStringLiteral("bench_ents_%1").arg(QCoreApplication::applicationPid());
            const auto products = makeProducts(kProductsEach, 7);
            for (int e = 0; e < kMaxEnterprises; ++e) {
                auto store = LocalClient::openShared(f.pg, benchProcess().clock(), LocalClient::OthersCommits::Ignored);
                declareApplicationIndexes(*store);
                std::vector<Write> writes;
                for (int i = 0; i < kProductsEach; ++i) {
                    Map doc = toDocument(products[size_t(i)]);
                    doc.insert("entreprise_id", enterprise(e));
                    writes.push_back(Write{Write::Kind::Set, "produits/" + productOf(e, i), doc, {}});
                }
                sync(store->commit(std::move(writes), newOperationId()));
                f.stores.push_back(std::move(store));
            }
            return f;
        }();
        return f;
    }
};

const LocalClient::WriteGuard kAllowed = [](const Write&, const std::optional<Map>&, const std::optional<Map>&,
                                            const LocalClient::Reader&) {};

// range(0): enterprises committing at once; range(1): 1 when each has its own log, 0 when all
// commit in the shared one. Every enterprise commits sale after sale for kRunFor.
void BM_EnterpriseSales_Postgres(benchmark::State& state) {
    if (benchPgConninfo().isEmpty()) return state.SkipWithError("no PostgreSQL: set DORVIK_BENCH_PG or DORVIK_TEST_PG");
    const int enterprises = int(state.range(0));
    const bool ownLogs = state.range(1) != 0;
    auto& f = Enterprises::get();
    static int run = 0;
    const QString tag = QStringLiteral("r%1").arg(run++);
    std::atomic<qint64> commits = 0;
    std::atomic<bool> failed = false;
    double seconds = 0;
    for (auto _ : state) {
        std::vector<std::thread> tills;
        QElapsedTimer wall;
        wall.start();
        const auto until = std::chrono::steady_clock::now() + kRunFor;
        for (int e = 0; e < enterprises; ++e)
            tills.emplace_back([&, e] {
                LocalClient& store = *f.stores[size_t(e)];
                const QString log = ownLogs ? enterprise(e) : QString();
                try {
                    for (int sale = 0; std::chrono::steady_clock::now() < until; ++sale) {
                        store.commitGuardedInOne({LocalClient::GuardedBatch{saleOf(e, sale, tag), newOperationId()}},
                                                 kAllowed, {}, log);
                        ++commits;
                    }
                } catch (const std::exception& ex) {
                    std::fprintf(stderr, "enterprise %d: %s\n", e, ex.what());
                    failed = true;
                }
            });
        for (auto& t : tills) t.join();
        seconds = double(wall.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
    }
    if (failed) return state.SkipWithError("a commit failed");
    state.counters["commits_per_s"] = double(commits) / seconds;
    state.counters["per_enterprise_per_s"] = double(commits) / seconds / enterprises;
    std::fprintf(stderr, "load average: %s\n", loadAverage().constData());
}

}  // namespace enterprise_logs
// Its constants are named as the other sale benchmarks' of the same binary.
using enterprise_logs::BM_EnterpriseSales_Postgres;
}  // namespace

BENCHMARK(BM_EnterpriseSales_Postgres)
    ->ArgsProduct({{1, 4, 16}, {0, 1}})
    ->ArgNames({"enterprises", "own_logs"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3);
