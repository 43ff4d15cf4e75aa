#pragma once

#include "docdb/index_table.h"

// The indexes of the stock-control collections of its own: the defective returns.
const docdb::IndexTable& stockControlIndexes();
