#include "sale_orders.h"

#include "fixtures.h"

#include "app_indexes/application_indexes.h"
#include "docdb/json.h"
#include "foundation/write_guard_service.h"
#include "orders/commande_keys.h"
#include "platform/key_value_store.h"
#include "sale/sale_write.h"
#include "session/session_user_source.h"
#include "clock/clock.h"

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
int dayKey(const QDate& d) { return d.year() * 10000 + d.month() * 100 + d.day(); }

namespace {

Boutique shopOf(int shop) {
    const Map doc{{"id", shopId(shop)}, {"nom", "Boutique Kaloum"}, {"caisse", true}, {"entreprise", Map{{"id", "E1"}}}};
    return Boutique::fromJson(shopId(shop), doc);
}

// A checkout's sale of one to three articles as the payment page leaves it: the amounts, the
// payments, the lines with their products, the shop, the cashier and the customer.
SaleDraft checkoutSale(int i, const Boutique& shop, const Utilisateur& cashier) {
    const QDate day = lastOrderDay().addDays(-((kYearOrders - 1 - i) / kOrderShops) * kYearDays / (kYearOrders / kOrderShops));
    const QDateTime at(day, QTime(8, 0).addSecs((i * 7919) % 43200));
    SaleDraft d;
    d.shop = shop;
    Array lignes, produits;
    qint64 total = 0;
    for (int k = 0; k <= i % 3; ++k) {
        const QString pid = QStringLiteral("P%1").arg((i * 31 + k * 977) % 5000, 5, 10, QLatin1Char('0'));
        const qint64 prix = 500 + (i * 7 + k * 131) % 20000;
        const qint64 quantite = 1 + (i + k) % 4;
        const Map produit{{"id", pid}, {"nom", QStringLiteral("Article %1").arg(pid)}, {"prix_vente", prix},
                          {"prix_achat", prix * 4 / 5}, {"suivre_stock", true}};
        lignes.push_back(Map{{K::id, QStringLiteral("l%1").arg(k)}, {K::produit, produit}, {K::quantite, quantite},
                             {K::conditionnement, Map{{"prix_vente", prix}}}});
        produits.push_back(pid);
        total += prix * quantite;
        Panier line;
        line.id = QStringLiteral("l%1").arg(k);
        line.produit = produit;
        line.quantite = double(quantite);
        line.conditionnement = Map{{"prix_vente", prix}};
        d.lines.push_back(line);
    }
    const qint64 paid = i % 10 == 0 ? total / 2 : total;
    const QString methode = i % 4 == 0 ? QStringLiteral("Mobile money") : QStringLiteral("Cash");
    d.order = Map{{K::ordre, i},
                  {K::proFormat, i % 25 == 0},
                  {K::montantTotal, total},
                  {K::montantPayer, paid},
                  {K::paiements, Array{Map{{"methode", methode}, {"montant", paid}}}},
                  {K::methodes, Array{methode}},
                  {K::dateCommande, at},
                  {K::dateOnly, qint64(dayKey(day))},
                  {K::lignes, lignes},
                  {K::produits, produits},
                  {K::client, i % 3 == 0 ? Value(Map{{"id", "CL01"}, {"nom", "Client comptoir"}}) : Value()},
                  {K::numeroCommande, QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0'))},
                  {K::caissier, cashier.toJson()},
                  {K::boutique, shop.toJson()},
                  {K::reduction, 0},
                  {K::commandeEnGros, false},
                  {K::montantTtc, total},
                  {K::montantTva, 0},
                  {K::montantHt, total},
                  {K::credit, total - paid}};
    // A few orders go to the trash.
    if (i % 50 == 7) d.order.insert(K::trashed, true);
    d.paid = paid;
    d.unmoved = SaleDraft::Unmoved::NotTracked;
    return d;
}

}  // namespace

YearOfOrders& YearOfOrders::get() {
    static YearOfOrders o = [] {
        YearOfOrders o;
        o.docdb = docdb::LocalClient::open(workDir() + "/year_orders_docdb.sqlite");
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

        // The writer's batches are kept and committed 500 orders at a time, as a day's load would
        // be too slow one commit each; each order is the map the writer built.
        std::vector<docdb::Write> pending;
        const auto keep = [&pending](docdb::WriteBatch batch, QString) -> QCoro::Task<bool> {
            for (const docdb::Write& w : batch.writes()) pending.push_back(w);
            co_return true;
        };
        const Utilisateur cashier = Utilisateur::fromJson("U001", Map{{"id", "U001"}, {"nom", "Mariama Diallo"}});
        const FixedSessionUserSource session(cashier);
        const SaleWrite writer(docdb::Database(o.docdb), platform::KeyValueStore::instance(), platform::clock(), session,
                               WriteGuardService::I(), keep);
        const Boutique shops[kOrderShops] = {shopOf(0), shopOf(1)};
        SaleWrite::Questions questions;
        qint64 engineMs = 0, rawMs = 0;
        QElapsedTimer side;
        for (int start = 0; start < kYearOrders; start += 500) {
            sqlite3_exec(o.raw, "BEGIN", nullptr, nullptr, nullptr);
            for (int i = start; i < std::min(kYearOrders, start + 500); ++i) {
                const Boutique& shop = shops[i % kOrderShops];
                const auto saved = sync(writer.commit(checkoutSale(i, shop, cashier), questions));
                if (!saved) throw std::runtime_error("the writer saved no order");
                const Map& m = saved->order;
                side.restart();
                const QByteArray id = saved->orderId.toUtf8(), shopUtf8 = shop.id.toUtf8();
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
            rawMs += side.restart();
            sync(o.docdb->commit(std::move(pending), docdb::newOperationId()));
            pending.clear();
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
