// A till's read from the shared server while an account of another enterprise keeps twelve
// heavy queries going at once, as twelve connections of one cashier would; against the same
// reads on the quiet server.
#include "bench_figures.h"
#include "docdb/database.h"
#include "docdb/value_codec.h"
#include "docdb/wire.h"
#include "loopback_post.h"
#include "support/remote_server.h"
#include "test_util.h"
#include "timed_reads.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

using namespace docdb;

namespace {

constexpr int kHeavyConnections = 12;
constexpr int kLots = 20'000;

// Every lot, each with a note of some length, as an archive's rows.
void seedLots(LocalClient& store) {
    const QString note = QString(200, QLatin1Char('x'));
    for (int from = 0; from < kLots; from += 500) {
        std::vector<Write> w;
        for (int i = from; i < std::min(kLots, from + 500); ++i)
            w.push_back(Write{Write::Kind::Set, QStringLiteral("lots/l%1").arg(i),
                              Map{{"dims", Map{{"l", i}}}, {"note", note}, {"n", i}}, {}});
        await(store.commit(w, QString()));
    }
}

// A query no index serves (a map has no key): every lot is read and tested, none kept.
QByteArray heavyQuery() {
    QuerySpec q;
    q.collectionPath = QStringLiteral("lots");
    q.filters = {Filter{QStringLiteral("dims"), Filter::Op::Eq, Value(Map{{"l", -1}})}};
    return codec::encodeWire(Value(Map{{"query", Value(wire::fromQuery(q))}}));
}

struct HeavyLoad {
    std::atomic<bool> stop{false};
    std::atomic<int> answered{0}, failed{0}, finished{0};
    std::mutex mutex;
    std::vector<double> ms;  // each heavy query, from its send to its answer
    std::vector<std::thread> threads;

    HeavyLoad(quint16 port, const QString& token, int connections) {
        const QByteArray headers = "Content-Type: application/octet-stream\r\nAuthorization: Bearer " + token.toLatin1() + "\r\n";
        const QByteArray body = heavyQuery();
        for (int c = 0; c < connections; ++c)
            threads.emplace_back([this, port, headers, body] {
                while (!stop.load()) {
                    QElapsedTimer t;
                    t.start();
                    const int status = postBlocking(port, "/db/query", body, headers);
                    (status == 200 ? answered : failed).fetch_add(1);
                    std::lock_guard lock(mutex);
                    ms.push_back(double(t.nsecsElapsed()) / 1e6);
                }
                finished.fetch_add(1);
            });
    }
    // The threads' last answers need the server's loop.
    void end() {
        stop = true;
        while (finished.load() < int(threads.size())) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        for (auto& t : threads) t.join();
    }
};


// Reads of one document by a till of E1 from the server (no cache), each timed; the median is
// the figure. heavy: the connections of an account of E2 sending the heavy query meanwhile.
void readBesideHeavyQueries(benchmark::State& state, int heavy) {
    RemoteTestServer server(RemoteTestServer::openPolicy(), 6);  // the deployment's default workers
    await(server.store->commit({Write{Write::Kind::Set, "produits/p0", Map{{"stock", 1'000}}, {}}}, QString()));
    seedLots(*server.store);
    auto till = server.connectedDevice();
    const QString heavyToken = server.tokenOfNewUser(QStringLiteral("heavy@elsewhere.test"), QStringLiteral("E2"));
    HeavyLoad load(quint16(server.root.port()), heavyToken, heavy);
    // Until every worker the heavy account may take is busy and its first answers came.
    QElapsedTimer warm;
    warm.start();
    while (heavy && load.answered.load() < heavy && warm.elapsed() < 60'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::vector<double> ms = timedServerReads(state, till, QStringLiteral("produits/p0"));
    load.end();
    if (load.failed.load() > 0) state.SkipWithError("a heavy query failed");
    state.counters["median_ms"] = median(ms);
    state.counters["p90_ms"] = ms.empty() ? 0.0 : [&] {
        std::sort(ms.begin(), ms.end());
        return ms[ms.size() * 9 / 10];
    }();
    state.counters["heavy_answered"] = load.answered.load();
    state.counters["heavy_median_ms"] = median(load.ms);
}

void BM_TillReadBesideHeavyQueries_Quiet(benchmark::State& state) { readBesideHeavyQueries(state, 0); }
BENCHMARK(BM_TillReadBesideHeavyQueries_Quiet)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1000);

void BM_TillReadBesideHeavyQueries_TwelveConnections(benchmark::State& state) {
    readBesideHeavyQueries(state, kHeavyConnections);
}
BENCHMARK(BM_TillReadBesideHeavyQueries_TwelveConnections)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1000);

}  // namespace
