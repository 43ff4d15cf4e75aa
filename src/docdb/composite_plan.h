#pragma once

#include "docdb/sqlite_store.h"
#include "docdb/types.h"

#include <optional>
#include <vector>

namespace docdb::plan {

// Answers the query from a declared composite index of the collection when one fits: its
// leading fields are all held by the query's equality (or array-contains) filters, and its last
// field is either held too or is the query's leading order (its range filters bound the scan).
// The index is scanned in order and stops once the limit and the ties at it are read; eval
// decides the exact result. nullopt when no index fits.
std::optional<std::vector<DocumentSnapshot>> runComposite(store::SqliteStore& db, qint64 coll,
                                                          const QString& collPath, const QuerySpec& q,
                                                          const SnapshotMetadata& meta);

}  // namespace docdb::plan
