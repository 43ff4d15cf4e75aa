#pragma once

#include "docdb/index_table.h"

// Every query of the real-estate records and services, each naming its shop first so that the
// shared server scopes it without widening.
const docdb::IndexTable& realEstateIndexes();
