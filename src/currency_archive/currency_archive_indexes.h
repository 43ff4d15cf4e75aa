#pragma once

#include "docdb/index_table.h"

// The indexes of the archives: a shop's, newest first; the rows' own fields only, not those of
// the snapshots they carry.
const docdb::IndexTable& currencyArchiveIndexes();
