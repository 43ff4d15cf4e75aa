/*
 * Times JSON decoding of one wide object, insertion of many keys into one Map, and a query that
 * carries the same filter many times. The decode and query benchmarks also report the share of
 * iterations that ended in an error, so a fast time can be told apart from an early refusal.
 */
#include "fixtures.h"
#include "bench_process.h"

#include "docdb/json.h"
#include "docdb/local_client.h"

#include <benchmark/benchmark.h>

using namespace docdb;
using namespace bench;

// What one oversized request costs the server before it is answered: a callable body holding
// one wide map, and a query repeating one filter. Both must stay far below a till's own reads.
namespace {

// Pads to six digits, 42 giving k000042, so below one million the keys have equal length and sort
// in numeric order.
QString wideKey(int i) { return QStringLiteral("k%1").arg(i, 6, 10, QLatin1Char('0')); }

// Two keys give {"data":{"k000000":0,"k000001":1}}.
QByteArray wideMapBody(int keys) {
    QByteArray text = "{\"data\":{";
    for (int i = 0; i < keys; ++i) {
        if (i) text += ',';
        text += '"' + wideKey(i).toLatin1() + "\":" + QByteArray::number(i);
    }
    return text + "}}";
}

void BM_JsonDecode_WideMap(benchmark::State& state) {
    const QByteArray body = wideMapBody(int(state.range(0)));
    int refused = 0;
    for (auto _ : state) {
        QString error;
        benchmark::DoNotOptimize(json::read(body, &error));
        refused += error.isEmpty() ? 0 : 1;
    }
    state.counters["refused"] = double(refused) / double(state.iterations());
}

// Each iteration fills an empty map in ascending key order; the keys are built beforehand and stay
// out of the time.
void BM_MapInsert(benchmark::State& state) {
    const int n = int(state.range(0));
    std::vector<QString> keys;
    for (int i = 0; i < n; ++i) keys.push_back(wideKey(i));
    for (auto _ : state) {
        Map m;
        for (const auto& k : keys) m.insert(k, Value(1));
        benchmark::DoNotOptimize(m.find(keys.back()));
    }
}

void BM_Query_RepeatedFilter(benchmark::State& state) {
    // Opened and filled with 200 products on the first call only; later runs, with other filter
    // counts, query the same store.
    static auto client = [] {
        auto c = LocalClient::open(workDir() + "/caps_docdb.sqlite", benchProcess().clock());
        std::vector<Write> writes;
        for (int i = 0; i < 200; ++i)
            writes.push_back(Write{Write::Kind::Set, QStringLiteral("produits/p%1").arg(i),
                                   Map{{"boutique", shopId(i % kShops)}, {"stock", i}}, {}});
        sync(c->commit(std::move(writes), newOperationId()));
        return c;
    }();
    QuerySpec q;
    q.collectionPath = "produits";
    for (int i = 0; i < state.range(0); ++i) q.filters.push_back(Filter{"boutique", Filter::Op::Eq, shopId(1)});
    int refused = 0;
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(sync(client->getQuery(q, Source::Default)));
        } catch (const Error&) {
            // A refusal is a result here, counted and timed like an answer.
            ++refused;
        }
    }
    state.counters["refused"] = double(refused) / double(state.iterations());
}

}  // namespace

BENCHMARK(BM_JsonDecode_WideMap)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MapInsert)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Query_RepeatedFilter)->Arg(10)->Arg(101)->Unit(benchmark::kMicrosecond)->UseRealTime();
