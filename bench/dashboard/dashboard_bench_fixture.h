#pragma once

#include "docdb/local_client.h"
#include "session/boutique.h"

#include <QDate>

#include <memory>

struct sqlite3;

// Two shops of 100,000 orders each over this year and last, a shop and a restaurant whose
// orders hold open table orders (one in ten) and plain pro-formas (one in twenty-five), and
// 50,000 orders of four other shops; each the order map a checkout leaves, on the engine with the
// application's declarations, and as rows of a plain table orders(id, boutique_id, pro_format,
// trashed, restaurant, date_only, montant_payer, credit, reduction) indexed on (boutique_id,
// date_only) with the amounts. Made once into the build folder and opened again by later runs.
namespace dashboard_bench {

constexpr int kShopOrders = 100000;
constexpr int kOtherOrders = 50000;
constexpr int kOtherShops = 4;
constexpr int kVersion = 3;

QDate today();  // the fixture's today
Boutique shop();        // the shop
Boutique restaurant();  // the hospitality variant

struct Fixture {
    std::shared_ptr<docdb::LocalClient> docdb;
    sqlite3* raw = nullptr;
    static Fixture& get();
};

}  // namespace dashboard_bench
