#include "dashboard/dashboard_orders.h"

#include "orders/commande_keys.h"
#include "orders/order_filters.h"

namespace K = CommandeKeys;
using docdb::Array;
using docdb::Value;

namespace {

// Bounded on "date_only" rather than on the time the order list uses: the shop's rows by day
// then select exactly, and carry the amounts summed.
docdb::Query base(const docdb::Database& db, const Boutique& shop, int firstDay, int lastDay) {
    return db.collection(K::collection)
        .whereEqualTo(K::boutiqueId, shop.id)
        .whereEqualTo(K::trashed, false)
        .whereGreaterThanOrEqualTo(K::dateOnly, firstDay)
        .whereLessThanOrEqualTo(K::dateOnly, lastDay);
}

}  // namespace

namespace DashboardOrders {

docdb::Query documents(const docdb::Database& db, const Boutique& shop, int firstDay, int lastDay) {
    const docdb::Query q = base(db, shop, firstDay, lastDay);
    if (shop.isHospitality()) return q.whereIn(K::proFormat, Array{Value(false), Value(true)});
    return q.whereEqualTo(K::proFormat, false);
}

std::vector<docdb::Query> aggregateParts(const docdb::Database& db, const Boutique& shop, int firstDay, int lastDay) {
    const docdb::Query q = base(db, shop, firstDay, lastDay);
    std::vector<docdb::Query> parts{q.whereEqualTo(K::proFormat, false)};
    // A currency archive's orders are trashed, so the rows leave them out as counts() does.
    if (shop.isHospitality()) parts.push_back(q.whereEqualTo(K::proFormat, true).whereEqualTo(K::restaurant, true));
    return parts;
}

bool counts(const docdb::Map& order, bool hospitality) {
    return !hospitality || OrderFilters{}.matchesClientFilters(order, true);
}

}  // namespace DashboardOrders
