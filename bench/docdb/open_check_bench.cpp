// Opening the busy shop's file as the application does (its indexes declared) to the first
// read, beside the time until its integrity check's verdict (when writes may go) and the open
// that checks the file before anything else, as the window's thread once waited after an
// unclean stop.
#include "bench_sync.h"
#include "busy_shop.h"

#include "docdb/local_client.h"

#include <benchmark/benchmark.h>

using namespace docdb;

namespace {

BusyShop& shop() {
    static BusyShop s;
    return s;
}

void readShop(LocalClient& client) {
    const DocumentSnapshot doc = bench::sync(client.getDocument(QStringLiteral("boutiques/") + BusyShop::shopId, Source::Default));
    if (!doc.exists()) throw std::runtime_error("the busy shop has no shop document");
}

// The window's wait: open, indexes declared, the shop read; the check still runs meanwhile.
void BM_OpenBusyShop_FirstRead(benchmark::State& state) {
    for (auto _ : state) {
        auto client = shop().open();
        readShop(*client);
        state.PauseTiming();
        client.reset();  // stops the check still running
        state.ResumeTiming();
    }
}

// Until a write could go: the first read, then the check's verdict.
void BM_OpenBusyShop_UntilVerdict(benchmark::State& state) {
    for (auto _ : state) {
        auto client = shop().open();
        readShop(*client);
        if (!client->integrity().ok) throw std::runtime_error("the busy shop failed its check");
        state.PauseTiming();
        client.reset();
        state.ResumeTiming();
    }
}

// The check on the store's own connection before the first read.
void BM_OpenBusyShop_CheckedFirst(benchmark::State& state) {
    for (auto _ : state) {
        auto client = shop().open();
        if (!client->checkIntegrity().ok) throw std::runtime_error("the busy shop failed its check");
        readShop(*client);
        state.PauseTiming();
        client.reset();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_OpenBusyShop_FirstRead)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_OpenBusyShop_UntilVerdict)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_OpenBusyShop_CheckedFirst)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3);
