#pragma once

#include "docdb/index_table.h"

// The indexes of the cash sessions' collection.
const docdb::IndexTable& cashIndexes();
