#pragma once

#include "docdb/index_table.h"

// The queries of the social area's own collections.
const docdb::IndexTable& socialIndexes();
