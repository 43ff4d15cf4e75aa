// The shared deployment: how soon a sale on one till shows on another, and how fast a till
// that sold offline empties its outbox, with ten other tills of the shop online and listening,
// as at a busy shop's closing time; each against the same work on the server's store alone (no
// network, no device cache), and beside it the same with no other till online.
#include "bench_figures.h"
#include "docdb/database.h"
#include "support/remote_server.h"
#include "spin.h"
#include "test_util.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

#include <benchmark/benchmark.h>

using namespace docdb;

namespace {

std::vector<Write> sale(int i, const QString& till) {
    const int qty = 1 + i % 3;
    Write order;
    order.kind = Write::Kind::Create;
    order.path = QStringLiteral("commandes/%1-%2").arg(till).arg(i);
    order.data = Map{{"boutique", Map{{"id", "S1"}}}, {"total", 1000 * qty}, {"numero", i}};
    Write stock;
    stock.kind = Write::Kind::Update;
    stock.path = QStringLiteral("produits/p%1").arg(i % 3);
    stock.data = Map{{"stock", FieldValue::increment(-qty)}};
    Write cash;
    cash.kind = Write::Kind::Update;
    cash.path = QStringLiteral("caisses/c%1").arg(till);
    cash.data = Map{{"total_ventes", FieldValue::increment(1000 * qty)}, {"nombre_ventes", FieldValue::increment(1)}};
    return {order, stock, cash};
}

void seed(LocalClient& store, const QString& till) {
    std::vector<Write> w;
    for (int p = 0; p < 3; ++p) w.push_back(Write{Write::Kind::Set, QStringLiteral("produits/p%1").arg(p), Map{{"stock", 1'000'000}}, {}});
    w.push_back(Write{Write::Kind::Set, "caisses/c" + till, Map{{"total_ventes", 0}, {"nombre_ventes", 0}}, {}});
    await(store.commit(w, QString()));
}


QCoro::Task<void> markDone(QCoro::Task<void> task, bool* done) {
    co_await task;
    *done = true;
}

// The shop's other tills, online, each listening to "produits/p0" (seen[k] is the stock till k
// last saw) and, as their selling screens do, when screens is set, to the other products the
// sales move and to the cash session.
struct ListeningTills {
    static constexpr int kTills = 10;
    std::vector<std::shared_ptr<remote::RemoteClient>> tills;
    std::vector<ListenerRegistration> listeners;
    std::vector<qint64> seen;
    ListeningTills(RemoteTestServer& server, int count, bool screens) : seen(size_t(count), -1) {
        for (int k = 0; k < count; ++k) {
            tills.push_back(server.connectedDevice());
            const Database db(tills.back());
            listeners.push_back(db.doc("produits/p0").addSnapshotListener(
                [this, k](const DocumentSnapshot& s) { seen[size_t(k)] = s.get("stock").toInt(); }));
            if (!screens) continue;
            for (const char* path : {"produits/p1", "produits/p2", "caisses/cA"})
                listeners.push_back(db.doc(path).addSnapshotListener([](const DocumentSnapshot&) {}));
        }
    }
    ~ListeningTills() {
        for (ListenerRegistration& l : listeners) l.remove();
    }
    bool allSaw(qint64 stock) const {
        return std::all_of(seen.begin(), seen.end(), [stock](qint64 s) { return s == stock; });
    }
};

// A change of the stock committed on till A, until till B's listener shows it; B is the first
// of the other tills online. Counters (ms, medians): "median_ms" the figure itself, "server_ms"
// until the server's own store told its listener (the commit, through the server),
// "acknowledged_ms" until A's commit completed (its answer, which is waited for outside the
// timing so that one sale never waits on the last), "all_tills_ms" until every other till
// showed it.
void commitOnOneTillToSnapshotOnAnother(benchmark::State& state, int otherTills) {
    RemoteTestServer server(RemoteTestServer::openPolicy());
    seed(*server.store, "A");
    auto a = server.connectedDevice();
    // A lone B listens to the one product, as before the other tills came.
    ListeningTills others(server, otherTills, otherTills > 1);
    const qint64& seen = others.seen.front();
    QElapsedTimer iteration;
    qint64 serverStock = -1;
    double serverAt = 0;
    auto onServer = server.store->listenDocument("produits/p0", MetadataChanges::Exclude, [&](const DocumentSnapshot& s) {
        serverStock = s.get("stock").toInt();
        serverAt = double(iteration.nsecsElapsed()) / 1e6;
    }, {});
    server.settle();
    std::vector<double> total, throughServer, acknowledged, everyTill;
    qint64 stock = 1'000'000;
    for (auto _ : state) {
        iteration.start();
        --stock;
        bool done = false;
        auto commit = markDone(a->commit({Write{Write::Kind::Update, "produits/p0", Map{{"stock", FieldValue::increment(-1)}}, {}}},
                                         newOperationId()),
                               &done);
        (void)commit;
        if (!spin([&] { return seen == stock; })) state.SkipWithError("the other till never saw the sale");
        const double ms = double(iteration.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1e3);
        total.push_back(ms);
        if (!spin([&] { return others.allSaw(stock); })) state.SkipWithError("another till never saw the sale");
        everyTill.push_back(double(iteration.nsecsElapsed()) / 1e6);
        if (!spin([&] { return done; })) state.SkipWithError("till A never heard back");
        acknowledged.push_back(double(iteration.nsecsElapsed()) / 1e6);
        if (!spin([&] { return serverStock == stock; })) state.SkipWithError("the server's store never told its listener");
        throughServer.push_back(serverAt);
    }
    state.counters["median_ms"] = median(total);
    state.counters["server_ms"] = median(throughServer);
    state.counters["acknowledged_ms"] = median(acknowledged);
    state.counters["all_tills_ms"] = median(everyTill);
    server.store->removeListener(onServer);
}

void BM_CommitOnOneTillToSnapshotOnAnother_TenTillsListening(benchmark::State& state) {
    commitOnOneTillToSnapshotOnAnother(state, ListeningTills::kTills);
}
BENCHMARK(BM_CommitOnOneTillToSnapshotOnAnother_TenTillsListening)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Till B alone beside A.
void BM_CommitOnOneTillToSnapshotOnAnother_Fresh(benchmark::State& state) { commitOnOneTillToSnapshotOnAnother(state, 1); }
BENCHMARK(BM_CommitOnOneTillToSnapshotOnAnother_Fresh)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Baseline: the same change committed on the server's store, until its own listener shows it.
void BM_CommitToSnapshotOnTheServerStore(benchmark::State& state) {
    RemoteTestServer server(RemoteTestServer::openPolicy());
    seed(*server.store, "A");
    qint64 seen = -1;
    auto id = server.store->listenDocument("produits/p0", MetadataChanges::Exclude,
                                           [&](const DocumentSnapshot& s) { seen = s.get("stock").toInt(); }, {});
    spin([&] { return seen >= 0; });
    std::vector<double> total;
    qint64 stock = 1'000'000;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        --stock;
        await(server.store->commit({Write{Write::Kind::Update, "produits/p0", Map{{"stock", FieldValue::increment(-1)}}, {}}}, newOperationId()));
        if (!spin([&] { return seen == stock; })) state.SkipWithError("the listener never saw the sale");
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        total.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    state.counters["median_ms"] = median(total);
    server.store->removeListener(id);
}
BENCHMARK(BM_CommitToSnapshotOnTheServerStore)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// N sales (order, stock, cash line) queued while offline, then the network comes back: until the
// server has acknowledged the last one. Every sale writes the same cash session and one of three
// products, as a till's afternoon does; otherTills listen to them meanwhile.
void outboxReplayAfterOfflineSales(benchmark::State& state, int otherTills) {
    const int kOfflineSales = int(state.range(0));
    // Torn down outside the timed part: with the next iteration's set-up, or after the loop.
    std::unique_ptr<RemoteTestServer> server;
    std::unique_ptr<ListeningTills> others;
    std::shared_ptr<remote::RemoteClient> till;
    for (auto _ : state) {
        state.PauseTiming();
        till.reset();
        others.reset();
        server.reset();
        server = std::make_unique<RemoteTestServer>(RemoteTestServer::openPolicy());
        seed(*server->store, "A");
        till = server->connectedDevice();
        others = std::make_unique<ListeningTills>(*server, otherTills, true);
        // Seen once online, as a till sees its products and cash session before selling.
        for (const char* p : {"produits/p0", "produits/p1", "produits/p2", "caisses/cA"}) await(till->getDocument(p, Source::Default));
        await(till->disableNetwork());
        for (int i = 0; i < kOfflineSales; ++i) {
            auto c = till->commit(sale(i, "A"), newOperationId());
            (void)c;
        }
        if (till->pendingBatches() != kOfflineSales) {
            std::fprintf(stderr, "queued %d of %d\n", till->pendingBatches(), kOfflineSales);
            state.SkipWithError("the offline sales were not all queued");
            break;
        }
        state.ResumeTiming();
        await(till->enableNetwork());
        if (!spin([&] { return till->pendingBatches() == 0; }, 300'000)) state.SkipWithError("the outbox did not empty");
    }
    state.SetItemsProcessed(state.iterations() * kOfflineSales);
    till.reset();
    others.reset();
}

void BM_OutboxReplayAfterOfflineSales_TenTillsListening(benchmark::State& state) {
    outboxReplayAfterOfflineSales(state, ListeningTills::kTills);
}
BENCHMARK(BM_OutboxReplayAfterOfflineSales_TenTillsListening)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime()->Arg(500)->Arg(1000)->Arg(2000)->Arg(5000);

void BM_OutboxReplayAfterOfflineSales_Fresh(benchmark::State& state) { outboxReplayAfterOfflineSales(state, 0); }
BENCHMARK(BM_OutboxReplayAfterOfflineSales_Fresh)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime()->Arg(500)->Arg(1000)->Arg(2000)->Arg(5000);

// Baseline: the same batches committed on the server's store itself, one by one.
void BM_SameSalesOnTheServerStore(benchmark::State& state) {
    const int kOfflineSales = int(state.range(0));
    std::unique_ptr<RemoteTestServer> server;
    for (auto _ : state) {
        state.PauseTiming();
        server.reset();
        server = std::make_unique<RemoteTestServer>(RemoteTestServer::openPolicy());
        seed(*server->store, "A");
        state.ResumeTiming();
        for (int i = 0; i < kOfflineSales; ++i) await(server->store->commit(sale(i, "A"), newOperationId()));
    }
    state.SetItemsProcessed(state.iterations() * kOfflineSales);
}
BENCHMARK(BM_SameSalesOnTheServerStore)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime()->Arg(500)->Arg(1000)->Arg(2000)->Arg(5000);

}  // namespace
