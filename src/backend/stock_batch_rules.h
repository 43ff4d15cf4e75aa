#pragma once

#include <vector>

namespace docdb {
struct ChangedDocument;
}

namespace backend::access {

struct Rights;

// Between the batch's documents: a product's stock and after-sales stock move only by what the
// sales, returns, movements, deliveries, receptions, transfers and counts written beside them
// explain, summed from their lines; a document's stock goes in once and is never taken back
// (a deleted delivery's excepted), and a received, cancelled or rejected document keeps its state.
// A warehouse row moves the same way, save the warehouse keeper's stock-in, which no document
// records.
void checkStockBatch(const Rights& rights, const std::vector<docdb::ChangedDocument>& changes);

}  // namespace backend::access
