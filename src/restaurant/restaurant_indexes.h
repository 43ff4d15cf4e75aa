#pragma once

#include "docdb/index_table.h"

// The indexes of the restaurant's own collections: the kitchen's tickets, read by shop.
const docdb::IndexTable& restaurantIndexes();
