#pragma once

#include "docdb/index_table.h"

// The indexes of the HR collections: every query of the area runs on one of them.
const docdb::IndexTable& hrIndexes();
