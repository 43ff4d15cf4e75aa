// The order screen's figure strip on the 100,000-order shop: the service's paged read of the
// list's query with the device-side test, decoding and sums on a worker, for one day and for
// all dates with the credit toggle, against the same rows read from raw SQLite's indexed
// query, parsed by Qt's JSON parser and summed by the same code, in the same run.
#include "order_list_fixture.h"
#include "bench_process.h"

#include "clock/clock.h"
#include "docdb/json.h"
#include "foundation/write_guard_service.h"
#include "order_management/order_stats_service.h"
#include "orders/order_list_filter_state.h"
#include "orders/order_list_service.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace order_list_bench;

namespace {

enum StatsCase { oneDay, allCredit };
const char* const kStatLabels[] = {"one day", "all dates, credit"};

Boutique benchShop() {
    return Boutique::fromJson(shopId(0), docdb::Map{{"id", shopId(0)}, {"nom", "Boutique Kaloum"}, {"entreprise", docdb::Map{{"id", "E1"}}}});
}

void statsSetUp(OrderListFilterState& filters, int c) {
    if (c == oneDay) filters.setPeriod({{lastDay(), lastDay()}});
    else filters.update([](OrderFilters& f) { f.credit = true; });
}

// What the screen asks, without the cash sessions (the raw side has none).
OrderStatsService::Request requestOf(const OrderListFilterState& filters) {
    OrderStatsService::Request r;
    r.query = OrderListService::query(filters);
    r.filters = filters.filters();
    r.includeOpenRestaurantOrders = filters.includeOpenRestaurantOrders();
    r.shop = filters.shop();
    return r;
}

void BM_OrderStats_Service(benchmark::State& state) {
    Fixture& o = Fixture::get();
    benchProcess().useDatabase(o.docdb);
    platform::FakeClock clock(QDateTime(lastDay(), QTime(20, 0)));
    const int c = int(state.range(0));
    WriteGuardService guard(clock);
    OrderListFilterState filters(benchShop(), docdb::Database(o.docdb), clock);
    statsSetUp(filters, c);
    OrderStatsFigures f;
    for (auto _ : state) {
        f = QCoro::waitFor(OrderStatsService::compute(requestOf(filters), guard, clock));
        benchmark::DoNotOptimize(f);
    }
    state.counters["orders"] = double(f.count);
    state.SetLabel(kStatLabels[c]);
}

void BM_OrderStats_RawSqlite(benchmark::State& state) {
    Fixture& o = Fixture::get();
    platform::FakeClock clock(QDateTime(lastDay(), QTime(20, 0)));
    const int c = int(state.range(0));
    OrderListFilterState filters(benchShop(), docdb::Database(o.docdb), clock);
    statsSetUp(filters, c);
    const OrderStatsService::Request r = requestOf(filters);
    const char* sql = c == oneDay
                          ? "SELECT id, date_commande, data FROM orders INDEXED BY orders_list WHERE boutique_id=?1 AND pro_format=0"
                            " AND trashed=0 AND date_commande>=?2 AND date_commande<?3 ORDER BY date_commande DESC"
                          : "SELECT id, date_commande, data FROM orders INDEXED BY orders_list WHERE boutique_id=?1 AND pro_format=0"
                            " AND trashed=0 AND credit>0 ORDER BY date_commande DESC";
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(o.raw, sql, -1, &s, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(o.raw));
        return;
    }
    const QByteArray shop = shopId(0).toUtf8();
    OrderStatsFigures f;
    for (auto _ : state) {
        sqlite3_bind_text(s, 1, shop.constData(), -1, SQLITE_TRANSIENT);
        if (c == oneDay) {
            sqlite3_bind_int64(s, 2, lastDay().startOfDay().toMSecsSinceEpoch());
            sqlite3_bind_int64(s, 3, lastDay().addDays(1).startOfDay().toMSecsSinceEpoch());
        }
        std::vector<std::pair<QString, docdb::Map>> rows;
        while (sqlite3_step(s) == SQLITE_ROW) {
            const QString id = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
            const QByteArray data(reinterpret_cast<const char*>(sqlite3_column_text(s, 2)), sqlite3_column_bytes(s, 2));
            docdb::Map m = docdb::Map::fromVariantMap(QJsonDocument::fromJson(data).object().toVariantMap());
            // JSON has no timestamp: the row's column gives the order's date back.
            m.insert(QStringLiteral("date_commande"),
                     docdb::Value(docdb::Timestamp::fromDateTime(QDateTime::fromMSecsSinceEpoch(sqlite3_column_int64(s, 1)))));
            rows.emplace_back(id, std::move(m));
        }
        sqlite3_reset(s);
        f = OrderStatsService::sumPage(rows, r, clock);
        benchmark::DoNotOptimize(f);
    }
    sqlite3_finalize(s);
    state.counters["orders"] = double(f.count);
    state.SetLabel(kStatLabels[c]);
}

}  // namespace

BENCHMARK(BM_OrderStats_Service)->DenseRange(oneDay, allCredit)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_OrderStats_RawSqlite)->DenseRange(oneDay, allCredit)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3);
