#pragma once

#include "docdb/index_table.h"

// The indexes of a shop's social promotions.
const docdb::IndexTable& socialPromotionIndexes();
