#pragma once

#include "docdb/document_store.h"
#include "docdb/types.h"

#include <optional>
#include <variant>
#include <vector>

namespace docdb::plan {

// The most index probes one statement of a plan joins beside its scan: the query's other
// filters are tested on the documents the statement reads, so that no accepted query makes the
// engine plan and run a join of a hundred probes.
inline constexpr int kMaxIndexProbes = 8;

// Answers the query from a declared composite index of the collection when one fits: its
// leading fields are all held by the query's equality (or array-contains) filters, and the
// field after them, if any, is the query's leading order (its range filters bound the scan),
// followed only by fields the query filters or orders on. The index is scanned in order and
// stops once the limit and the ties at it are read; the other fully held indexes and the
// single-field rows of the other equalities are probed in SQL before a document is loaded, and
// the filters on top-level fields the index's rows carry as totals are tested on the rows (a
// row that fails is never read); eval decides the exact result. nullopt when no index fits.
std::optional<std::vector<DocumentSnapshot>> runComposite(store::DocumentStore& db, qint64 coll,
                                                          const QString& collPath, const QuerySpec& q,
                                                          const SnapshotMetadata& meta);

// Count, sum and average answered from the rows of a declared composite index, without
// loading a document: when an index fits, its key range and probes select exactly the query's
// documents (equalities, array-contains and a range on the field after them; no cursor, no
// limit) and its rows carry every summed field as a total (in the query's order, so a real
// sum adds as the documents come). nullopt otherwise.
std::optional<Map> aggregateFromRows(store::DocumentStore& db, qint64 coll, const QuerySpec& q,
                                     const std::vector<AggregateField>& fields);

// Whether a declared index over the collection id fits the query (as runComposite decides).
bool compositeFits(const store::DocumentStore& db, const QString& collectionId, const QuerySpec& q);

}  // namespace docdb::plan
