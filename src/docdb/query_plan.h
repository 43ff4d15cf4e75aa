#pragma once

#include "docdb/document_store.h"
#include "docdb/types.h"

#include <vector>

namespace docdb::plan {

// Runs a query against the store: the pushable filters become index scans (the most
// selective one drives, the others are probed by document id), ordered queries with a limit
// stream from the order field's index and stop early, and the exact meaning of every filter,
// order, cursor and limit comes from docdb::eval over the candidates. The query must be valid.
std::vector<DocumentSnapshot> run(store::DocumentStore& db, const QuerySpec& query, const SnapshotMetadata& meta);

// Throws Error("failed-precondition") naming the collection and fields when the query needs
// rows the collection's declarations do not keep (see LocalClient::declareIndexedFields).
void checkPlannable(store::DocumentStore& db, const QuerySpec& query);

// How many documents the query returns, without loading them when the index can tell.
qint64 count(store::DocumentStore& db, const QuerySpec& query);

// The aggregates of the query read from index rows alone (see aggregateFromRows), or nullopt
// when the documents must be loaded. Throws as run() does for a query that cannot be planned.
std::optional<Map> aggregate(store::DocumentStore& db, const QuerySpec& query, const std::vector<AggregateField>& fields);

}  // namespace docdb::plan
