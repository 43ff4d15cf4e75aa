// The cost of saving one small key (a cart change) in the local store, alone and beside a
// 30 MB value (an offline product cache), and what a whole-file rewrite of that content costs.
#include "clock/clock.h"
#include "docdb/owner_only_files.h"
#include "platform/key_value_codec.h"
#include "platform/key_value_store.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using docdb::Map;
using docdb::Value;

namespace {

constexpr qsizetype kLargeBytes = 30 * 1024 * 1024;

Value smallCart(qint64 n) { return Value(Map{{"p1", n}, {"p2", 1}, {"remise", 0}}); }

void saveSmallKey(benchmark::State& state, bool withLarge) {
    QTemporaryDir dir;
    platform::SystemClock clock;
    platform::KeyValueStore store(clock);
    store.open(dir.path());
    if (withLarge) store.write("produits", Value(QString(kLargeBytes, QLatin1Char('p'))));  // 30 MB once encoded
    store.flush();
    qint64 n = 0;
    for (auto _ : state) {
        store.write("panier", smallCart(++n));
        store.flush();
    }
    store.close();
}

void BM_KeyValue_SmallKeyAlone(benchmark::State& state) { saveSmallKey(state, false); }
void BM_KeyValue_SmallKeyBeside30MB(benchmark::State& state) { saveSmallKey(state, true); }

// The earlier store's save: the whole content encoded and written to a new file each time.
void BM_KeyValue_WholeFileRewrite30MB(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("store.json");
    platform::kvcodec::Entries entries{{"produits", Value(QString(kLargeBytes, QLatin1Char('p')))}, {"panier", smallCart(0)}};
    qint64 n = 0;
    for (auto _ : state) {
        entries[1].second = smallCart(++n);
        docdb::owner_only::replaceFile(path, platform::kvcodec::encode(entries));
    }
}

}  // namespace

BENCHMARK(BM_KeyValue_SmallKeyAlone)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_KeyValue_SmallKeyBeside30MB)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_KeyValue_WholeFileRewrite30MB)->Unit(benchmark::kMillisecond)->Iterations(10);
