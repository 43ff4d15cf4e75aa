#pragma once

#include "docdb/index_table.h"

// The indexes of the truck collections: every query of the fleet runs on one of them.
const docdb::IndexTable& trucksIndexes();
