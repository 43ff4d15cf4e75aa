#pragma once

#include "docdb/index_table.h"

// The indexes of the users' collection.
const docdb::IndexTable& sessionIndexes();
