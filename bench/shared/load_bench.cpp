// Simulated tills as processes on loopback, selling as fast as a cashier's path allows (each
// sale the checkout's offline-safe reads and commit, the next once it returns) through one or
// two dorvik-server processes on one PostgreSQL database. Each till follows the next one's
// orders, which with two servers sells through the other server. Args: tills, servers, sales
// per till, the pause between a till's sales in ms (0: flat out; else a busy evening's pace).
// Counters: sales per second in all (until every outbox is empty), median and p99
// sale time, median and p99 from a batch's commit to the following till's snapshot, the
// servers', the database's and the tills' CPU per sale, the most connections the servers held,
// the breaker's openings, and the sales refused and those the next till never saw (none may
// be of either).
#include "docdb/local_client.h"
#include "support/pg_test_cluster.h"
#include "support/till_processes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

using namespace docdb;

namespace {

// User and system CPU of a process so far, in seconds; 0 for one that is gone.
double cpuSeconds(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray stat = f.readAll();
    // Past the name in parentheses, which may hold spaces: state is field 3, utime 14, stime 15.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return 0;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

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

struct TillRun {
    QProcess process;
    QByteArray out;
    bool done = false;
    // Reads what the till said so far; true when it said line.
    void read() { out += process.readAllStandardOutput(); }
    bool said(const QByteArray& line) const { return out.startsWith(line + '\n') || out.contains('\n' + line + '\n'); }
};

void BM_TillsThroughServers(benchmark::State& state) {
    const int tills = int(state.range(0)), servers = int(state.range(1)), sales = int(state.range(2)), pauseMs = int(state.range(3));
    if (!testpg::available()) {
        state.SkipWithError(qPrintable(testpg::unavailableReason()));
        return;
    }
    for (auto _ : state) {
        QTemporaryDir dir;
        platform::SystemClock clock;
        const store::PgSettings pg = testpg::freshSchema();
        auto store = LocalClient::openShared(pg, clock);
        QStringList caisses;
        for (int i = 0; i < tills; ++i) caisses << QStringLiteral("c%1").arg(i);
        const tillprocs::SharedShop shop(*store, dir.path(), caisses, 1'000'000'000, clock);
        const QString application = QStringLiteral("dorvik-load-%1").arg(QCoreApplication::applicationPid());
        store::PgSettings named = pg;
        named.conninfo += QStringLiteral(" application_name=") + application;

        std::vector<std::unique_ptr<QProcess>> serverProcs;
        std::vector<quint16> ports;
        for (int s = 0; s < servers; ++s) {
            serverProcs.push_back(std::make_unique<QProcess>());
            ports.push_back(tillprocs::freePort());
            if (!tillprocs::startServer(*serverProcs.back(), named, shop, ports.back(), tillprocs::freePort()))
                throw std::runtime_error("a server did not start");
        }
        std::vector<std::unique_ptr<TillRun>> runs;
        for (int i = 0; i < tills; ++i) {
            runs.push_back(std::make_unique<TillRun>());
            tillprocs::Till t{.name = QStringLiteral("T%1").arg(i), .caisse = caisses[i], .serverPort = ports[size_t(i % servers)],
                              .watch = QStringLiteral("T%1").arg((i + 1) % tills), .timed = true, .pauseMs = pauseMs};
            if (!tillprocs::startTill(runs.back()->process, shop, t)) throw std::runtime_error("a till did not start");
        }
        auto pumpUntil = [&](auto&& cond, int ms, const char* what) {
            QDeadlineTimer deadline(ms);
            while (!cond()) {
                if (deadline.hasExpired()) throw std::runtime_error(what);
                for (auto& r : runs) {
                    r->process.waitForReadyRead(1);
                    r->read();
                }
            }
        };
        pumpUntil([&] { return std::all_of(runs.begin(), runs.end(), [](const auto& r) { return r->said("ready"); }); }, 120'000,
                  "the tills did not get ready");

        Watcher watcher(pg.conninfo);
        const std::vector<qint64> backendsBefore = watcher.backends(application);
        double serverCpu0 = 0, dbCpu0 = 0;
        for (const auto& p : serverProcs) serverCpu0 += cpuSeconds(p->processId());
        for (qint64 b : backendsBefore) dbCpu0 += cpuSeconds(b);
        size_t connections = backendsBefore.size();
        double tillCpu = 0;
        for (const auto& r : runs) tillCpu -= cpuSeconds(r->process.processId());

        QElapsedTimer window;
        window.start();
        const QByteArray sell = "sell " + QByteArray::number(sales) + "\n";
        for (auto& r : runs) r->process.write(sell);
        QElapsedTimer sample;
        sample.start();
        std::vector<qint64> backends = backendsBefore;
        pumpUntil(
            [&] {
                if (sample.elapsed() > 250) {
                    sample.restart();
                    const auto now = watcher.backends(application);
                    connections = std::max(connections, now.size());
                    for (qint64 b : now)
                        if (std::find(backends.begin(), backends.end(), b) == backends.end()) backends.push_back(b);
                }
                return std::all_of(runs.begin(), runs.end(), [](const auto& r) { return r->said("done"); });
            },
            600'000, "the tills' sales did not all go");
        const double seconds = double(window.nsecsElapsed()) / 1e9;
        double serverCpu = -serverCpu0, dbCpu = 0;
        for (const auto& p : serverProcs) serverCpu += cpuSeconds(p->processId());
        // A backend that ended during the run takes its time with it: the figure is a floor then.
        for (qint64 b : backends) dbCpu += cpuSeconds(b);
        dbCpu -= dbCpu0;
        const QByteArray seenAll = "seen " + QByteArray::number(sales);
        const auto tillsCpuNow = [&] {
            double sum = 0;
            for (const auto& r : runs) sum += cpuSeconds(r->process.processId());
            return sum;
        };
        // A sale the next till never sees is counted, not waited for past the deadline.
        try {
            pumpUntil([&] { return std::all_of(runs.begin(), runs.end(), [&](const auto& r) { return r->said(seenAll); }); }, 120'000,
                      "unseen");
        } catch (const std::runtime_error&) {
        }
        tillCpu += tillsCpuNow();
        if (qEnvironmentVariableIsSet("LOADDUMP")) {
            dir.setAutoRemove(false);
            for (int i = 0; i < tills; ++i) {
                QFile f(qEnvironmentVariable("LOADDUMP") + QStringLiteral("/T%1.txt").arg(i));
                f.open(QIODevice::WriteOnly);
                f.write(runs[size_t(i)]->out);
            }
        }
        std::vector<double> saleMs, delayMs;
        QSet<QByteArray> sawIds;
        int awayTimes = 0, refused = 0;
        QHash<QByteArray, qint64> committedAt;
        for (auto& r : runs)
            for (const QByteArray& line : r->out.split('\n'))
                if (line.startsWith("away 1 ")) ++awayTimes;
                else if (line.startsWith("sale ")) {
                    const QList<QByteArray> f = line.split(' ');
                    saleMs.push_back(double(f[3].toLongLong()) / 1000.0);
                    committedAt.insert(f[1], f[4].toLongLong());
                    if (f.value(5) != "ok") ++refused;
                }
        for (auto& r : runs)
            for (const QByteArray& line : r->out.split('\n'))
                if (line.startsWith("saw ")) {
                    const QList<QByteArray> f = line.split(' ');
                    sawIds.insert(f[1]);
                    if (committedAt.contains(f[1])) delayMs.push_back(double(f[2].toLongLong() - committedAt.value(f[1])) / 1000.0);
                }
        for (auto& r : runs) r->process.closeWriteChannel();
        for (auto& r : runs)
            if (!r->process.waitForFinished(30'000)) r->process.kill();
        for (auto& p : serverProcs) {
            p->terminate();
            if (!p->waitForFinished(10'000)) p->kill();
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
