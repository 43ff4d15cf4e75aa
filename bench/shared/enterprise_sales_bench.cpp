// Enterprises committing sales at once through one server: each enterprise's till sends the
// checkout's batch over the document API, sale after sale, on the server's request workers;
// with each enterprise's entries in its own change log, against all of them in the shared log.
#include "bench_figures.h"
#include "backend/access_rules.h"
#include "docdb/value_codec.h"
#include "docdb/wire.h"
#include "loopback_post.h"
#include "support/pg_test_cluster.h"
#include "support/remote_server.h"
#include "test_util.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <benchmark/benchmark.h>

using namespace docdb;

namespace {
namespace enterprise_sales {

constexpr int kProductsEach = 200;
constexpr int kSaleLines = 5;
constexpr int kOrdersPerSession = 200;
constexpr int kWorkers = 16;  // one for each enterprise at the most
constexpr auto kRunFor = std::chrono::seconds(3);

QString enterprise(int e) { return QStringLiteral("E%1").arg(e + 1); }
QString shopOf(int e) { return QStringLiteral("S%1").arg(e + 1); }
QString productOf(int e, int i) { return QStringLiteral("%1P%2").arg(enterprise(e)).arg(i, 4, 10, QLatin1Char('0')); }

// The rule table's reading of each document's enterprise, which picks its change log (ownLogs),
// or the shared log for every entry. The checks let the batch through: the rule table's stock
// rules want the application's own writer, which this server-side figure does without.
class BenchPolicy : public backend::access::Policy {
public:
    explicit BenchPolicy(bool ownLogs) : ownLogs_(ownLogs) {}
    void checkRead(const backend::access::Caller&, const QString&, const std::optional<Map>&,
                   const backend::access::Reader&) const override {}
    void checkWrite(const backend::access::Caller&, const Write&, const std::optional<Map>&, const std::optional<Map>&,
                    const backend::access::Reader&) const override {}
    void checkBatch(const backend::access::Caller&, const std::vector<ChangedDocument>&, const backend::access::Reader&,
                    const platform::Clock&) const override {}
    QString enterpriseOf(const QString& path, const std::optional<Map>& data, const backend::access::Reader& read) const override {
        return ownLogs_ ? backend::access::enterpriseOf(path, data, read) : QString();
    }

private:
    bool ownLogs_;
};

// The checkout's batch: the order, a stock decrement per line, the order added to the cash
// session's list, as the device sends it.
QByteArray saleOf(int e, int sale, const QString& tag) {
    const QString orderId = QStringLiteral("%1-%2-%3").arg(enterprise(e), tag).arg(sale);
    const Map shop{{"id", shopOf(e)}};
    Array lines, writes;
    std::vector<Write> w;
    for (int k = 0; k < kSaleLines; ++k) {
        const QString pid = productOf(e, (sale * 7 + k * 31) % kProductsEach);
        lines.push_back(Value(Map{{"produit_id", pid}, {"quantite", 1}, {"prix", 1500}}));
        w.push_back(Write{Write::Kind::Update, "produits/" + pid, Map{{"stock", FieldValue::increment(-1)}}, {}});
    }
    w.insert(w.begin(), Write{Write::Kind::Set, "commandes/" + orderId,
                              Map{{"boutique", shop}, {"numero_commande", orderId}, {"lignes", Value(lines)},
                                  {"montant_total", 1500 * kSaleLines}},
                              {}});
    SetOptions merge;
    merge.merge = true;
    const QString session = QStringLiteral("caisses/%1-%2-%3").arg(enterprise(e), tag).arg(sale / kOrdersPerSession);
    w.push_back(Write{Write::Kind::Set, session, Map{{"boutique", shop}, {"commandes", FieldValue::arrayUnion(Array{orderId})}}, merge});
    for (const auto& one : w) writes.push_back(Value(wire::fromWrite(one)));
    return codec::encodeWire(Value(Map{{"operation_id", newOperationId()}, {"writes", Value(writes)}}));
}

void seed(LocalClient& store, int enterprises) {
    for (int e = 0; e < enterprises; ++e) {
        std::vector<Write> w{Write{Write::Kind::Set, "boutiques/" + shopOf(e),
                                   Map{{"nom", shopOf(e)}, {"entreprise", Map{{"id", enterprise(e)}}}}, {}}};
        for (int i = 0; i < kProductsEach; ++i)
            w.push_back(Write{Write::Kind::Set, "produits/" + productOf(e, i),
                              Map{{"nom", productOf(e, i)}, {"stock", 1'000'000}, {"categorie", Map{{"boutique", Map{{"id", shopOf(e)}}}}}},
                              {}});
        await(store.commit(w, QString()));
    }
}

// range(0): enterprises committing at once, a till each; range(1): 1 when each enterprise's
// entries go in its own log, 0 when all go in the shared one.
void BM_EnterpriseSalesThroughServer_Postgres(benchmark::State& state) {
    if (!testpg::available()) return state.SkipWithError("no PostgreSQL: scripts/test_postgres starts one");
    const int enterprises = int(state.range(0));
    const bool ownLogs = state.range(1) != 0;
    RemoteTestServer server(std::make_shared<const BenchPolicy>(ownLogs), kWorkers);
    seed(*server.store, enterprises);
    std::vector<QByteArray> headers;
    for (int e = 0; e < enterprises; ++e)
        headers.push_back("Content-Type: application/octet-stream\r\nAuthorization: Bearer " +
                          server.tokenOfNewUser(QStringLiteral("till%1@bench.test").arg(e), enterprise(e)).toLatin1() +
                          "\r\n");
    const quint16 port = quint16(server.root.port());
    static int run = 0;
    const QString tag = QStringLiteral("r%1").arg(run++);
    std::atomic<qint64> commits = 0;
    std::atomic<int> failed = 0, finished = 0;
    double seconds = 0;
    for (auto _ : state) {
        std::vector<std::thread> tills;
        QElapsedTimer wall;
        wall.start();
        const auto until = std::chrono::steady_clock::now() + kRunFor;
        for (int e = 0; e < enterprises; ++e)
            tills.emplace_back([&, e] {
                for (int sale = 0; std::chrono::steady_clock::now() < until; ++sale) {
                    if (postBlocking(port, "/db/commit", saleOf(e, sale, tag), headers[size_t(e)]) == 200) ++commits;
                    else ++failed;
                }
                ++finished;
            });
        // The server answers on this thread's loop.
        while (finished.load() < enterprises) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        for (auto& t : tills) t.join();
        seconds = double(wall.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
    }
    if (failed.load() > 0) return state.SkipWithError("a commit failed");
    state.counters["commits_per_s"] = double(commits) / seconds;
    state.counters["per_enterprise_per_s"] = double(commits) / seconds / enterprises;
    std::fprintf(stderr, "load average: %s\n", loadAverage().constData());
}

}  // namespace enterprise_sales
using enterprise_sales::BM_EnterpriseSalesThroughServer_Postgres;
}  // namespace

BENCHMARK(BM_EnterpriseSalesThroughServer_Postgres)
    ->ArgsProduct({{1, 4, 16}, {0, 1}})
    ->ArgNames({"enterprises", "own_logs"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3);
