#pragma once

#include "docdb/index_table.h"

// The indexes of the shop notifications' collection.
const docdb::IndexTable& notificationsIndexes();
