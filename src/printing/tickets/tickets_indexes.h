#pragma once

#include "docdb/index_table.h"

// The indexes of the printed kitchen lines' ledger.
const docdb::IndexTable& ticketsIndexes();
