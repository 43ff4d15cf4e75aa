// The order screen's first page of 20 through the order-list service (its filter state, its
// query, the live model and the device-side test) against raw SQLite's indexed query on the
// same rows: today, a day 200 days back, all dates, a search for "12" and the orders with credit.
// The raw side reads each row's JSON (as the engine's day list bench does: /0), or also decodes
// it into the engine's value (as the catalogue's look-up does: /1); the engine's own documents
// come decoded from its binary form.
#include "order_list_fixture.h"
#include "bench_process.h"

#include "clock/clock.h"
#include "docdb/json.h"
#include "foundation/query_list_model.h"
#include "orders/order_list_filter_state.h"
#include "orders/order_list_service.h"

#include <QCoreApplication>

#include <functional>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace order_list_bench;

namespace {

enum Case { today, day200, allDates, search12, credit };
const char* const kLabels[] = {"today", "a day 200 days back", "all dates", "search \"12\"", "credit > 0"};
constexpr int kPage = 20;

void setUp(OrderListFilterState& state, int c) {
    const QDate d = lastDay().addDays(c == day200 ? -200 : 0);
    if (c == today || c == day200) state.setPeriod({{d, d}});
    if (c == allDates) state.setPeriod({});
    if (c == search12) state.update([](OrderFilters& f) { f.terme = "12"; });
    if (c == credit) state.update([](OrderFilters& f) { f.credit = true; });
}

// The listed shop as the screen holds it: shop 0, or the small one.
Boutique listedShop(int shop = 0) {
    return Boutique::fromJson(shopId(shop), docdb::Map{{"id", shopId(shop)}, {"nom", "Boutique Kaloum"}, {"entreprise", docdb::Map{{"id", "E1"}}}});
}

// Out of line, so that a profile can collect the pages alone (callgrind's --toggle-collect): a
// filter state set as asked, the service's live model, until its first page is shown.
__attribute__((noinline)) qint64 onePage(const Boutique& shop, platform::FakeClock& clock,
                                         const std::function<void(OrderListFilterState&)>& set) {
    OrderListFilterState filters(shop, docdb::Database(Fixture::get().docdb), clock);
    set(filters);
    OrderListService service(filters, kPage);
    QueryListModel* model = service.model();
    while (model->status() == QueryListModel::Status::loading || model->fetching())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    benchmark::DoNotOptimize(model->document(0));
    return model->rowCount();
}

void BM_OrderList_Service(benchmark::State& state) {
    benchProcess().useDatabase(Fixture::get().docdb);
    platform::FakeClock clock(QDateTime(lastDay(), QTime(20, 0)));
    const Boutique shop = listedShop();
    const int c = int(state.range(0));
    qint64 rows = 0;
    for (auto _ : state) rows = onePage(shop, clock, [c](OrderListFilterState& f) { setUp(f, c); });
    if (rows != kPage) state.SkipWithError("the first page is not full");
    state.counters["orders"] = double(rows);
    state.SetLabel(kLabels[c]);
}

// The same first pages on the shop of 500 orders (Arg 1 = 0) and of 100,000 (1), in one run:
// today, all dates, the search and the credit filter.
void BM_OrderList_Service500Against100k(benchmark::State& state) {
    benchProcess().useDatabase(Fixture::get().docdb);
    platform::FakeClock clock(QDateTime(lastDay(), QTime(20, 0)));
    const Boutique shop = listedShop(state.range(1) == 1 ? 0 : kSmallShop);
    const int c = int(state.range(0));
    qint64 rows = 0;
    for (auto _ : state) rows = onePage(shop, clock, [c](OrderListFilterState& f) { setUp(f, c); });
    // The small shop's search finds fewer than a page ("12", "120" to "129").
    if (rows != kPage && !(c == search12 && rows > 0)) state.SkipWithError("the first page is not full");
    state.counters["orders"] = double(rows);
    state.SetLabel(std::string(kLabels[c]) + (state.range(1) == 1 ? ", 100,000 orders" : ", 500 orders"));
}

// A day's first page whose orders no page read before: a different day at each iteration, over
// more days than the documents and plans a store keeps, so that each page is checked and planned
// afresh. The raw side reads the same days.
constexpr int kColdDays = 300;
QDate coldDay(qint64 i) { return lastDay().addDays(-1 - int(i % kColdDays)); }

void BM_OrderList_ServiceColdDays(benchmark::State& state) {
    benchProcess().useDatabase(Fixture::get().docdb);
    platform::FakeClock clock(QDateTime(lastDay(), QTime(20, 0)));
    const Boutique shop = listedShop();
    qint64 i = 0, rows = 0, short_ = 0;
    for (auto _ : state) {
        const QDate d = coldDay(i++);
        rows = onePage(shop, clock, [d](OrderListFilterState& f) { f.setPeriod({{d, d}}); });
        if (rows != kPage) ++short_;
    }
    if (short_) state.SkipWithError("a first page is not full");
    state.counters["orders"] = double(rows);
}

void BM_OrderList_RawSqliteColdDays(benchmark::State& state) {
    Fixture& o = Fixture::get();
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(o.raw,
                           "SELECT id, data FROM orders INDEXED BY orders_list WHERE boutique_id=?1 AND pro_format=0"
                           " AND trashed=0 AND date_commande>=?2 AND date_commande<?3 ORDER BY date_commande DESC LIMIT ?4",
                           -1, &s, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(o.raw));
        return;
    }
    const QByteArray shop = shopId(0).toUtf8();
    qint64 i = 0, rows = 0, short_ = 0;
    for (auto _ : state) {
        const QDate d = coldDay(i++);
        sqlite3_bind_text(s, 1, shop.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(s, 2, d.startOfDay().toMSecsSinceEpoch());
        sqlite3_bind_int64(s, 3, d.addDays(1).startOfDay().toMSecsSinceEpoch());
        sqlite3_bind_int(s, 4, kPage);
        rows = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            benchmark::DoNotOptimize(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)), sqlite3_column_bytes(s, 1)));
            ++rows;
        }
        if (rows != kPage) ++short_;
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    if (short_) state.SkipWithError("a first page is not full");
    state.counters["orders"] = double(rows);
}

// The service's query alone, one read of its first page: what the live model adds shows beside it.
void BM_OrderList_Query(benchmark::State& state) {
    benchProcess().useDatabase(Fixture::get().docdb);
    platform::FakeClock clock(QDateTime(lastDay(), QTime(20, 0)));
    const Boutique shop = listedShop();
    const int c = int(state.range(0));
    OrderListFilterState filters(shop, docdb::Database(Fixture::get().docdb), clock);
    setUp(filters, c);
    const docdb::QuerySpec q = [&] {
        docdb::QuerySpec spec = OrderListService::query(filters).spec();
        spec.limit = kPage;
        return spec;
    }();
    qint64 rows = 0;
    for (auto _ : state) {
        const docdb::QuerySnapshot snap = QCoro::waitFor(Fixture::get().docdb->getQuery(q, docdb::Source::Default));
        rows = qint64(snap.size());
        benchmark::DoNotOptimize(snap);
    }
    if (rows != kPage) state.SkipWithError("the first page is not full");
    state.counters["orders"] = double(rows);
    state.SetLabel(kLabels[c]);
}

void BM_OrderList_RawSqlite(benchmark::State& state) {
    Fixture& o = Fixture::get();
    const int c = int(state.range(0));
    const bool decode = state.range(1) != 0;
    const char* sql = nullptr;
    switch (c) {
        case today:
        case day200:
            sql = "SELECT id, data FROM orders INDEXED BY orders_list WHERE boutique_id=?1 AND pro_format=0 AND trashed=0"
                  " AND date_commande>=?2 AND date_commande<?3 ORDER BY date_commande DESC LIMIT ?4";
            break;
        case allDates:
            sql = "SELECT id, data FROM orders INDEXED BY orders_list WHERE boutique_id=?1 AND pro_format=0 AND trashed=0"
                  " ORDER BY date_commande DESC LIMIT ?4";
            break;
        case search12:
            sql = "SELECT o.id, o.data FROM order_terms t INDEXED BY order_terms_list JOIN orders o ON o.id=t.id"
                  " WHERE t.boutique_id=?1 AND t.term='12' AND t.pro_format=0 AND t.trashed=0"
                  " ORDER BY t.date_commande DESC LIMIT ?4";
            break;
        default:
            sql = "SELECT id, data FROM orders INDEXED BY orders_list WHERE boutique_id=?1 AND pro_format=0 AND trashed=0"
                  " AND credit>0 ORDER BY date_commande DESC LIMIT ?4";
    }
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(o.raw, sql, -1, &s, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(o.raw));
        return;
    }
    const QDate d = lastDay().addDays(c == day200 ? -200 : 0);
    const QByteArray shop = shopId(0).toUtf8();
    qint64 rows = 0;
    for (auto _ : state) {
        sqlite3_bind_text(s, 1, shop.constData(), -1, SQLITE_TRANSIENT);
        if (c == today || c == day200) {
            sqlite3_bind_int64(s, 2, d.startOfDay().toMSecsSinceEpoch());
            sqlite3_bind_int64(s, 3, d.addDays(1).startOfDay().toMSecsSinceEpoch());
        }
        sqlite3_bind_int(s, 4, kPage);
        rows = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            const QByteArray data(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)), sqlite3_column_bytes(s, 1));
            if (decode) benchmark::DoNotOptimize(docdb::json::read(data));
            else benchmark::DoNotOptimize(data);
            ++rows;
        }
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    if (rows != kPage) state.SkipWithError("the first page is not full");
    state.counters["orders"] = double(rows);
    state.SetLabel(std::string(kLabels[c]) + (decode ? ", decoded" : ""));
}

}  // namespace

BENCHMARK(BM_OrderList_Service)->DenseRange(today, credit)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_OrderList_Service500Against100k)->ArgsProduct({{today, allDates, search12, credit}, {0, 1}})->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OrderList_Query)->DenseRange(today, credit)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_OrderList_ServiceColdDays)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_OrderList_RawSqliteColdDays)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_OrderList_RawSqlite)->ArgsProduct({{today, day200, allDates, search12, credit}, {0, 1}})->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(3);
