/*
 * Fills a document store and a plain SQLite table with the same invented orders, so that dashboard
 * figures can be measured on one against the other. The first request for the fixture opens the
 * kept stores, and a callback does the filling when they have to be made, shop by shop in batches
 * of 500. Each order is built once as a map and its table row is read back out of that map, so
 * both sides hold the same values. An order's day, time and flags follow from its number, with no
 * random source.
 */
#include "dashboard_bench_fixture.h"

#include "kept_stores.h"
#include "bench_process.h"

#include "bench_sync.h"
#include "checkout_order.h"

#include "app_indexes/application_indexes.h"
#include "orders/commande_keys.h"

#include <QElapsedTimer>

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

namespace K = CommandeKeys;
using docdb::Map;
using docdb::Value;

namespace dashboard_bench {

// Fixed rather than read from the clock, because the kept orders end on this day. Changing it
// leaves stores that were already made ending on the old day.
QDate today() { return QDate(2026, 12, 16); }

namespace {

Boutique shopOf(const QString& id, const QString& type = {}) {
    Map doc{{"id", id}, {"nom", "Boutique " + id}, {"caisse", true}, {"entreprise", Map{{"id", "E1"}}}};
    // Without a type the key is left out of the document, so B0 has no type_activite while R0 has
    // one.
    if (!type.isEmpty()) doc.insert("type_activite", type);
    return Boutique::fromJson(id, doc);
}

// The n-th of count orders of a shop, spread from 1 January of last year to today.
Map orderOf(int n, int count, const Boutique& b, bool hospitality) {
    const QDate first(today().year() - 1, 1, 1);
    const qint64 days = first.daysTo(today()) + 1;
    // Both end days count, which makes 715 days. Of 100,000 orders, n = 0 falls on the first day
    // and n = 99,999 on offset 99999 * 715 / 100000 = 714, which is today.
    const QDate day = first.addDays(qint64(n) * days / count);
    bench::CheckoutLines lines = bench::checkoutLines(n, false);
    bench::CheckoutOrder o;
    o.number = n;
    // Neighbouring numbers land far apart between 8:00 and 19:59:59: n = 1 adds 7919 s and gives
    // 10:11:59.
    o.at = QDateTime(day, QTime(8, 0).addSecs((n * 7919) % 43200));
    o.lignes = std::move(lines.lignes);
    o.produits = std::move(lines.produits);
    o.total = lines.total;
    o.paiement = Map{{"methode", bench::methodOf(n)}, {"montant", bench::paidOf(n, lines.total)}};
    o.numero = QString::number(n + 1);
    o.caissier = Map{{"id", "U001"}, {"nom", "Mariama Diallo"}};
    o.boutique = b.toJson();
    // Only the restaurant gets table orders (n = 4, 14, 24), and they are pro-formas too. The
    // plain pro-formas (n = 3, 28, 53) end in 3 or 8, so the two kinds never overlap.
    const bool table = hospitality && n % 10 == 4;
    o.proFormat = table || n % 25 == 3;
    Map m = bench::checkoutOrderMap(o);
    // Trashed orders (n = 7, 57, 107) are never pro-formas or table orders.
    m.insert(K::trashed, n % 50 == 7);
    m.insert(K::restaurant, table);
    // The amount can be zero: n = 8 gives 800, but n = 36 gives 0.
    if (n % 7 == 1) m.insert(K::reduction, qint64(100 * (n % 9)));
    return m;
}

void build(Fixture& o) {
    sqlite3_exec(o.raw,
                 "PRAGMA journal_mode=WAL;"
                 "CREATE TABLE orders(id TEXT PRIMARY KEY, boutique_id TEXT, pro_format INTEGER, trashed INTEGER,"
                 " restaurant INTEGER, date_only INTEGER, montant_payer INTEGER, credit INTEGER, reduction INTEGER);"
                 "CREATE INDEX orders_shop_day ON orders(boutique_id, date_only, pro_format, trashed, restaurant,"
                 " montant_payer, credit, reduction);",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    // Preparing needs the table to exist, so this follows its creation.
    sqlite3_prepare_v2(o.raw, "INSERT INTO orders VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)", -1, &ins, nullptr);
    struct Source {
        Boutique shop;
        int count;
        bool hospitality;
    };
    std::vector<Source> sources{{shop(), kShopOrders, false}, {restaurant(), kShopOrders, true}};
    for (int s = 0; s < kOtherShops; ++s) sources.push_back({shopOf(QStringLiteral("X%1").arg(s)), kOtherOrders / kOtherShops, false});
    QElapsedTimer total;
    total.start();
    for (const Source& src : sources) {
        for (int start = 0; start < src.count; start += 500) {
            std::vector<docdb::Write> writes;
            sqlite3_exec(o.raw, "BEGIN", nullptr, nullptr, nullptr);
            for (int n = start; n < std::min(src.count, start + 500); ++n) {
                // Numbers restart at 0 for each shop, so the shop's id in front keeps the primary
                // key unique.
                const QString id = QStringLiteral("%1_%2").arg(src.shop.id).arg(n);
                const Map m = orderOf(n, src.count, src.shop, src.hospitality);
                writes.push_back(docdb::Write{docdb::Write::Kind::Set, QStringLiteral("commandes/") + id, m, {}});
                const QByteArray idUtf8 = id.toUtf8(), shopUtf8 = src.shop.id.toUtf8();
                sqlite3_bind_text(ins, 1, idUtf8.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(ins, 2, shopUtf8.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int(ins, 3, m.value(K::proFormat).toBool() ? 1 : 0);
                sqlite3_bind_int(ins, 4, m.value(K::trashed).toBool() ? 1 : 0);
                sqlite3_bind_int(ins, 5, m.value(K::restaurant).toBool() ? 1 : 0);
                sqlite3_bind_int(ins, 6, int(m.value(K::dateOnly).toInt()));
                sqlite3_bind_int64(ins, 7, m.value(K::montantPayer).toInt());
                sqlite3_bind_int64(ins, 8, m.value(K::credit).toInt());
                sqlite3_bind_int64(ins, 9, m.value(K::reduction).toInt());
                sqlite3_step(ins);
                // The statement must be reset before it can be bound again for the next order.
                sqlite3_reset(ins);
            }
            sqlite3_exec(o.raw, "COMMIT", nullptr, nullptr, nullptr);
            bench::sync(o.docdb->commit(std::move(writes), docdb::newOperationId()));
        }
    }
    sqlite3_finalize(ins);
    std::fprintf(stderr, "fixture: two shops of %d orders and %d of others, made in %lld s\n", kShopOrders, kOtherOrders,
                 total.elapsed() / 1000);
}

}  // namespace

Boutique shop() { return shopOf(QStringLiteral("B0")); }
Boutique restaurant() { return shopOf(QStringLiteral("R0"), QStringLiteral("Restauration")); }

Fixture& Fixture::get() {
    static Fixture o = [] {
        Fixture o;
        // The callback sets the handles before calling build, which writes through them. They are
        // set again after the call, which also covers a run where the stores were already there
        // and the callback was not needed.
        const bench::KeptStores kept = bench::openKeptStores(QStringLiteral(DORVIK_DASHBOARD_BENCH_DIR), QStringLiteral("dashboard"), kVersion, [&o](const bench::KeptStores& made) {
            o.docdb = made.docdb;
            o.raw = made.raw;
            build(o);
        });
        o.docdb = kept.docdb;
        o.raw = kept.raw;
        return o;
    }();
    return o;
}

}  // namespace dashboard_bench
