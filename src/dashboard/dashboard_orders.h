#pragma once

#include "docdb/database.h"
#include "session/boutique.h"

#include <vector>

// The orders the dashboard counts: a shop's untrashed sales of some days by their "date_only"
// key (first and last included). In a hospitality shop the open table orders count too, its
// plain pro-formas never; elsewhere pro-formas never count.
namespace DashboardOrders {

// The documents' query: one kind of order, or both kinds in a hospitality shop (the device
// then keeps what counts()).
docdb::Query documents(const docdb::Database& db, const Boutique& shop, int firstDay, int lastDay);
// The same orders as queries whose every filter the index rows decide, so that a count or a sum
// is read from the rows: the sales, and in a hospitality shop the open table orders beside them.
std::vector<docdb::Query> aggregateParts(const docdb::Database& db, const Boutique& shop, int firstDay, int lastDay);
// Whether a document of documents() counts.
bool counts(const docdb::Map& order, bool hospitality);

}  // namespace DashboardOrders
