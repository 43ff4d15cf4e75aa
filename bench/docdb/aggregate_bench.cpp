/*
 * Times the dashboard's count and two sums for one shop over a day, a week and a month, on the
 * document engine and on plain SQLite. Both sides take their bounds from the same period function
 * and work on the same shared year of orders. The engine's last result is checked against the
 * plain table after its timed loop, so a fast but wrong answer is reported as an error. The SQLite
 * side runs once through an index without the amounts and once through one that holds them.
 */
#include "fixtures.h"
#include "sale_orders.h"

#include "docdb/local_client.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace docdb;
using namespace bench;

namespace {

// The dashboard's periods (the last day, the last 7, the last 30) of the fixture: [from, to) as yyyymmdd.
std::pair<int, int> period(int kind) {
    // Days are added to the date before it becomes a key, since arithmetic on keys breaks across
    // months. With a last day of 3 March 2026, the week is [20260225, 20260304), whereas 20260303
    // - 6 would be 20260297, which is no date.
    const QDate last = lastOrderDay();
    switch (kind) {
    case 0: return {dayKey(last), dayKey(last.addDays(1))};
    case 1: return {dayKey(last.addDays(-6)), dayKey(last.addDays(1))};
    default: return {dayKey(last.addDays(-29)), dayKey(last.addDays(1))};
    }
}

const char* periodName(int kind) { return kind == 0 ? "day" : kind == 1 ? "week" : "month"; }

// A shop's count and sums of what its orders were sold for and paid over a period, as the dashboard asks.
void BM_DayWeekMonth_Engine(benchmark::State& state) {
    YearOfOrders& o = YearOfOrders::get();
    const auto [from, to] = period(int(state.range(0)));
    QuerySpec q;
    q.collectionPath = "commandes";
    q.filters.push_back(Filter{"boutique.id", Filter::Op::Eq, shopId(0)});
    q.filters.push_back(Filter{"date_only", Filter::Op::Ge, from});
    q.filters.push_back(Filter{"date_only", Filter::Op::Lt, to});
    const std::vector<AggregateField> fields{{AggregateField::Kind::Count, {}, {}},
                                             {AggregateField::Kind::Sum, QStringLiteral("montant_total"), {}},
                                             {AggregateField::Kind::Sum, QStringLiteral("montant_payer"), {}}};
    qint64 n = 0;
    // Taken before the loop, so that the from_rows counter tells whether this benchmark's own
    // queries raised the engine's count.
    const qint64 fromRows = o.docdb->aggregatesFromIndexRows();
    Value total, paid;
    for (auto _ : state) {
        const AggregateSnapshot snap = sync(o.docdb->aggregate(q, fields));
        // Results are looked up by name: a sum is found under sum_ followed by its field.
        n = snap.get(QStringLiteral("count")).toInt();
        total = snap.get(QStringLiteral("sum_montant_total"));
        paid = snap.get(QStringLiteral("sum_montant_payer"));
        benchmark::DoNotOptimize(snap);
    }
    // The same figures as the plain table's.
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(o.raw,
                       "SELECT count(*), sum(montant_total), sum(montant_payer) FROM orders"
                       " WHERE boutique_id=?1 AND date_only>=?2 AND date_only<?3",
                       -1, &s, nullptr);
    const QByteArray shop = shopId(0).toUtf8();
    sqlite3_bind_text(s, 1, shop.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 2, from);
    sqlite3_bind_int(s, 3, to);
    // The sums must be integers on the engine's side, so one of another type fails even if its
    // amount is equal. Over a period without orders SQLite's sum is NULL, which reads here as 0.
    if (sqlite3_step(s) != SQLITE_ROW || sqlite3_column_int64(s, 0) != n || !total.isInt() || !paid.isInt() ||
        sqlite3_column_int64(s, 1) != total.toInt() || sqlite3_column_int64(s, 2) != paid.toInt())
        state.SkipWithError("the engine's figures differ from the plain table's");
    sqlite3_finalize(s);
    state.counters["from_rows"] = o.docdb->aggregatesFromIndexRows() > fromRows ? 1 : 0;
    state.counters["orders"] = double(n);
    state.SetLabel(periodName(int(state.range(0))));
}

// The plain table's aggregate through the index on (shop, day), reading each row for its
// amounts; or (covering = 1) through an index that holds them too, as the engine's rows do.
void BM_DayWeekMonth_RawSqlite(benchmark::State& state) {
    YearOfOrders& o = YearOfOrders::get();
    const auto [from, to] = period(int(state.range(0)));
    const bool covering = state.range(1) == 1;
    sqlite3_stmt* s = nullptr;
    // INDEXED BY makes SQLite use the named index or refuse to prepare the statement. Without it
    // the planner could choose the covering index for both variants, and the comparison would be
    // lost.
    const QByteArray sql = QByteArray("SELECT count(*), sum(montant_total), sum(montant_payer) FROM orders INDEXED BY ") +
                           (covering ? "orders_shop_day_totals" : "orders_shop_day") +
                           " WHERE boutique_id=?1 AND date_only>=?2 AND date_only<?3";
    sqlite3_prepare_v2(o.raw, sql.constData(), -1, &s, nullptr);
    const QByteArray shop = shopId(0).toUtf8();
    qint64 n = 0;
    for (auto _ : state) {
        sqlite3_bind_text(s, 1, shop.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 2, from);
        sqlite3_bind_int(s, 3, to);
        // An aggregate without GROUP BY gives exactly one row, so one step is enough. The sum has
        // to be read before the reset, which ends that row.
        if (sqlite3_step(s) == SQLITE_ROW) n = sqlite3_column_int64(s, 0);
        benchmark::DoNotOptimize(sqlite3_column_int64(s, 1));
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    state.counters["orders"] = double(n);
    state.SetLabel(QByteArray(periodName(int(state.range(0)))).append(covering ? " covering" : "").constData());
}

}  // namespace

BENCHMARK(BM_DayWeekMonth_Engine)->DenseRange(0, 2)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(3);
// Three periods times two indexes make six cases, each repeated three times.
BENCHMARK(BM_DayWeekMonth_RawSqlite)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3);
