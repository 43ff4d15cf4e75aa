// A new install's first open against a later one: the application's index declarations on an
// empty file (each one writes) and on a file that holds them already (each one reads). Both on
// a real file, since the cost of the first is the file's syncs.
#include "app_indexes/application_indexes.h"
#include "clock/clock.h"
#include "docdb/local_client.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

using namespace docdb;

namespace {

platform::SystemClock& benchClock() {
    static platform::SystemClock clock;
    return clock;
}

void BM_OpenEmptyFolder_Declared(benchmark::State& state) {
    QTemporaryDir dir;
    int n = 0;
    for (auto _ : state) {
        const QString file = dir.filePath(QStringLiteral("new%1.sqlite").arg(n++));
        auto client = openApplicationDatabase(file, benchClock());
        benchmark::DoNotOptimize(client.get());
        state.PauseTiming();
        client.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenEmptyFolder_Declared)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: the same declarations over a file that holds them, as at every later start.
void BM_OpenDeclaredFile_Baseline(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kept.sqlite"));
    openApplicationDatabase(file, benchClock()).reset();
    for (auto _ : state) {
        auto client = openApplicationDatabase(file, benchClock());
        benchmark::DoNotOptimize(client.get());
        state.PauseTiming();
        client.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenDeclaredFile_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
