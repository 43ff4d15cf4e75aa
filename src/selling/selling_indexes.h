#pragma once

#include "docdb/index_table.h"

// The indexes of the restaurant floor's reads: an area's tables and a shop's bookings.
const docdb::IndexTable& sellingIndexes();
