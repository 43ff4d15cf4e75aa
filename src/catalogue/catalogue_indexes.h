#pragma once

#include "docdb/index_table.h"

// The indexes of the catalogue's collections: products, categories and the product assistant's
// jobs.
const docdb::IndexTable& catalogueIndexes();
