#pragma once

#include "docdb/local_client.h"

#include <QDate>

#include <memory>

struct sqlite3;

// One shop's 100,000 orders over 400 days (and a small shop's 500 over two) (a credit on one in ten, the order numbers' search
// terms) and 50,000 of five other shops, each the document the sale core's writer commits for a
// checkout sale, on the engine with the application's declarations and as rows of a plain table:
// orders(id, boutique_id, pro_format, trashed, date_only, date_commande, credit, data) indexed on
// (boutique_id, pro_format, trashed, date_commande), and order_terms(term, id, boutique_id,
// pro_format, trashed, date_commande) on (boutique_id, term, pro_format, trashed, date_commande).
// Made once into the build folder and opened again by later runs.
namespace order_list_bench {

constexpr int kShopOrders = 100000;
constexpr int kOtherOrders = 50000;
constexpr int kOtherShops = 5;
constexpr int kDays = 400;
// A small shop of 500 orders over the last two days (shop 0's count a day): the same first
// pages over few orders.
constexpr int kSmallShop = 9;
constexpr int kSmallOrders = 500;
constexpr int kSmallDays = 2;
// Raise it whenever what the files hold changes.
constexpr int kVersion = 6;

QString shopId(int shop);  // shop 0 is the listed one
QDate lastDay();           // the fixture's today

struct Fixture {
    std::shared_ptr<docdb::LocalClient> docdb;
    sqlite3* raw = nullptr;
    static Fixture& get();
};

}  // namespace order_list_bench
