/*
 * Sells made-up orders into the document store and copies each saved order into plain SQLite
 * tables, so that both sides can be measured on the same rows. A sale's date, time and kind follow
 * from its number alone, so a rebuild gives the same sales. Fixture::get is the way in: it opens
 * the kept stores, passes build as the step that fills them, and holds the handles for the rest of
 * the process.
 */
#include "order_list_fixture.h"

#include "kept_stores.h"
#include "bench_process.h"

#include "checkout_order.h"
#include "kept_sales.h"

#include "app_indexes/application_indexes.h"
#include "docdb/json.h"
#include "orders/commande_keys.h"
#include "sale/sale_write.h"

#include <QElapsedTimer>

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

namespace K = CommandeKeys;
using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace order_list_bench {

QString shopId(int shop) { return QStringLiteral("B%1").arg(shop); }
// A fixed date, because the kept orders are dated back from it; moving it means raising kVersion.
QDate lastDay() { return QDate(2026, 12, 15); }

namespace {

Boutique shopOf(int shop) {
    const Map doc{{"id", shopId(shop)}, {"nom", "Boutique Kaloum"}, {"caisse", true}, {"entreprise", Map{{"id", "E1"}}}};
    return Boutique::fromJson(shopId(shop), doc);
}

// The n-th sale of a shop that sells count orders over the days; the numbers count up from 1.
SaleDraft checkoutSale(int n, int count, const Boutique& shop, int days = kDays) {
    // Spreads the numbers evenly and ends on lastDay. With 100,000 orders over 400 days, 99,750 to
    // 99,999 give 0 days back, 99,749 gives 1 and number 0 gives 399, so 250 a day. n must stay
    // below count, or the date passes lastDay.
    const QDate day = lastDay().addDays(-qint64(count - 1 - n) * days / count);
    // Times run from 08:00:00 to 19:59:59, out of number order: sale 1 falls at 10:11:59, sale 6
    // at 09:11:54. 7919 shares no factor with 43200, so a shop's sales of one day never share a
    // second.
    return bench::madeUpCheckoutSale(n, shop, QDateTime(day, QTime(8, 0).addSecs((n * 7919) % 43200)), {.proFormat = n % 25 == 3});
}



// Needs both handles of o set and tables not yet created.
void build(Fixture& o) {
    // The equality columns come before the date in both indexes, so a page is read newest first
    // without a sort. The benchmarks name these indexes in INDEXED BY, and their statements fail
    // to prepare if one is renamed.
    sqlite3_exec(o.raw,
                 "PRAGMA journal_mode=WAL;"
                 "CREATE TABLE orders(id TEXT PRIMARY KEY, boutique_id TEXT, pro_format INTEGER, trashed INTEGER,"
                 " date_only INTEGER, date_commande INTEGER, credit INTEGER, data TEXT);"
                 "CREATE INDEX orders_list ON orders(boutique_id, pro_format, trashed, date_commande);"
                 "CREATE TABLE order_terms(term TEXT, id TEXT, boutique_id TEXT, pro_format INTEGER, trashed INTEGER,"
                 " date_commande INTEGER);"
                 "CREATE INDEX order_terms_list ON order_terms(boutique_id, term, pro_format, trashed, date_commande);",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_stmt* term = nullptr;
    sqlite3_prepare_v2(o.raw, "INSERT INTO orders VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)", -1, &ins, nullptr);
    sqlite3_prepare_v2(o.raw, "INSERT INTO order_terms VALUES(?1, ?2, ?3, ?4, ?5, ?6)", -1, &term, nullptr);

    bench::KeptSales sales(o.docdb);
    std::vector<Boutique> shops;
    for (int s = 0; s <= kOtherShops; ++s) shops.push_back(shopOf(s));
    QElapsedTimer total;
    total.start();
    const int all = kShopOrders + kOtherOrders;
    // Shop 0's orders and the others' interleaved, as the days go.
    int made[kOtherShops + 1] = {};
    // One raw transaction for each 500 orders spares a commit per insert.
    for (int start = 0; start < all; start += 500) {
        sqlite3_exec(o.raw, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = start; i < std::min(all, start + 500); ++i) {
            // Two orders in three go to shop 0 and the third to shops 1 to 5 in turn: i = 2 gives
            // shop 1, i = 14 shop 5, i = 17 shop 1 again. This fills each shop's count exactly
            // only while kShopOrders is twice kOtherOrders.
            const int s = i % 3 == 2 ? 1 + (i / 3) % kOtherShops : 0;
            const int count = s == 0 ? kShopOrders : kOtherOrders / kOtherShops;
            const int n = made[s]++;
            const SaleWrite::Saved saved = sales.sell(checkoutSale(n, count, shops[size_t(s)]), n % 50 == 7);
            // The columns are taken from the order as saved, not from the draft, so the two sides
            // agree.
            const Map& m = saved.order;
            const QByteArray id = saved.orderId.toUtf8(), shop = shops[size_t(s)].id.toUtf8();
            const QByteArray data = docdb::json::write(Value(m));
            const int pro = m.value(K::proFormat).toBool() ? 1 : 0, trashed = m.value(K::trashed).toBool() ? 1 : 0;
            const qint64 at = m.value(K::dateCommande).toDateTime().toMSecsSinceEpoch();
            sqlite3_bind_text(ins, 1, id.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 2, shop.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(ins, 3, pro);
            sqlite3_bind_int(ins, 4, trashed);
            sqlite3_bind_int(ins, 5, int(m.value(K::dateOnly).toInt()));
            sqlite3_bind_int64(ins, 6, at);
            sqlite3_bind_int64(ins, 7, m.value(K::credit).toInt());
            sqlite3_bind_text(ins, 8, data.constData(), int(data.size()), SQLITE_TRANSIENT);
            sqlite3_step(ins);
            // A stepped statement must be reset before its parameters can be bound again.
            sqlite3_reset(ins);
            // One row per search term, repeating the order's filter columns and date so that the
            // index alone can select and order a search.
            for (const Value& t : m.value(K::searchTerme).toArray()) {
                const QByteArray text = t.toString().toUtf8();
                sqlite3_bind_text(term, 1, text.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(term, 2, id.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(term, 3, shop.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int(term, 4, pro);
                sqlite3_bind_int(term, 5, trashed);
                sqlite3_bind_int64(term, 6, at);
                sqlite3_step(term);
                sqlite3_reset(term);
            }
        }
        sqlite3_exec(o.raw, "COMMIT", nullptr, nullptr, nullptr);
        sales.commitKept();
    }
    // The small shop's, as many a day as shop 0 sells (the raw table does not hold them).
    for (int n = 0; n < kSmallOrders; ++n) sales.sell(checkoutSale(n, kSmallOrders, shopOf(kSmallShop), kSmallDays), n % 50 == 7);
    sales.commitKept();
    sqlite3_finalize(ins);
    sqlite3_finalize(term);
    std::fprintf(stderr, "fixture: %d orders of the shop and %d of others over %d days, made in %lld s\n", kShopOrders,
                 kOtherOrders, kDays, total.elapsed() / 1000);
}

}  // namespace

Fixture& Fixture::get() {
    // Built on the first call only; later calls return the same object.
    static Fixture o = [] {
        Fixture o;
        const bench::KeptStores kept = bench::openKeptStores(QStringLiteral(DORVIK_ORDER_LIST_DIR), QStringLiteral("order_list"), kVersion, [&o](const bench::KeptStores& made) {
            o.docdb = made.docdb;
            o.raw = made.raw;
            build(o);
        });
        // These are the handles the benchmarks use, whether or not build ran.
        o.docdb = kept.docdb;
        o.raw = kept.raw;
        return o;
    }();
    return o;
}

}  // namespace order_list_bench
