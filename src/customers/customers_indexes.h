#pragma once

#include "docdb/index_table.h"

// The indexes of the customers' account movements.
const docdb::IndexTable& customersIndexes();
