// Tills of several enterprises selling for a fixed time through one or two dorvik-server
// processes behind a balancer's one address, as servers on separate machines behind an HTTP load
// balancer: each server on a loopback address of its own (127.0.0.2, 127.0.0.3) with the same
// ports, the balancer on 127.0.0.1 handing each connection (requests and the feed's socket) to
// the next server that takes it. Till i sells for enterprise i mod enterprises and follows the next
// till of its enterprise. With kill, the first server is killed (SIGKILL) halfway and not
// restarted: its tills' requests reach the other through the balancer.
// Args: tills, servers, enterprises, seconds of selling, the pause between a till's sales in ms
// (a busy evening's pace: flat out, a till whose server is away sells from its cache in a few
// ms and queues more than the run can drain), kill (0/1).
// Counters: sales per second (all sales over the time until every outbox is empty), median and
// p99 of a sale (the cashier's wait: its reads and its batch acknowledged, or queued once the
// server is away), median and p99 from a commit to the following till's snapshot, the sales
// refused, and what the database holds afterwards against what the tills said they sold: sales
// lost (said, not stored), counted twice (a cash session's count past its orders) and order
// numbers given twice in one shop, products whose stock is not what their orders took. Those five
// must be 0. With kill, the sales committed after it.
#include "bench_figures.h"
#include "docdb/local_client.h"
#include "docdb/types.h"
#include "support/pg_test_cluster.h"
#include "support/till_processes.h"
#include "till_runs.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <optional>
#include <stdexcept>

using namespace docdb;

namespace balanced {

QString serverAddress(int s) { return QStringLiteral("127.0.0.%1").arg(2 + s); }

struct Balanced : tillruns::TillRuns {
    Balanced(int tills, int servers, int enterprises, int pauseMs) {
        pg = testpg::freshSchema();
        store = LocalClient::openShared(pg, clock);
        for (int i = 0; i < tills; ++i) caisses << QStringLiteral("c%1").arg(i);
        shop.emplace(*store, dir.path(), caisses, 1'000'000'000, clock, enterprises);
        apiPort = tillprocs::freePort();
        feedPort = tillprocs::freePort();
        for (int s = 0; s < servers; ++s) {
            serverProcs.push_back(std::make_unique<QProcess>());
            QProcessEnvironment listen;
            listen.insert("DORVIK_SERVER_LISTEN", serverAddress(s));
            if (!tillprocs::startServer(*serverProcs.back(), pg, *shop, apiPort, feedPort, listen))
                throw std::runtime_error("a server did not start");
        }
        QStringList args{QStringLiteral("127.0.0.1"), QStringLiteral("%1,%2").arg(apiPort).arg(feedPort)};
        for (int s = 0; s < servers; ++s) args << serverAddress(s);
        balancer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        balancer.start(QStringLiteral(DORVIK_BALANCER_EXE), args);
        if (!tillprocs::waitForLine(balancer, "ready", 10'000)) throw std::runtime_error("the balancer did not start");
        for (int i = 0; i < tills; ++i) {
            runs.push_back(std::make_unique<tillruns::TillRun>());
            tillprocs::Till t{.name = QStringLiteral("T%1").arg(i), .caisse = caisses[i], .serverPort = apiPort,
                              .watch = QStringLiteral("T%1").arg((i + enterprises) % tills), .timed = true,
                              .pauseMs = pauseMs, .enterprise = i % enterprises};
            if (!tillprocs::startTill(runs.back()->process, *shop, t)) throw std::runtime_error("a till did not start");
        }
        require([&] { return allSaid("ready"); }, 180'000, "the tills did not get ready");
    }
    ~Balanced() {
        endTills();
        for (auto& p : serverProcs) {
            p->terminate();
            if (!p->waitForFinished(10'000)) p->kill();
        }
        balancer.kill();
        balancer.waitForFinished(5'000);
    }
    QTemporaryDir dir;
    platform::SystemClock clock;
    store::PgSettings pg;
    std::shared_ptr<LocalClient> store;
    QStringList caisses;
    std::optional<tillprocs::SharedShop> shop;
    quint16 apiPort = 0, feedPort = 0;
    std::vector<std::unique_ptr<QProcess>> serverProcs;
    QProcess balancer;
};

using tillruns::SaleLine;

void BM_TillsThroughABalancer(benchmark::State& state) {
    const int tills = int(state.range(0)), servers = int(state.range(1)), enterprises = int(state.range(2));
    const int seconds = int(state.range(3)), pauseMs = int(state.range(4));
    const bool kill = state.range(5) != 0;
    if (!testpg::available()) {
        state.SkipWithError(qPrintable(testpg::unavailableReason()));
        return;
    }
    for (auto _ : state) {
        Balanced d(tills, servers, enterprises, pauseMs);
        QElapsedTimer window;
        window.start();
        d.tellAll("sell 100000000");
        qint64 killedAtUs = 0;
        if (kill) {
            d.pumpFor(seconds * 500);
            ::kill(pid_t(d.serverProcs.front()->processId()), SIGKILL);
            killedAtUs = QDateTime::currentMSecsSinceEpoch() * 1000;
            d.pumpFor(seconds * 500);
        } else {
            d.pumpFor(seconds * 1000);
        }
        d.tellAll("stop");
        d.require([&] { return d.allSaid("done"); }, 600'000, "the tills' sales did not all go");
        const double elapsed = double(window.nsecsElapsed()) / 1e9;
        d.pumpFor(3'000);  // the last orders reach the following tills

        std::vector<double> saleMs, delayMs;
        QHash<QByteArray, qint64> committedAt;
        QHash<QString, int> saidOfCaisse;
        int refused = 0, afterKill = 0;
        for (int i = 0; i < tills; ++i)
            for (const QByteArray& line : d.runs[size_t(i)]->out.split('\n'))
                if (const auto sale = SaleLine::of(line)) {
                    saleMs.push_back(double(sale->lengthUs) / 1000.0);
                    afterKill += killedAtUs && sale->committed > killedAtUs;
                    committedAt.insert(sale->id, sale->committed);
                    if (!sale->ok) ++refused;
                    else ++saidOfCaisse[d.caisses[i]];
                }
        for (const auto& r : d.runs)
            for (const QByteArray& line : r->out.split('\n'))
                if (line.startsWith("saw ")) {
                    const QList<QByteArray> f = line.split(' ');
                    if (f.size() >= 3 && committedAt.contains(f[1]))
                        delayMs.push_back(double(f[2].toLongLong() - committedAt.value(f[1])) / 1000.0);
                }

        // What the database holds.
        QuerySpec all;
        all.collectionPath = QStringLiteral("commandes");
        QHash<QString, int> storedOfCaisse;
        QHash<QString, QSet<QString>> numbersOfShop;
        int numberedTwice = 0;
        QHash<QString, qint64> soldOfProduct;
        for (const DocumentSnapshot& o : d.store->queryNow(all)) {
            const Map m = o.data();
            for (const Value& l : m.value(QStringLiteral("lignes")).toArray())
                soldOfProduct[l.toMap().value(QStringLiteral("produit")).toString()] += l.toMap().value(QStringLiteral("quantite")).toInt();
            ++storedOfCaisse[m.value(QStringLiteral("caisse_id")).toString()];
            const QString shopId = m.value(QStringLiteral("boutique")).toMap().value(QStringLiteral("id")).toString();
            const QString numero = m.value(QStringLiteral("numero_commande")).toString();
            if (numbersOfShop[shopId].contains(numero)) ++numberedTwice;
            numbersOfShop[shopId].insert(numero);
        }
        int lost = 0, countedTwice = 0;
        for (const QString& c : d.caisses) {
            lost += std::max(0, saidOfCaisse.value(c) - storedOfCaisse.value(c));
            const auto session = d.store->readNow(QStringLiteral("caisses/") + c);
            const qint64 counted = session ? session->value(QStringLiteral("nombre_ventes")).toInt() : 0;
            countedTwice += int(std::max<qint64>(0, counted - storedOfCaisse.value(c)));
        }

        // Each product's stock moved by exactly what its stored orders took.
        int stockOff = 0;
        for (const auto& e : d.shop->enterprises)
            for (const QString& p : e.products) {
                const auto product = d.store->readNow(QStringLiteral("produits/") + p);
                stockOff += product && product->value(QStringLiteral("stock")).toInt() != 1'000'000'000 - soldOfProduct.value(p);
            }

        const double total = double(saleMs.size());
        state.SetIterationTime(elapsed);
        state.counters["sales_per_s"] = total / elapsed;
        state.counters["sales"] = total;
        state.counters["sale_median_ms"] = percentile(saleMs, 0.5);
        state.counters["sale_p99_ms"] = percentile(saleMs, 0.99);
        state.counters["to_other_till_median_ms"] = percentile(delayMs, 0.5);
        state.counters["to_other_till_p99_ms"] = percentile(delayMs, 0.99);
        state.counters["refused"] = refused;
        state.counters["lost"] = lost;
        state.counters["counted_twice"] = countedTwice;
        state.counters["numbered_twice"] = numberedTwice;
        state.counters["stock_off"] = stockOff;
        if (kill) state.counters["sales_after_kill"] = afterKill;
    }
}

}  // namespace balanced

using balanced::BM_TillsThroughABalancer;
BENCHMARK(BM_TillsThroughABalancer)
    ->ArgNames({"tills", "servers", "enterprises", "s", "pause", "kill"})
    ->Args({20, 1, 10, 30, 100, 0})
    ->Args({40, 2, 10, 30, 100, 0})
    ->Args({40, 2, 10, 30, 100, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
