#pragma once

#include "docdb/index_table.h"

// The indexes of the restaurant floor's bookings.
const docdb::IndexTable& sellingIndexes();
