#pragma once

#include "docdb/composite_index.h"

#include <vector>

namespace docdb {

class LocalClient;

// The composite indexes the application's queries need, in one table.
const std::vector<CompositeIndex>& applicationIndexes();

// Declares every index of the table on a freshly opened database.
void declareApplicationIndexes(LocalClient& client);

}  // namespace docdb
