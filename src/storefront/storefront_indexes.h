#pragma once

#include "docdb/index_table.h"

// The queries of the storefront's own collections.
const docdb::IndexTable& storefrontIndexes();
