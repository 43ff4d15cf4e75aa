/*
 * Builds one year of sales for two shops and keeps it in two stores: the document engine and a
 * plain SQLite table. Each sale goes through KeptSales first, and the order it returns supplies
 * the row, so both sides hold the same orders. Work runs in batches of 500, with one raw commit
 * and one engine commit per batch. The first call to YearOfOrders::get() pays for all of it and
 * later calls return the same object.
 */
#include "sale_orders.h"
#include "bench_process.h"

#include "fixtures.h"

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

namespace bench {

QDate lastOrderDay() { return QDate(2026, 12, 15); }
// Packs the date into a sortable number: 15 December 2026 gives 20261215.
int dayKey(const QDate& d) { return d.year() * 10000 + d.month() * 100 + d.day(); }

namespace {

Boutique shopOf(int shop) {
    const Map doc{{"id", shopId(shop)}, {"nom", "Boutique Kaloum"}, {"caisse", true}, {"entreprise", Map{{"id", "E1"}}}};
    return Boutique::fromJson(shopId(shop), doc);
}

// A checkout's sale of one to three articles as the payment page leaves it.
SaleDraft checkoutSale(int i, const Boutique& shop) {
    // Spreads the orders evenly, oldest first, about 137 a day per shop. The last, i = 99999, is 0
    // days back; the first is 49999 * 365 / 50000 = 364 days back, 16 December 2025. Multiplying
    // before dividing matters, as the integer division would otherwise give 0 for every order.
    const QDate day = lastOrderDay().addDays(-((kYearOrders - 1 - i) / kOrderShops) * kYearDays / (kYearOrders / kOrderShops));
    // Scatters the times over the twelve hours from 08:00: i = 1 adds 7,919 seconds and gives
    // 10:11:59, while i = 10 wraps to 35,990 seconds and gives 17:59:50.
    return madeUpCheckoutSale(i, shop, QDateTime(day, QTime(8, 0).addSecs((i * 7919) % 43200)),
                              {.proFormat = i % 25 == 0, .trackedProducts = true, .numero = QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0'))});
}

}  // namespace

YearOfOrders& YearOfOrders::get() {
    static YearOfOrders o = [] {
        YearOfOrders o;
        o.docdb = docdb::LocalClient::open(workDir() + "/year_orders_docdb.sqlite", benchProcess().clock());
        declareApplicationIndexes(*o.docdb);
        if (sqlite3_open((workDir() + "/year_orders_raw.sqlite").toUtf8().constData(), &o.raw) != SQLITE_OK)
            throw std::runtime_error("cannot open the raw orders database");
        sqlite3_exec(o.raw,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                     "CREATE TABLE orders(id TEXT PRIMARY KEY, boutique_id TEXT, pro_format INTEGER, trashed INTEGER,"
                     " date_only INTEGER, date_commande INTEGER, montant_total INTEGER, montant_payer INTEGER, data TEXT);"
                     "CREATE INDEX orders_shop_day ON orders(boutique_id, date_only);"
                     "CREATE INDEX orders_shop_day_totals ON orders(boutique_id, date_only, montant_total, montant_payer);",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(o.raw, "INSERT INTO orders VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)", -1, &ins, nullptr);

        KeptSales sales(o.docdb);
        const Boutique shops[kOrderShops] = {shopOf(0), shopOf(1)};
        qint64 engineMs = 0, rawMs = 0;
        QElapsedTimer side;
        for (int start = 0; start < kYearOrders; start += 500) {
            sqlite3_exec(o.raw, "BEGIN", nullptr, nullptr, nullptr);
            for (int i = start; i < std::min(kYearOrders, start + 500); ++i) {
                const Boutique& shop = shops[i % kOrderShops];
                // i % 50 == 7 picks 2,000 of the 100,000 orders. Those indexes are all odd, so
                // they belong to shops[1].
                const SaleWrite::Saved saved = sales.sell(checkoutSale(i, shop), i % 50 == 7);  // a few orders go to the trash
                const Map& m = saved.order;
                // Restarted after sell(), so the raw time covers encoding and inserting the row
                // but not making the sale.
                side.restart();
                const QByteArray id = saved.orderId.toUtf8(), shopUtf8 = shop.id.toUtf8();
                const QByteArray data = docdb::json::write(Value(m));
                sqlite3_bind_text(ins, 1, id.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(ins, 2, shopUtf8.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int(ins, 3, m.value(K::proFormat).toBool() ? 1 : 0);
                sqlite3_bind_int(ins, 4, m.value(K::trashed).toBool() ? 1 : 0);
                sqlite3_bind_int(ins, 5, int(m.value(K::dateOnly).toInt()));
                sqlite3_bind_int64(ins, 6, m.value(K::dateCommande).toDateTime().toMSecsSinceEpoch());
                sqlite3_bind_int64(ins, 7, m.value(K::montantTotal).toInt());
                sqlite3_bind_int64(ins, 8, m.value(K::montantPayer).toInt());
                sqlite3_bind_text(ins, 9, data.constData(), int(data.size()), SQLITE_TRANSIENT);
                sqlite3_step(ins);
                sqlite3_reset(ins);
                rawMs += side.elapsed();
            }
            side.restart();
            sqlite3_exec(o.raw, "COMMIT", nullptr, nullptr, nullptr);
            // restart() returns the commit's time and starts the clock again for the engine's
            // commit below.
            rawMs += side.restart();
            sales.commitKept();
            engineMs += side.elapsed();
        }
        sqlite3_finalize(ins);
        std::fprintf(stderr, "fixture: %d orders over %d days, engine commits %lld ms, raw %lld ms\n", kYearOrders,
                     kYearDays, engineMs, rawMs);
        return o;
    }();
    return o;
}

}  // namespace bench
