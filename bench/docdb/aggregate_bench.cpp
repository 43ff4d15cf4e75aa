#include "fixtures.h"

#include "app_indexes/application_indexes.h"
#include "docdb/local_client.h"

#include <QDate>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

using namespace docdb;
using namespace bench;

namespace {

constexpr int kOrders = 100000;
constexpr int kOrderShops = 2;
constexpr int kDays = 100;  // from the first day below: 500 orders a day in each shop
const QDate kFirstDay(2026, 9, 1);

int dateOnly(const QDate& d) { return d.year() * 10000 + d.month() * 100 + d.day(); }

// The dashboard's periods (the last day, the last 7, the last 30) of the fixture: [from, to) as yyyymmdd.
std::pair<int, int> period(int kind) {
    const QDate last = kFirstDay.addDays(kDays - 1);
    switch (kind) {
    case 0: return {dateOnly(last), dateOnly(last.addDays(1))};
    case 1: return {dateOnly(last.addDays(-6)), dateOnly(last.addDays(1))};
    default: return {dateOnly(last.addDays(-29)), dateOnly(last.addDays(1))};
    }
}

const char* periodName(int kind) { return kind == 0 ? "day" : kind == 1 ? "week" : "month"; }

// The same 100,000 orders as documents and as rows of a plain table, built once per process.
struct Orders {
    std::shared_ptr<LocalClient> docdb;
    sqlite3* raw = nullptr;

    static Orders& get() {
        static Orders o = [] {
            QElapsedTimer t;
            t.start();
            Orders o;
            o.docdb = LocalClient::open(workDir() + "/orders_docdb.sqlite");
            declareApplicationIndexes(*o.docdb);
            if (sqlite3_open((workDir() + "/orders_raw.sqlite").toUtf8().constData(), &o.raw) != SQLITE_OK)
                throw std::runtime_error("cannot open the raw orders database");
            sqlite3_exec(o.raw,
                         "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                         "CREATE TABLE orders(id TEXT PRIMARY KEY, boutique_id TEXT, date_only INTEGER, total INTEGER);"
                         "CREATE INDEX orders_shop_day ON orders(boutique_id, date_only);"
                         "CREATE INDEX orders_shop_day_total ON orders(boutique_id, date_only, total);",
                         nullptr, nullptr, nullptr);
            sqlite3_stmt* ins = nullptr;
            sqlite3_prepare_v2(o.raw, "INSERT INTO orders VALUES(?1, ?2, ?3, ?4)", -1, &ins, nullptr);
            qint64 engineMs = 0, rawMs = 0;
            for (int start = 0; start < kOrders; start += 500) {
                std::vector<Write> writes;
                QElapsedTimer side;
                side.start();
                sqlite3_exec(o.raw, "BEGIN", nullptr, nullptr, nullptr);
                for (int i = start; i < std::min(kOrders, start + 500); ++i) {
                    const QString id = QStringLiteral("CMD%1").arg(i, 6, 10, QLatin1Char('0'));
                    const int shop = i % kOrderShops;
                    const int day = dateOnly(kFirstDay.addDays((i / kOrderShops) % kDays));
                    const qint64 total = 1000 + (i * 7919) % 250000;
                    const QByteArray idUtf8 = id.toUtf8(), shopUtf8 = shopId(shop).toUtf8();
                    sqlite3_bind_text(ins, 1, idUtf8.constData(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(ins, 2, shopUtf8.constData(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_int(ins, 3, day);
                    sqlite3_bind_int64(ins, 4, total);
                    sqlite3_step(ins);
                    sqlite3_reset(ins);
                    writes.push_back(Write{Write::Kind::Set, QStringLiteral("commandes/") + id,
                                           saleOrder(id, {QStringLiteral("P1")}, shop, day, total), {}});
                }
                sqlite3_exec(o.raw, "COMMIT", nullptr, nullptr, nullptr);
                rawMs += side.restart();
                sync(o.docdb->commit(std::move(writes), newOperationId()));
                engineMs += side.elapsed();
            }
            sqlite3_finalize(ins);
            std::fprintf(stderr, "fixture: %d orders, engine %lld ms, raw %lld ms\n", kOrders, engineMs, rawMs);
            return o;
        }();
        return o;
    }
};

// A shop's count and sum of "total" over a period, as the dashboard asks.
void BM_DayWeekMonth_Engine(benchmark::State& state) {
    Orders& o = Orders::get();
    const auto [from, to] = period(int(state.range(0)));
    QuerySpec q;
    q.collectionPath = "commandes";
    q.filters.push_back(Filter{"boutique.id", Filter::Op::Eq, shopId(0)});
    q.filters.push_back(Filter{"date_only", Filter::Op::Ge, from});
    q.filters.push_back(Filter{"date_only", Filter::Op::Lt, to});
    const std::vector<AggregateField> fields{{AggregateField::Kind::Count, {}, {}},
                                             {AggregateField::Kind::Sum, QStringLiteral("total"), {}}};
    qint64 n = 0;
    const qint64 fromRows = o.docdb->aggregatesFromIndexRows();
    Value sum;
    for (auto _ : state) {
        const AggregateSnapshot snap = sync(o.docdb->aggregate(q, fields));
        n = snap.get(QStringLiteral("count")).toInt();
        sum = snap.get(QStringLiteral("sum_total"));
        benchmark::DoNotOptimize(snap);
    }
    // The same figures as the plain table's.
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(o.raw, "SELECT count(*), sum(total) FROM orders WHERE boutique_id=?1 AND date_only>=?2 AND date_only<?3",
                       -1, &s, nullptr);
    const QByteArray shop = shopId(0).toUtf8();
    sqlite3_bind_text(s, 1, shop.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 2, from);
    sqlite3_bind_int(s, 3, to);
    if (sqlite3_step(s) != SQLITE_ROW || sqlite3_column_int64(s, 0) != n || !sum.isInt() ||
        sqlite3_column_int64(s, 1) != sum.toInt())
        state.SkipWithError("the engine's figures differ from the plain table's");
    sqlite3_finalize(s);
    state.counters["from_rows"] = o.docdb->aggregatesFromIndexRows() > fromRows ? 1 : 0;
    state.counters["orders"] = double(n);
    state.SetLabel(periodName(int(state.range(0))));
}

// The plain table's aggregate through the index on (shop, day), reading each row for its
// total; or (covering = 1) through an index that holds the total too, as the engine's rows do.
void BM_DayWeekMonth_RawSqlite(benchmark::State& state) {
    Orders& o = Orders::get();
    const auto [from, to] = period(int(state.range(0)));
    const bool covering = state.range(1) == 1;
    sqlite3_stmt* s = nullptr;
    const QByteArray sql = QByteArray("SELECT count(*), sum(total) FROM orders INDEXED BY ") +
                           (covering ? "orders_shop_day_total" : "orders_shop_day") +
                           " WHERE boutique_id=?1 AND date_only>=?2 AND date_only<?3";
    sqlite3_prepare_v2(o.raw, sql.constData(), -1, &s, nullptr);
    const QByteArray shop = shopId(0).toUtf8();
    qint64 n = 0;
    for (auto _ : state) {
        sqlite3_bind_text(s, 1, shop.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 2, from);
        sqlite3_bind_int(s, 3, to);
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
BENCHMARK(BM_DayWeekMonth_RawSqlite)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3);
