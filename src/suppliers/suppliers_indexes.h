#pragma once

#include "docdb/index_table.h"

// The indexes of a shop's suppliers, purchase orders, supplier deliveries and trail.
const docdb::IndexTable& suppliersIndexes();
