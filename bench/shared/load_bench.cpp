// Simulated tills as processes on loopback (BM_SalesThroughAServerFreeze: their server frozen
// and thawed, below), selling as fast as a cashier's path allows (each
// sale the checkout's offline-safe reads and commit, the next once it returns) through one or
// two dorvik-server processes on one PostgreSQL database. Each till follows the next one's
// orders, which with two servers sells through the other server. Args: tills, servers, sales
// per till, the pause between a till's sales in ms (0: flat out; else a busy evening's pace).
// Counters: sales per second in all (until every outbox is empty), median and p99
// sale time, median and p99 from a batch's commit to the following till's snapshot, the
// servers', the database's and the tills' CPU per sale, the most connections the servers held,
// the breaker's openings, and the sales refused and those the next till never saw (none may
// be of either).
#include "bench_figures.h"
#include "docdb/local_client.h"
#include "support/pg_test_cluster.h"
#include "support/till_processes.h"
#include "till_runs.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <optional>
#include <memory>
#include <stdexcept>

using namespace docdb;
using tillruns::SaleLine;

namespace {

// A connection of our own to the database, asking about the servers' connections.
class Watcher {
public:
    explicit Watcher(const QString& conninfo) : conn_(PQconnectdb(conninfo.toUtf8().constData())) {
        if (PQstatus(conn_) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(conn_));
    }
    ~Watcher() { PQfinish(conn_); }
    // The backends' process ids of the connections named so.
    std::vector<qint64> backends(const QString& application) {
        std::vector<qint64> out;
        const QByteArray name = application.toUtf8();
        const char* params[] = {name.constData()};
        PGresult* r = PQexecParams(conn_, "SELECT pid FROM pg_stat_activity WHERE application_name = $1", 1, nullptr, params,
                                   nullptr, nullptr, 0);
        if (PQresultStatus(r) == PGRES_TUPLES_OK)
            for (int i = 0; i < PQntuples(r); ++i) out.push_back(QByteArray(PQgetvalue(r, i, 0)).toLongLong());
        PQclear(r);
        return out;
    }

private:
    PGconn* conn_;
};

// Servers and tills as processes on a fresh schema, the tills ready to sell, each following the
// next one's orders (till i on server i mod servers). Ends them all when it goes.
struct Deployment : tillruns::TillRuns {
    Deployment(int tills, int servers, int pauseMs) {
        pg = testpg::freshSchema();
        store = LocalClient::openShared(pg, clock);
        QStringList caisses;
        for (int i = 0; i < tills; ++i) caisses << QStringLiteral("c%1").arg(i);
        shop.emplace(*store, dir.path(), caisses, 1'000'000'000, clock);
        application = QStringLiteral("dorvik-load-%1").arg(QCoreApplication::applicationPid());
        store::PgSettings named = pg;
        named.conninfo += QStringLiteral(" application_name=") + application;
        for (int s = 0; s < servers; ++s) {
            serverProcs.push_back(std::make_unique<QProcess>());
            ports.push_back(tillprocs::freePort());
            if (!tillprocs::startServer(*serverProcs.back(), named, *shop, ports.back(), tillprocs::freePort()))
                throw std::runtime_error("a server did not start");
        }
        for (int i = 0; i < tills; ++i) {
            runs.push_back(std::make_unique<tillruns::TillRun>());
            tillprocs::Till t{.name = QStringLiteral("T%1").arg(i), .caisse = caisses[i], .serverPort = ports[size_t(i % servers)],
                              .watch = QStringLiteral("T%1").arg((i + 1) % tills), .timed = true, .pauseMs = pauseMs};
            if (!tillprocs::startTill(runs.back()->process, *shop, t)) throw std::runtime_error("a till did not start");
        }
        require([&] { return allSaid("ready"); }, 120'000, "the tills did not get ready");
    }
    ~Deployment() {
        endTills();
        for (auto& p : serverProcs) {
            ::kill(pid_t(p->processId()), SIGCONT);
            p->terminate();
            if (!p->waitForFinished(10'000)) p->kill();
        }
    }
    void sell(int sales) {
        const QByteArray line = "sell " + QByteArray::number(sales) + "\n";
        for (auto& r : runs) r->process.write(line);
    }
    double tillsCpu() const {
        double sum = 0;
        for (const auto& r : runs) sum += processCpuSeconds(r->process.processId());
        return sum;
    }
    double serversCpu() const {
        double sum = 0;
        for (const auto& p : serverProcs) sum += processCpuSeconds(p->processId());
        return sum;
    }

    QTemporaryDir dir;
    platform::SystemClock clock;
    store::PgSettings pg;
    std::shared_ptr<LocalClient> store;
    std::optional<tillprocs::SharedShop> shop;
    QString application;
    std::vector<std::unique_ptr<QProcess>> serverProcs;
    std::vector<quint16> ports;
};

void BM_TillsThroughServers(benchmark::State& state) {
    const int tills = int(state.range(0)), servers = int(state.range(1)), sales = int(state.range(2)), pauseMs = int(state.range(3));
    if (!testpg::available()) {
        state.SkipWithError(qPrintable(testpg::unavailableReason()));
        return;
    }
    for (auto _ : state) {
        Deployment d(tills, servers, pauseMs);
        Watcher watcher(d.pg.conninfo);
        const std::vector<qint64> backendsBefore = watcher.backends(d.application);
        double dbCpu0 = 0;
        for (qint64 b : backendsBefore) dbCpu0 += processCpuSeconds(b);
        const double serverCpu0 = d.serversCpu(), tillCpu0 = d.tillsCpu();
        size_t connections = backendsBefore.size();

        QElapsedTimer window;
        window.start();
        d.sell(sales);
        QElapsedTimer sample;
        sample.start();
        std::vector<qint64> backends = backendsBefore;
        d.require(
            [&] {
                if (sample.elapsed() > 250) {
                    sample.restart();
                    const auto now = watcher.backends(d.application);
                    connections = std::max(connections, now.size());
                    for (qint64 b : now)
                        if (std::find(backends.begin(), backends.end(), b) == backends.end()) backends.push_back(b);
                }
                return d.allSaid("done");
            },
            600'000, "the tills' sales did not all go");
        const double seconds = double(window.nsecsElapsed()) / 1e9;
        const double serverCpu = d.serversCpu() - serverCpu0;
        // A backend that ended during the run takes its time with it: the figure is a floor then.
        double dbCpu = -dbCpu0;
        for (qint64 b : backends) dbCpu += processCpuSeconds(b);
        // A sale the next till never sees is counted, not waited for past the deadline.
        const QByteArray seenAll = "seen " + QByteArray::number(sales);
        d.pumpUntil([&] { return d.allSaid(seenAll); }, 120'000);
        const double tillCpu = d.tillsCpu() - tillCpu0;
        if (qEnvironmentVariableIsSet("DORVIK_LOAD_KEEP")) {  // the tills' caches and lines, to look into
            d.dir.setAutoRemove(false);
            for (int i = 0; i < tills; ++i) {
                QFile f(d.dir.filePath(QStringLiteral("T%1.txt").arg(i)));
                if (f.open(QIODevice::WriteOnly)) f.write(d.runs[size_t(i)]->out);
            }
            std::fprintf(stderr, "load_bench: kept %s\n", qPrintable(d.dir.path()));
        }

        std::vector<double> saleMs, delayMs;
        QSet<QByteArray> sawIds;
        int awayTimes = 0, refused = 0;
        QHash<QByteArray, qint64> committedAt;
        for (const auto& r : d.runs)
            for (const QByteArray& line : r->out.split('\n'))
                if (line.startsWith("away 1 ")) ++awayTimes;
                else if (const auto sale = SaleLine::of(line)) {
                    saleMs.push_back(double(sale->lengthUs) / 1000.0);
                    committedAt.insert(sale->id, sale->committed);
                    if (!sale->ok) ++refused;
                }
        for (const auto& r : d.runs)
            for (const QByteArray& line : r->out.split('\n'))
                if (line.startsWith("saw ")) {
                    const QList<QByteArray> f = line.split(' ');
                    sawIds.insert(f[1]);
                    if (committedAt.contains(f[1])) delayMs.push_back(double(f[2].toLongLong() - committedAt.value(f[1])) / 1000.0);
                }

        const double total = double(tills) * sales;
        state.SetIterationTime(seconds);
        state.counters["sales_per_s"] = total / seconds;
        state.counters["sale_median_ms"] = percentile(saleMs, 0.5);
        state.counters["sale_p99_ms"] = percentile(saleMs, 0.99);
        state.counters["to_other_till_median_ms"] = percentile(delayMs, 0.5);
        state.counters["to_other_till_p99_ms"] = percentile(delayMs, 0.99);
        state.counters["server_cpu_ms_per_sale"] = serverCpu * 1000 / total;
        state.counters["db_cpu_ms_per_sale"] = dbCpu * 1000 / total;
        state.counters["db_connections"] = double(connections);
        // The simulated tills' own, until each saw the next one's last sale: mostly the feed's
        // every order written into each till's cache.
        state.counters["tills_cpu_ms_per_sale"] = tillCpu * 1000 / total;
        state.counters["server_away"] = awayTimes;
        state.counters["refused"] = refused;
        state.counters["unseen"] = double(committedAt.size() - sawIds.size());
    }
}

// Tills selling at a steady pace while their server is frozen (SIGSTOP) for 20 s and then
// thawed: the longest sale during the freeze and after the return, how many took over the 1.2 s
// of an offline sale, and the last of those after the return. Args: tills, ms between sales.
void BM_SalesThroughAServerFreeze(benchmark::State& state) {
    const int tills = int(state.range(0)), pauseMs = int(state.range(1));
    if (!testpg::available()) {
        state.SkipWithError(qPrintable(testpg::unavailableReason()));
        return;
    }
    constexpr int kBeforeMs = 5'000, kFrozenMs = 20'000, kAfterMs = 30'000;
    const int sales = (kBeforeMs + kFrozenMs + kAfterMs) / (pauseMs + 5);
    const auto wallUs = [] { return QDateTime::currentMSecsSinceEpoch() * 1000; };
    for (auto _ : state) {
        Deployment d(tills, 1, pauseMs);
        const pid_t server = pid_t(d.serverProcs.front()->processId());
        QElapsedTimer t;
        t.start();
        d.sell(sales);
        d.pumpFor(kBeforeMs);
        const qint64 frozeAt = wallUs();
        ::kill(server, SIGSTOP);
        d.pumpFor(kFrozenMs);
        ::kill(server, SIGCONT);
        const qint64 thawedAt = wallUs();
        d.require([&] { return d.allSaid("done"); }, 300'000, "the tills' sales did not all go");
        const double seconds = double(t.nsecsElapsed()) / 1e9;

        double longestFrozen = 0, longestAfter = 0;
        int slowFrozen = 0, slowAfter = 0, after = 0, refused = 0;
        qint64 lastSlowAfterMs = 0;
        for (const auto& r : d.runs)
            for (const QByteArray& line : r->out.split('\n'))
                if (const auto sale = SaleLine::of(line)) {
                    const double ms = double(sale->lengthUs) / 1000.0;
                    if (!sale->ok) ++refused;
                    if (sale->start + sale->lengthUs < frozeAt) continue;
                    if (sale->start < thawedAt) {
                        longestFrozen = std::max(longestFrozen, ms);
                        slowFrozen += ms > 1200;
                        continue;
                    }
                    ++after;
                    longestAfter = std::max(longestAfter, ms);
                    if (ms > 1200) {
                        ++slowAfter;
                        lastSlowAfterMs = std::max(lastSlowAfterMs, (sale->start - thawedAt) / 1000);
                    }
                }
        state.SetIterationTime(seconds);
        state.counters["longest_frozen_ms"] = longestFrozen;
        state.counters["over_1200ms_frozen"] = slowFrozen;
        state.counters["longest_after_ms"] = longestAfter;
        state.counters["over_1200ms_after"] = slowAfter;
        state.counters["last_slow_after_return_ms"] = double(lastSlowAfterMs);
        state.counters["sales_after"] = after;
        state.counters["refused"] = refused;
    }
}

}  // namespace

BENCHMARK(BM_TillsThroughServers)
    ->Args({20, 1, 150, 0})
    ->Args({40, 2, 150, 0})
    ->Args({40, 1, 150, 0})
    ->Args({20, 1, 60, 250})
    ->Args({40, 2, 60, 250})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_SalesThroughAServerFreeze)->Args({3, 200})->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
