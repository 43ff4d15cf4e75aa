#pragma once

#include "docdb/index_table.h"

// The indexes of the stock's collections: lots, warehouses, their stock rows and the movement
// journal.
const docdb::IndexTable& stockIndexes();
