#pragma once

#include "docdb/index_table.h"

// The indexes of the expenses and cash entries and of the expense types.
const docdb::IndexTable& expensesIndexes();
