#pragma once

#include "docdb/index_table.h"

// The indexes of the orders' collections: orders, order drafts and customers.
const docdb::IndexTable& ordersIndexes();
