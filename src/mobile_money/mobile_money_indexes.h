#pragma once

#include "docdb/index_table.h"

// The indexes of the shop's two mobile-money ledgers.
const docdb::IndexTable& mobileMoneyIndexes();
