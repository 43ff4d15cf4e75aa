// The order-statistics back-fill of a shop whose orders lack their profit figures: its whole walk
// on the system clock (pauses included, as a till runs it) at 20,000 and 100,000 orders, with the
// process's peak resident memory above where it stood before the walk; and a sale saved by the
// sale core's writer while the walk runs, against the same save with the walk held, in turns.
// A sale is asked for by a timer, as a cashier's click reaches the event loop: what it waits for
// a slice to end counts in its time.
#include "backfill_fixture.h"
#include "bench_process.h"

#include "clock/clock.h"
#include "docdb/forwarding_client.h"
#include "foundation/write_guard_service.h"
#include "order_management/commandes_migration.h"
#include "platform/key_value_store.h"
#include "sale/sale_write.h"
#include "session/session_user_source.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>

using namespace backfill_bench;
using docdb::Map;
using docdb::Value;

namespace {

// kB of the process's status line ("VmRSS", "VmHWM").
qint64 statusKb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(int(qstrlen(key)) + 1).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Starts the peak over from the current resident set.
void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Fails every call once stopped, so that a walk left running ends at its next slice; counts the
// orders its queries hand out.
class Stoppable : public docdb::ForwardingClient {
public:
    using ForwardingClient::ForwardingClient;
    bool stopped = false;
    bool held = false;  // the walk waits at its next read or commit
    qint64 ordersRead = 0;
    QCoro::Task<void> unlessHeld() {
        while (held) co_await platform::sleepFor(1, benchProcess().clock());
        if (stopped) throw docdb::Error("cancelled", "bench over");
    }
    QCoro::Task<docdb::QuerySnapshot> getQuery(docdb::QuerySpec query, docdb::Source source) override {
        co_await unlessHeld();
        const bool orders = query.collectionPath == QStringLiteral("commandes");
        docdb::QuerySnapshot page = co_await inner_->getQuery(std::move(query), source);
        if (orders) ordersRead += page.size();
        co_return page;
    }
    QCoro::Task<void> commit(std::vector<docdb::Write> writes, QString operationId) override {
        co_await unlessHeld();
        co_await inner_->commit(std::move(writes), std::move(operationId));
    }
};

struct Walker {
    FixedSessionUserSource session{Utilisateur::fromJson("U001", Map{{"id", "U001"}, {"nom", "Mariama Diallo"}})};
    CommandesMigration migration;
    explicit Walker(docdb::Database db)
        : migration({std::move(db), benchProcess().store(), session, benchProcess().clock(), benchProcess().guard()}) {}
};

// The whole walk of one shop, once per repetition on a fresh copy. BACKFILL_CAP_S, when set,
// stops a walk after that many seconds (the code before took hours): "orders" then says how far
// it went.
void BM_Backfill_Walk(benchmark::State& state) {
    const int orders = int(state.range(0));
    const int capSeconds = qEnvironmentVariableIntValue("BACKFILL_CAP_S");
    Map r;
    qint64 peakKb = 0;
    qint64 anonKb = 0;
    double cpu = 0;
    qint64 walked = 0;
    bool capped = false;
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = std::make_unique<Copy>();
        auto client = std::make_shared<Stoppable>(copy->open());
        Walker w{docdb::Database(client)};
        const qint64 before = statusKb("VmRSS:");
        resetPeak();
        const double cpuBefore = cpuSeconds();
        // Anonymous memory is what the walk holds; the file's pages mapped by SQLite count in
        // the resident set too, up to the engine's 256 MB map, and are the kernel's to drop.
        const qint64 anonBefore = statusKb("RssAnon:");
        qint64 anonPeak = anonBefore;
        QTimer sample;
        QObject::connect(&sample, &QTimer::timeout, [&] { anonPeak = std::max(anonPeak, statusKb("RssAnon:")); });
        sample.start(20);
        QTimer cap;
        cap.setSingleShot(true);
        QObject::connect(&cap, &QTimer::timeout, [&] { client->stopped = capped = true; });
        if (capSeconds > 0) cap.start(capSeconds * 1000);
        state.ResumeTiming();
        r = QCoro::waitFor(w.migration.migrerChampBenefice(shopId(orders)));
        state.PauseTiming();
        cpu = cpuSeconds() - cpuBefore;
        peakKb = statusKb("VmHWM:") - before;
        anonKb = std::max(anonPeak, statusKb("RssAnon:")) - anonBefore;
        walked = client->ordersRead;
        state.ResumeTiming();
    }
    if (!capped && r.value(QStringLiteral("success")) != Value(true))
        state.SkipWithError(r.value(QStringLiteral("message")).toString().toStdString().c_str());
    state.counters["orders"] = double(walked);
    state.counters["complete"] = capped ? 0 : 1;
    state.counters["rss_peak_MB"] = double(peakKb) / 1024.0;
    state.counters["anon_peak_MB"] = double(anonKb) / 1024.0;
    state.counters["cpu_s"] = cpu;
}

// A sale of the 100,000-order shop saved when a timer asks for it, from the timer's due time to
// the writer's end, while the walk of that shop runs, against the same save with the walk held
// (waiting at its next read or commit), in blocks of 20 sales taking turns on the same file:
// the disk's and the machine's load reach both sides alike.
void BM_Backfill_SaleSave(benchmark::State& state) {
    Copy copy;
    std::shared_ptr<docdb::LocalClient> db = copy.open();
    const Utilisateur cashier = Utilisateur::fromJson("U002", Map{{"id", "U002"}, {"nom", "Awa Camara"}});
    FixedSessionUserSource session(cashier);
    SaleWrite writer(docdb::Database(db), benchProcess().store(), benchProcess().clock(), session, benchProcess().guard());
    SaleWrite::Questions questions;
    auto walkDb = std::make_shared<Stoppable>(db);
    Walker w{docdb::Database(walkDb)};
    walkDb->held = true;
    QCoro::Task<Map> walk = w.migration.migrerChampBenefice(shopId(kLargeOrders));
    int n = kLargeOrders;
    int i = 0;
    double total[2] = {0, 0};
    double waited[2] = {0, 0};  // before the save began: the slice under way
    int count[2] = {0, 0};
    for (auto _ : state) {
        const int side = (i / 20) % 2;  // 1: the walk runs
        walkDb->held = side == 0;
        // 3 to 19 ms after the last sale, so that the asks fall anywhere in the walk's slices and pauses.
        const int delay = 3 + (i++ * 7) % 17;
        QElapsedTimer since;
        QEventLoop loop;
        double seconds = 0;
        since.start();
        QTimer::singleShot(delay, Qt::PreciseTimer, [&] {
            const double asked = double(since.nsecsElapsed()) / 1e9;
            auto saved = QCoro::waitFor(writer.commit(checkoutSale(n++, kLargeOrders), questions));
            if (!saved) state.SkipWithError("the writer saved no order");
            seconds = double(since.nsecsElapsed()) / 1e9 - delay / 1000.0;
            waited[side] += asked - delay / 1000.0;
            loop.quit();
        });
        loop.exec();
        total[side] += seconds;
        ++count[side];
        state.SetIterationTime(seconds);
    }
    walkDb->held = false;
    walkDb->stopped = true;
    QCoro::waitFor(std::move(walk));
    const auto mean = [&](const double* v, int side) { return count[side] ? v[side] * 1000 / count[side] : 0.0; };
    state.counters["alone_ms"] = mean(total, 0);
    state.counters["walking_ms"] = mean(total, 1);
    state.counters["ratio"] = mean(total, 0) > 0 ? mean(total, 1) / mean(total, 0) : 0.0;
    state.counters["alone_wait_ms"] = mean(waited, 0);
    state.counters["walking_wait_ms"] = mean(waited, 1);
    state.counters["walked"] = double(walkDb->ordersRead);
}

}  // namespace

BENCHMARK(BM_Backfill_SaleSave)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);
BENCHMARK(BM_Backfill_Walk)->Arg(kSmallOrders)->Arg(kLargeOrders)->UseRealTime()->Unit(benchmark::kSecond)->Iterations(1);
