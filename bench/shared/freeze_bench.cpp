// A sale on a till whose server stopped answering (its requests held until their time runs
// out, as a frozen server process holds them) against the same sale offline and online, in the
// same run. A sale here is what the checkout asks of the device: the stock of the sold product
// and the cash session read offline-safe, then the order, the stock and the cash line committed
// offline-safe, through a write guard wired to the client as the application wires it.
// Argument 0: the first sale after the server froze or the network went; 1: the sales after it.
#include "docdb/database.h"
#include "foundation/offline_safe.h"
#include "foundation/server_guard.h"
#include "foundation/write_guard_service.h"
#include "platform/reachability.h"
#include "support/freezing_link.h"
#include "support/remote_server.h"
#include "spin.h"
#include "test_util.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

using namespace docdb;

namespace {

enum class Away { None, Frozen, Offline };

QCoro::Task<void> sell(WriteGuardService& guard, Database db, int i) {
    const int qty = 1 + i % 3;
    const QString product = QStringLiteral("produits/p%1").arg(i % 3);
    QCoro::Task<DocumentSnapshot> stock = getDocOfflineSafe(guard, db.doc(product));
    co_await stock;
    QCoro::Task<DocumentSnapshot> session = getDocOfflineSafe(guard, db.doc("caisses/cA"));
    co_await session;
    WriteBatch batch = db.batch();
    batch.set(db.doc(QStringLiteral("commandes/freeze-%1").arg(newOperationId())),
              Map{{"boutique", Map{{"id", "S1"}}}, {"total", 1000 * qty}, {"numero", i}});
    batch.update(db.doc(product), Map{{"stock", FieldValue::increment(-qty)}});
    batch.update(db.doc("caisses/cA"), Map{{"total_ventes", FieldValue::increment(1000 * qty)}});
    QCoro::Task<bool> committed = commitBatchOfflineSafe(guard, std::move(batch), QStringLiteral("freezeBench.sale"));
    co_await committed;
}

double timedSale(WriteGuardService& guard, const Database& db, int i) {
    QElapsedTimer t;
    t.start();
    await(sell(guard, db, i));
    return double(t.nsecsElapsed()) / 1e9;
}


// One till online, its products and session seen, the guard wired as the application does.
struct Till {
    explicit Till(RemoteTestServer& server) : link(std::make_shared<FreezingLink>(server.transport(), clock())) {
        std::vector<Write> w;
        for (int p = 0; p < 3; ++p) w.push_back(Write{Write::Kind::Set, QStringLiteral("produits/p%1").arg(p), Map{{"stock", 1'000'000}}, {}});
        w.push_back(Write{Write::Kind::Set, "caisses/cA", Map{{"total_ventes", 0}}, {}});
        await(server.store->commit(w, QString()));
        remote::RemoteClient::Options options;
        options.heartbeatMs = 3'600'000;  // the server here still pongs: no ping may close the breaker
        client = remote::RemoteClient::create(LocalClient::openInMemory(clock()), link, options);
        followServer(*client, guard);
        await(guard.init(reachability));
        if (!spin([&] { return client->isReachable() && guard.isOnline(); })) throw std::runtime_error("the till did not come online");
        for (const char* p : {"produits/p0", "produits/p1", "produits/p2", "caisses/cA"}) await(client->getDocument(p, Source::Default));
    }
    // The requests held go on to the server, answered before it goes.
    ~Till() {
        link->thaw();
        await(client->disableNetwork());
        spin([&] { return client.use_count() == 1; });
    }
    void goAway(Away away) {
        if (away == Away::Frozen) link->freeze();
        if (away == Away::Offline) {
            reachability->setReachable(false);
            reachability->emitDisconnected();
            await(client->disableNetwork());
            if (!spin([&] { return guard.isOffline(); })) throw std::runtime_error("the guard did not go offline");
        }
    }

    // The process's: a request still out when a till goes may end after it.
    static platform::Clock& clock() {
        static platform::SystemClock system;
        return system;
    }
    std::shared_ptr<FreezingLink> link;
    std::shared_ptr<remote::RemoteClient> client;
    std::shared_ptr<platform::FakeReachability> reachability = std::make_shared<platform::FakeReachability>();
    WriteGuardService guard{clock()};
};

void saleWhile(benchmark::State& state, Away away) {
    const bool after = state.range(0) != 0;
    std::unique_ptr<RemoteTestServer> server;
    std::unique_ptr<Till> till;
    int sale = 0;
    double worst = 0;
    for (auto _ : state) {
        if (!after || !till) {
            till.reset();
            server = std::make_unique<RemoteTestServer>(RemoteTestServer::openPolicy());
            till = std::make_unique<Till>(*server);
            till->goAway(away);
            if (after) timedSale(till->guard, Database(till->client), sale++);  // the first one, not counted
        }
        const double s = timedSale(till->guard, Database(till->client), sale++);
        worst = std::max(worst, s);
        state.SetIterationTime(s);
    }
    state.counters["worst_ms"] = worst * 1000;
    till.reset();
}

void BM_SaleServerFrozen(benchmark::State& state) { saleWhile(state, Away::Frozen); }
void BM_SaleOffline(benchmark::State& state) { saleWhile(state, Away::Offline); }
void BM_SaleOnline(benchmark::State& state) { saleWhile(state, Away::None); }

}  // namespace

BENCHMARK(BM_SaleServerFrozen)->Arg(0)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaleOffline)->Arg(0)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaleServerFrozen)->Arg(1)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaleOffline)->Arg(1)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaleOnline)->Arg(1)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);
