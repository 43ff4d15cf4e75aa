#pragma once

#include "docdb/index_table.h"

// The indexes of the archives: a shop's, newest first.
const docdb::IndexTable& currencyArchiveIndexes();
