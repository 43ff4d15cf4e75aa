// The order list of one day (a shop's sales, not trashed, newest first, a page at a time) on the
// year of orders: the last day and a day 200 days back, against the plain table's indexed query.
#include "fixtures.h"
#include "sale_orders.h"

#include "docdb/local_client.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace docdb;
using namespace bench;

namespace {

// The day is given as both lower and upper bound, inclusive, so the range holds that one day. The
// limit cuts the list after the newest orders.
QuerySpec dayList(const QDate& day, qint64 limit) {
    QuerySpec q;
    q.collectionPath = "commandes";
    q.filters = {Filter{"boutique.id", Filter::Op::Eq, shopId(0)}, Filter{"pro_format", Filter::Op::Eq, false},
                 Filter{"trashed", Filter::Op::Eq, false}, Filter{"date_only", Filter::Op::Ge, dayKey(day)},
                 Filter{"date_only", Filter::Op::Le, dayKey(day)}};
    q.orderBy = {OrderBy{"date_commande", true}};
    q.limit = limit;
    return q;
}

QString label(int back, qint64 limit) { return QStringLiteral("%1 days back, page of %2").arg(back).arg(limit); }

void BM_DayList_Engine(benchmark::State& state) {
    YearOfOrders& o = YearOfOrders::get();
    const int back = int(state.range(0));
    const QuerySpec q = dayList(lastOrderDay().addDays(-back), state.range(1));
    qint64 n = 0;
    for (auto _ : state) {
        const QuerySnapshot snap = sync(o.docdb->getQuery(q, Source::Default));
        // This is the size of the page, not of the day: a day with more sales than the limit still
        // reports the limit.
        n = qint64(snap.size());
        benchmark::DoNotOptimize(snap);
    }
    state.counters["orders"] = double(n);
    state.SetLabel(label(back, state.range(1)).toStdString());
}

// The plain table through its (shop, day) index, sorted by time; each row's document is read.
void BM_DayList_RawSqlite(benchmark::State& state) {
    YearOfOrders& o = YearOfOrders::get();
    const int back = int(state.range(0));
    const int day = dayKey(lastOrderDay().addDays(-back));
    sqlite3_stmt* s = nullptr;
    // The index narrows the rows to the shop and day, but LIMIT applies after the sort, so the
    // day's matching rows are all visited even for a page of 20. The id settles the order of sales
    // made at the same time.
    sqlite3_prepare_v2(o.raw,
                       "SELECT id, date_commande, montant_total, data FROM orders INDEXED BY orders_shop_day"
                       " WHERE boutique_id=?1 AND pro_format=0 AND trashed=0 AND date_only>=?2 AND date_only<=?3"
                       " ORDER BY date_commande DESC, id DESC LIMIT ?4",
                       -1, &s, nullptr);
    const QByteArray shop = shopId(0).toUtf8();
    qint64 n = 0;
    for (auto _ : state) {
        sqlite3_bind_text(s, 1, shop.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 2, day);
        sqlite3_bind_int(s, 3, day);
        sqlite3_bind_int64(s, 4, state.range(1));
        // Cleared for each pass, so the counter reports one page and not the sum over the
        // iterations.
        n = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            // SQLite's pointer is valid only until the next step, so the bytes are copied, and the
            // cost of fetching the document is part of the time.
            benchmark::DoNotOptimize(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, 3)), sqlite3_column_bytes(s, 3)));
            ++n;
        }
        // Needed before the next pass can bind again, since SQLite refuses to bind a statement
        // that is still running.
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    state.counters["orders"] = double(n);
    state.SetLabel(label(back, state.range(1)).toStdString());
}

}  // namespace

// Two days times two page sizes make four cases. The plain table's registration takes the same
// arguments, so results pair up by label.
BENCHMARK(BM_DayList_Engine)->ArgsProduct({{0, 200}, {20, 100}})->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_DayList_RawSqlite)->ArgsProduct({{0, 200}, {20, 100}})->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(3);
