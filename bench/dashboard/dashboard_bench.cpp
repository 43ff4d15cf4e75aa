/*
 * Times a full dashboard refresh (day summary, week counts, year counts) for one boutique in two
 * ways: through the DashboardFigures loaders and through plain SQL on a raw SQLite handle. Both
 * ways fill the same Refresh struct, so the engine benchmark can check its last result against the
 * SQL one before reporting. The shared Fixture supplies both data sources, and the benchmark
 * arguments choose the boutique and, for the engine, the path.
 */
#include "dashboard_bench_fixture.h"

#include "bench_process.h"
#include "bench_sync.h"

#include "dashboard/dashboard_figures.h"
#include "foundation/dates.h"
#include "foundation/write_guard_service.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace dashboard_bench;
using Path = DashboardFigures::Path;

namespace {

struct Refresh {
    SalesSummary summary;
    DashboardCounts week, year;
};

// Qt numbers Monday as 1 and Sunday as 7, so a Thursday (4) steps back 3 days to its Monday. The
// result runs Monday to Sunday in ascending order, which lets rawRefresh use front() and back() as
// range bounds.
QList<QDate> weekOf(const QDate& d) {
    QList<QDate> days;
    const QDate monday = d.addDays(-(d.dayOfWeek() - 1));
    for (int i = 0; i < 7; ++i) days << monday.addDays(i);
    return days;
}

Refresh engineRefresh(const Boutique& b, Path path) {
    // Constructed on each call, so its cost is part of every timed iteration.
    const docdb::Database db(Fixture::get().docdb);
    Refresh r;
    r.summary = bench::sync(DashboardFigures::summary(db, benchProcess().guard(), b, today(), path));
    r.week = bench::sync(DashboardFigures::week(db, benchProcess().guard(), b, weekOf(today()), path));
    r.year = bench::sync(DashboardFigures::year(db, benchProcess().guard(), b, today().year(), path));
    return r;
}

// The same three figures as one would ask a plain table: a count and sums, and counts grouped by
// day and by month.
Refresh rawRefresh(sqlite3* raw, const Boutique& b) {
    // Appended to all three queries so they count the same orders. Hospitality boutiques also
    // count pro_format=1 rows, provided restaurant=1.
    const QByteArray counted = b.isHospitality() ? " AND trashed=0 AND (pro_format=0 OR (pro_format=1 AND restaurant=1))"
                                                 : " AND trashed=0 AND pro_format=0";
    const QByteArray shop = b.id.toUtf8();
    Refresh r;
    // Every query must take the shop as ?1 and an inclusive integer range as ?2 and ?3. Preparing
    // and finalizing happen per call, so the raw timing includes compiling the SQL.
    const auto run = [&](const QByteArray& sql, int from, int to, const std::function<void(sqlite3_stmt*)>& row) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(raw, sql.constData(), -1, &s, nullptr);
        sqlite3_bind_text(s, 1, shop.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 2, from);
        sqlite3_bind_int(s, 3, to);
        while (sqlite3_step(s) == SQLITE_ROW) row(s);
        sqlite3_finalize(s);
    };
    const int day = Dates::dayKey(today());
    // Without GROUP BY this yields one row even when no order matches; the sums are then NULL,
    // which sqlite3_column_int64 reads as 0.
    run("SELECT count(*), sum(montant_payer), sum(credit), sum(reduction) FROM orders WHERE boutique_id=?1"
        " AND date_only BETWEEN ?2 AND ?3" + counted,
        day, day, [&](sqlite3_stmt* s) {
            r.summary = SalesSummary{sqlite3_column_int64(s, 1), sqlite3_column_int64(s, 2), sqlite3_column_int64(s, 3),
                                     sqlite3_column_int64(s, 0)};
        });
    const QList<QDate> week = weekOf(today());
    // GROUP BY returns no row for a day without orders, so each day is set to 0 first and then
    // overwritten where orders exist.
    for (const QDate& d : week) r.week[Dates::dayKey(d)] = 0;
    run("SELECT date_only, count(*) FROM orders WHERE boutique_id=?1 AND date_only BETWEEN ?2 AND ?3" + counted +
            " GROUP BY date_only",
        Dates::dayKey(week.front()), Dates::dayKey(week.back()),
        [&](sqlite3_stmt* s) { r.week[sqlite3_column_int(s, 0)] = sqlite3_column_int64(s, 1); });
    // Month keys are year * 100 + month: for 2024, the range 20240101 to 20241231 divided by 100
    // gives 202401 to 202412, matching the keys seeded here.
    for (int m = 1; m <= 12; ++m) r.year[today().year() * 100 + m] = 0;
    run("SELECT date_only / 100, count(*) FROM orders WHERE boutique_id=?1 AND date_only BETWEEN ?2 AND ?3" + counted +
            " GROUP BY date_only / 100",
        today().year() * 10000 + 101, today().year() * 10000 + 1231,
        [&](sqlite3_stmt* s) { r.year[sqlite3_column_int(s, 0)] = sqlite3_column_int64(s, 1); });
    return r;
}

bool same(const Refresh& a, const Refresh& b) { return a.summary == b.summary && a.week == b.week && a.year == b.year; }

Boutique shopOfArg(int arg) { return arg == 0 ? shop() : restaurant(); }

// One full refresh through the dashboard's loaders: from the index rows, or (path 1) from the
// orders' documents as the figures were read before.
void BM_DashboardRefresh_Engine(benchmark::State& state) {
    Fixture& o = Fixture::get();
    const Boutique b = shopOfArg(int(state.range(0)));
    const Path path = state.range(1) == 0 ? Path::aggregates : Path::documents;
    // Read before the loop because the counter accumulates; the difference divided by the
    // iterations gives the per-refresh figure.
    const qint64 fromRows = o.docdb->aggregatesFromIndexRows();
    Refresh r;
    for (auto _ : state) {
        r = engineRefresh(b, path);
        benchmark::DoNotOptimize(r);
    }
    // Runs after the timed loop, so the SQL check adds nothing to the measurement. Only the last
    // refresh is compared.
    if (!same(r, rawRefresh(o.raw, b))) state.SkipWithError("the dashboard's figures differ from the plain table's");
    state.counters["from_rows"] = double(o.docdb->aggregatesFromIndexRows() - fromRows) / double(state.iterations());
    state.counters["orders_today"] = double(r.summary.total);
    state.SetLabel(std::string(b.isHospitality() ? "restaurant" : "shop") + (path == Path::aggregates ? " rows" : " documents"));
}

void BM_DashboardRefresh_RawSqlite(benchmark::State& state) {
    Fixture& o = Fixture::get();
    const Boutique b = shopOfArg(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(rawRefresh(o.raw, b));
    state.SetLabel(b.isHospitality() ? "restaurant" : "shop");
}

}  // namespace

// The product gives four runs: boutique 0 or 1, each with path 0 (aggregates) or 1 (documents).
BENCHMARK(BM_DashboardRefresh_Engine)->ArgsProduct({{0, 1}, {0, 1}})->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_DashboardRefresh_RawSqlite)->DenseRange(0, 1)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3);
