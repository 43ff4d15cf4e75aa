#pragma once

#include "docdb/local_client.h"

#include <QDate>

#include <memory>

struct sqlite3;

// A year of two shops' sales, each order the document the sale core's writer commits for a
// checkout sale, on the engine (with the application's indexes) and as rows of a plain table:
// orders(id, boutique_id, pro_format, trashed, date_only, date_commande, montant_total,
// montant_payer, data) indexed on (boutique_id, date_only), and the same index holding the two
// amounts (orders_shop_day_totals). Built once per process.
namespace bench {

constexpr int kYearOrders = 100000;
constexpr int kOrderShops = 2;
constexpr int kYearDays = 365;

// The last day of the fixture's year; the first is kYearDays - 1 days before it.
QDate lastOrderDay();
int dayKey(const QDate& d);

struct YearOfOrders {
    std::shared_ptr<docdb::LocalClient> docdb;
    sqlite3* raw = nullptr;
    static YearOfOrders& get();
};

}  // namespace bench
